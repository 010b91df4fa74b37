/*
 * Finds files by name through an ordered list of folders and reads, writes or deletes them. The
 * setters store folders with a trailing '/', so a lookup joins folder and name by plain
 * concatenation. Reads, existence checks and deletion go through FindIn, which copies the folder
 * list under mutex_ and then probes the disk without the lock. Writing and folder creation skip
 * the lookup and take their path as it is given.
 */
#include "engine/file_utils.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/log.h"

namespace eng {
namespace {

// An empty folder stays empty, meaning unset; adding '/' to it would name the file system root.
// "assets" becomes "assets/", and "assets/" is kept.
std::string AsFolder(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') {
        return folder;
    }
    return folder + "/";
}

// stat follows symbolic links, so a link to a file counts, while a folder or a missing path does
// not.
bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads the whole file; false when it cannot be opened or read.
bool ReadWhole(const std::string& path, std::string* out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[16384];
    bool ok = true;
    // A short count ends the loop, and ferror then tells a read error from the end of the file. A
    // file of 20000 bytes arrives as 16384 and 3616; one of exactly 16384 needs a second read that
    // returns 0.
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        out->append(buffer, n);
        if (n < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace

FileUtils& FileUtils::Instance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::SetWritablePath(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    writable_path_ = AsFolder(folder);
}

std::string FileUtils::GetWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writable_path_;
}

void FileUtils::SetResourceRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    resource_root_ = AsFolder(folder);
}

std::string FileUtils::GetResourceRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resource_root_;
}

void FileUtils::SetSearchPaths(const std::vector<std::string>& folders) {
    std::lock_guard<std::mutex> lock(mutex_);
    search_paths_.clear();
    for (const std::string& folder : folders) {
        // Dropping empty entries means that a list of nothing but empty names leaves the default
        // in force, the writable folder.
        if (!folder.empty()) {
            search_paths_.push_back(AsFolder(folder));
        }
    }
}

std::vector<std::string> FileUtils::GetSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return SearchPathsLocked(true);
}

// The caller must hold mutex_, which is not recursive, so this method cannot lock it itself.
// Duplicates keep their first place: search paths a/, b/, a/ with the resource root res/ give a/,
// b/, res/.
std::vector<std::string> FileUtils::SearchPathsLocked(bool with_resource_root) const {
    std::vector<std::string> paths;
    auto add = [&paths](const std::string& folder) {
        if (folder.empty()) {
            return;  // an unset folder must not turn into the current directory
        }
        for (const std::string& known : paths) {
            if (known == folder) {
                return;
            }
        }
        paths.push_back(folder);
    };
    // The writable folder is a fallback: once search paths are set, nothing here adds it to them.
    if (search_paths_.empty()) {
        add(writable_path_);
    } else {
        for (const std::string& folder : search_paths_) {
            add(folder);
        }
    }
    if (with_resource_root) {
        add(resource_root_);
    }
    return paths;
}

std::string FileUtils::FindIn(const std::string& name, bool with_resource_root) const {
    if (name.empty()) {
        return std::string();
    }
    // An absolute name bypasses the folder list, whatever with_resource_root says.
    if (name.front() == '/') {
        return IsRegularFile(name) ? name : std::string();
    }
    // The lock covers just the copy of the list, so disk checks do not hold up other threads and a
    // setter cannot change the vector being walked.
    std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paths = SearchPathsLocked(with_resource_root);
    }
    for (const std::string& folder : paths) {
        std::string candidate = folder + name;
        if (IsRegularFile(candidate)) {
            return candidate;
        }
    }
    return std::string();
}

std::string FileUtils::FullPathForFilename(const std::string& name) const {
    return FindIn(name, true);
}

bool FileUtils::IsFileExist(const std::string& name) const {
    return !FindIn(name, true).empty();
}

std::string FileUtils::GetStringFromFile(const std::string& name) const {
    std::string path = FindIn(name, true);
    if (path.empty()) {
        Log("FileUtils -- file not found: %s", name.c_str());
        return std::string();
    }
    std::string text;
    // After a failed read text may hold part of the file, so it is dropped. An empty file also
    // gives an empty string, but without a log line.
    if (!ReadWhole(path, &text)) {
        Log("FileUtils -- cannot read %s: %s", path.c_str(), std::strerror(errno));
        return std::string();
    }
    return text;
}

std::vector<uint8_t> FileUtils::GetDataFromFile(const std::string& name) const {
    std::string text = GetStringFromFile(name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool FileUtils::WriteDataToFile(const std::string& full_path, const void* data, size_t size) const {
    if (full_path.empty()) {
        Log("FileUtils -- cannot write: empty path");
        return false;
    }
    FILE* file = std::fopen(full_path.c_str(), "wb");
    if (file == nullptr) {
        Log("FileUtils -- cannot create %s: %s", full_path.c_str(), std::strerror(errno));
        return false;
    }
    // An empty vector may hand over a null pointer, so fwrite is not called for zero bytes;
    // opening with "wb" has already left an empty file.
    size_t written = size == 0 ? 0 : std::fwrite(data, 1, size, file);
    // fclose flushes what stdio still buffers, so a full disk may show up only here, after fwrite
    // has counted every byte.
    bool closed = std::fclose(file) == 0;
    if (written != size || !closed) {
        Log("FileUtils -- write of %s incomplete (%zu of %zu bytes)", full_path.c_str(), written,
            size);
        return false;
    }
    return true;
}

bool FileUtils::WriteDataToFile(const std::string& full_path,
                                const std::vector<uint8_t>& data) const {
    return WriteDataToFile(full_path, data.data(), data.size());
}

bool FileUtils::WriteStringToFile(const std::string& full_path, const std::string& text) const {
    return WriteDataToFile(full_path, text.data(), text.size());
}

// Deletes the first match only: a file of the same name in a later folder stays and is what the
// next lookup finds.
bool FileUtils::RemoveFile(const std::string& name) const {
    std::string path = FindIn(name, false);
    if (path.empty()) {
        Log("FileUtils -- nothing to remove: %s", name.c_str());
        return false;
    }
    if (std::remove(path.c_str()) != 0) {
        Log("FileUtils -- cannot remove %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FileUtils::CreateDirectory(const std::string& path) const {
    if (path.empty()) {
        Log("FileUtils -- cannot create folder: empty path");
        return false;
    }
    // Every prefix up to a '/', outermost first, then the whole path.
    size_t pos = 0;
    // The search starts at pos + 1, which skips a leading '/'. For "/a/b" the prefixes are "/a"
    // and then, with pos at npos, the whole "/a/b".
    for (;;) {
        pos = path.find('/', pos + 1);
        std::string prefix = path.substr(0, pos);
        if (!prefix.empty() && !IsDirectory(prefix)) {
            // Another thread or process may create the folder between the check and mkdir, so
            // EEXIST is not yet a failure. The second IsDirectory check then tells a folder from a
            // file of that name.
            if (::mkdir(prefix.c_str(), 0775) != 0 && errno != EEXIST) {
                Log("FileUtils -- cannot create folder %s: %s", prefix.c_str(),
                    std::strerror(errno));
                return false;
            }
            if (!IsDirectory(prefix)) {
                Log("FileUtils -- cannot create folder %s: a file is in the way", prefix.c_str());
                return false;
            }
        }
        if (pos == std::string::npos) {
            return true;
        }
    }
}

}  // namespace eng
