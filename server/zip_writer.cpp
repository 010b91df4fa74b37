/*
 * Packs named byte strings into a zip archive and gathers such entries from a folder tree.
 * CollectFolder fills the list by a recursive walk, and WriteZip stores a list in the order it
 * gets. Sorted names from the one and a fixed date from the other make the archive repeatable.
 * Contents are held in memory in between.
 */
#include "server/zip_writer.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include <zip.h>

#include "server/seed_content.h"

namespace bwserver {

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries, std::string* error) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        *error = "cannot create " + path;
        return false;
    }
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info;
        std::memset(&info, 0, sizeof info);
        // The zeroed dosDate makes minizip take these fields instead. The month counts from 0, so
        // 0 is January.
        info.tmz_date.tm_year = 2020;
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        bool folder = !entry.name.empty() && entry.name.back() == '/';
        if (zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION,
                                  entry.bytes.size() >= 0xffffffffu ? 1 : 0) != ZIP_OK) {
            *error = "cannot add " + entry.name + " to " + path;
            ok = false;
            break;
        }
        if (!entry.bytes.empty() &&
            zipWriteInFileInZip(zip, entry.bytes.data(),
                                static_cast<unsigned>(entry.bytes.size())) != ZIP_OK) {
            *error = "cannot write " + entry.name + " to " + path;
            zipCloseFileInZip(zip);
            ok = false;
            break;
        }
        if (zipCloseFileInZip(zip) != ZIP_OK) {
            *error = "cannot finish " + entry.name + " in " + path;
            ok = false;
            break;
        }
    }
    // The close runs after a failed entry too, because it frees the handle. Testing `ok` keeps the
    // first error message from being overwritten.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        *error = "cannot finish " + path;
        ok = false;
    }
    // A failed run leaves no half-written archive behind for a later step to pick up.
    if (!ok) {
        std::remove(path.c_str());
    }
    return ok;
}

namespace {

bool Walk(const std::string& root, const std::string& relative, std::vector<ZipEntry>* entries,
          std::string* error) {
    std::string dir = relative.empty() ? root : root + "/" + relative;
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) {
        *error = "cannot read folder " + dir;
        return false;
    }
    // The names are read in full and the folder closed before any recursion, so a deep tree does
    // not hold one open handle per level.
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(folder)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(folder);
    // readdir gives no fixed order. Sorting is per level: "b" comes before "b-x", so "b/" and
    // "b/c.txt" precede "b-x", although '-' sorts before '/'.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat info {};
        if (::stat((root + "/" + rel).c_str(), &info) != 0) {
            *error = "cannot read " + rel;
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            // The slash marks a folder for WriteZip, which stores it without compression. Anything
            // that is neither folder nor regular file is left out without an error.
            entries->push_back({rel + "/", std::string()});
            if (!Walk(root, rel, entries, error)) {
                return false;
            }
        } else if (S_ISREG(info.st_mode)) {
            ZipEntry entry{rel, std::string()};
            if (!ReadWholeFile(root + "/" + rel, &entry.bytes)) {
                *error = "cannot read " + rel;
                return false;
            }
            entries->push_back(entry);
        }
    }
    return true;
}

}  // namespace

// Walk only appends, so the list is emptied here. After a failure it holds what was gathered up to
// that point.
bool CollectFolder(const std::string& folder, std::vector<ZipEntry>* entries, std::string* error) {
    entries->clear();
    return Walk(folder, std::string(), entries, error);
}

}  // namespace bwserver
