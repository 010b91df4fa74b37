/*
 * Carries one download from the HTTP request to the finished file as a chain of steps on the
 * main-thread queue. DownloadData sends the request, DownloadCallback takes the bytes, and
 * DownloadProcess records each new state and posts RunStep, which checks the hash, writes the file
 * or unpacks it. Success and failure both end in ExeuteDownloadCallback, which resets the job and
 * reports the result. Answers and posted steps carry the serial of their download and do nothing
 * once serial_ has moved on. Writing and unpacking share the same helpers for making folders and
 * replacing files.
 */
#include "app/download_job.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <utility>

#include "app/document.h"
#include "core/config.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/main_thread.h"

namespace {

// The real path of an existing file or folder, links resolved; empty when it
// cannot be resolved.
std::string RealPath(const std::string& path) {
    // realpath requires a buffer of at least PATH_MAX bytes.
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) {
        return std::string();
    }
    return buffer;
}

// Both paths must already be resolved, since this compares text only. The separator test keeps out
// neighbours with the same beginning: for root "/data/app", the path "/data/app2/x" has '2' where
// '/' is needed and is refused.
bool IsInside(const std::string& real, const std::string& rootReal) {
    // The general test would look for '/' at index 1 and so refuse "/etc", hence the separate case
    // for the root folder.
    if (rootReal == "/") {
        return !real.empty() && real[0] == '/';
    }
    return real == rootReal ||
           (real.size() > rootReal.size() && real.compare(0, rootReal.size(), rootReal) == 0 &&
            real[rootReal.size()] == '/');
}

// Unsafe means that a folder resolves outside the root or does not resolve at all; Failed means
// that a system call failed or that something other than a folder is in the way. Callers log the
// two differently.
enum class FolderResult { Ok, Unsafe, Failed };

// Makes every folder on the way to the file `relative` under the real folder
// `rootReal`, outermost first (mode 0775; existing folders stay). Each folder
// is resolved before the next one is made in it, so a link that leads out of
// the root is never followed. `folder` receives the real folder of the file.
FolderResult MakeConfinedFolders(const std::string& rootReal, const std::string& relative,
                                 std::string* folder) {
    std::string current = rootReal;
    size_t start = 0;
    // Only segments followed by a slash are folders: "a/b/c.png" makes a and a/b, and leaves c.png
    // to BaseName. Without a slash the loop does not run and the result is the root itself.
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', start)) {
        std::string segment = relative.substr(start, slash - start);
        start = slash + 1;
        // Empty and "." segments name no new folder, so "a//b" and "./a/b" are handled like "a/b".
        if (segment.empty() || segment == ".") {
            continue;
        }
        std::string next = current + "/" + segment;
        struct stat st;
        // lstat looks at a link itself, so a link with no target counts as existing and is turned
        // away when RealPath fails. EEXIST from mkdir is accepted because the folder may have
        // appeared since the lstat.
        if (::lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT || (::mkdir(next.c_str(), 0775) != 0 && errno != EEXIST)) {
                return FolderResult::Failed;
            }
        }
        std::string real = RealPath(next);
        if (real.empty() || !IsInside(real, rootReal)) {
            return FolderResult::Unsafe;
        }
        if (::stat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return FolderResult::Failed;
        }
        // The next segment is joined to the resolved path, so `current` stays a real folder inside
        // the root.
        current = real;
    }
    *folder = current;
    return FolderResult::Ok;
}

// A path that ends in '/' gives an empty name, which ReplacingFile::Open refuses.
std::string BaseName(const std::string& relative) {
    size_t slash = relative.find_last_of('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// A file written beside its target under a temporary name and renamed over
// the target only when complete; dropped unless committed.
class ReplacingFile {
public:
    ReplacingFile() = default;
    // Covers every early return of the users of this class: an open descriptor is closed, and the
    // temporary file is removed unless Commit succeeded.
    ~ReplacingFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!committed_ && !temp_.empty()) {
            ::unlink(temp_.c_str());
        }
    }
    // A copy would close the same descriptor and remove the same temporary file a second time.
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Call once per object, before Write and Commit. `folder` is used as given, so callers pass
    // the one resolved by MakeConfinedFolders.
    bool Open(const std::string& folder, const std::string& name) {
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        target_ = folder + "/" + name;
        // The temporary file lies in the target's own folder so that the rename stays within one
        // file system. mkstemp writes the chosen name over the X characters, which is why it gets
        // a writable string.
        std::string pattern = folder + "/.bw_part_XXXXXX";
        fd_ = ::mkstemp(&pattern[0]);
        if (fd_ < 0) {
            return false;
        }
        // Set only once the file exists, so the destructor has nothing to remove after a failed
        // mkstemp. The mode is then widened because mkstemp creates files readable by their owner
        // alone.
        temp_ = pattern;
        ::fchmod(fd_, 0644);
        return true;
    }

    // The bytes written, which is `size` unless writing failed.
    size_t Write(const char* data, size_t size) {
        size_t done = 0;
        while (done < size) {
            // write may take fewer bytes than asked, so the loop goes on from `done`; a call
            // interrupted by a signal is simply repeated.
            ssize_t n = ::write(fd_, data + done, size - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Zero also ends the loop, which could otherwise spin without progress. The caller
            // notices the short count.
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        return done;
    }

    bool Commit() {
        int fd = fd_;
        // Given up before the close, so that the destructor cannot close the same number again.
        // Closing comes before the rename because close can still report a write error, and then
        // the old target must stay.
        fd_ = -1;
        if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
            return false;
        }
        committed_ = true;
        return true;
    }

private:
    int fd_ = -1;
    std::string temp_;
    std::string target_;
    bool committed_ = false;
};

// Closes the archive (and an open entry) on every way out.
class ZipReader {
public:
    // unzOpen64 returns null when the archive cannot be opened, so callers must test get() before
    // using the reader.
    explicit ZipReader(const std::string& path) : zip_(unzOpen64(path.c_str())) {}
    ~ZipReader() {
        if (zip_ != nullptr) {
            if (entryOpen_) {
                unzCloseCurrentFile(zip_);
            }
            unzClose(zip_);
        }
    }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    unzFile get() const { return zip_; }
    bool OpenEntry() {
        entryOpen_ = unzOpenCurrentFile(zip_) == UNZ_OK;
        return entryOpen_;
    }
    // UNZ_OK, or the error of the entry (a CRC error among them).
    int CloseEntry() {
        // Cleared first so that the destructor does not close the entry again, even when closing
        // reports an error. minizip checks the CRC here, and only if the entry was read to its
        // end.
        entryOpen_ = false;
        return unzCloseCurrentFile(zip_);
    }

private:
    unzFile zip_;
    bool entryOpen_ = false;
};

}  // namespace

// The char behind alive_ has no meaning; only its lifetime counts. When the job is destroyed, the
// weak pointers held by callbacks expire.
DownloadJob::DownloadJob(eng::HttpClient* client, AddressSource address)
    : client_(client), address_(std::move(address)), alive_(std::make_shared<char>(0)) {}

DownloadJob::~DownloadJob() = default;

eng::HttpClient& DownloadJob::Client() const {
    return client_ != nullptr ? *client_ : eng::HttpClient::Instance();
}

bool DownloadJob::IsSafeRelativePath(const std::string& path) {
    // A NUL is refused because C file functions stop at it and would use a shorter name than the
    // one checked here.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // For the last segment `slash` is npos, and substr cuts the oversized count at the end of
        // the string.
        std::string segment = path.substr(start, slash - start);
        // Only a whole segment counts: "a/../b" is refused, while "a..b/c" passes.
        if (segment == "..") {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        start = slash + 1;
    }
}

void DownloadJob::DownloadData(const std::string& path, const std::string& expectedHash, bool unzip,
                               Completion completion) {
    // Raised before anything else, so that steps and answers of the previous download no longer
    // match.
    ++serial_;
    relativePath_ = path;
    localPath_ = eng::FileUtils::Instance().GetWritablePath() + path;
    expectedHash_ = expectedHash;
    unzip_ = unzip;
    completion_ = std::move(completion);
    received_.clear();
    // Zero means that no request was sent, so a refused path reports empty progress instead of
    // that of the previous transfer.
    requestId_ = 0;
    state_ = DownloadState::Requested;
    eng::Log("--->>> DOWNLOAD DATA ------ %s", path.c_str());

    if (!IsSafeRelativePath(path)) {
        eng::Log("Download Error - Unsafe Path %s", path.c_str());
        FailLater();
        return;
    }
    eng::HttpRequest request;
    request.method = eng::HttpMethod::Get;
    // The path is appended with no separator in between, here and in localPath_, so the address
    // and the writable path must bring their own.
    request.url = (address_ ? address_() : Config::ServerAddress()) + path;
    request.tag = path;
    request.read_timeout = kReadTimeout;
    std::weak_ptr<char> alive = alive_;
    uint64_t serial = serial_;
    request.callback = [this, alive, serial](const eng::HttpResponse& response) {
        // The lifetime test must come first, because `this` may not be touched after the job is
        // gone.
        if (!alive.expired()) {
            DownloadCallback(serial, response);
        }
    };
    requestId_ = Client().Send(std::move(request));
}

eng::HttpProgress DownloadJob::getDownloadProgress() const {
    if (requestId_ == 0) {
        return eng::HttpProgress();
    }
    return Client().GetProgress(requestId_);
}

void DownloadJob::DownloadCallback(uint64_t serial, const eng::HttpResponse& response) {
    // The state test also drops a second answer to the same download once its first one has been
    // handled.
    if (serial != serial_ || state_ != DownloadState::Requested) {
        return;
    }
    if (!response.succeeded) {
        eng::Log("Download ERROR - %s", response.error.c_str());
        ExeuteDownloadCallback(false);
        return;
    }
    received_ = response.body;
    DownloadProcess(DownloadState::Received);
}

void DownloadJob::DownloadProcess(DownloadState state) {
    state_ = state;
    // With nothing to unpack, the download ends at once, within the step that wrote the file.
    if (state == DownloadState::Unpacking && !unzip_) {
        ExeuteDownloadCallback(true);
        return;
    }
    std::weak_ptr<char> alive = alive_;
    uint64_t serial = serial_;
    eng::MainThreadQueue::Instance().Post([this, alive, serial, state] {
        // The order matters: serial_ and state_ are members and may be read only once the job is
        // known to exist. A step whose download was replaced or has moved to another state is
        // dropped.
        if (!alive.expired() && serial == serial_ && state == state_) {
            RunStep(state);
        }
    });
}

void DownloadJob::RunStep(DownloadState state) {
    switch (state) {
        case DownloadState::Received:
            CheckHash();
            break;
        case DownloadState::Writing:
            WriteFile();
            break;
        case DownloadState::Unpacking:
            Finish();
            break;
        default:
            break;
    }
}

void DownloadJob::CheckHash() {
    std::string hash = Document::CreateHash(std::string(received_.begin(), received_.end()));
    // The hash covers all received bytes and is compared as exact text, so even the letter case of
    // the digits must match. On a mismatch nothing has been written yet.
    if (hash != expectedHash_) {
        eng::Log("Download Error - Hash Mismatch - %s", relativePath_.c_str());
        ExeuteDownloadCallback(false);
        return;
    }
    DownloadProcess(DownloadState::Writing);
}

void DownloadJob::WriteFile() {
    // The writable folder is resolved first because MakeConfinedFolders compares each resolved
    // folder with this root.
    std::string rootReal = RealPath(eng::FileUtils::Instance().GetWritablePath());
    std::string folder;
    FolderResult folders = rootReal.empty() ? FolderResult::Failed
                                            : MakeConfinedFolders(rootReal, relativePath_, &folder);
    if (folders == FolderResult::Unsafe) {
        eng::Log("Download Error - Unsafe Path %s", relativePath_.c_str());
        ExeuteDownloadCallback(false);
        return;
    }
    ReplacingFile file;
    if (folders != FolderResult::Ok || !file.Open(folder, BaseName(relativePath_))) {
        eng::Log("Download Error - File Write Fail 2");
        ExeuteDownloadCallback(false);
        return;
    }
    // On a short write the return destroys `file`, which removes the temporary file and leaves the
    // previous target in place.
    if (file.Write(received_.data(), received_.size()) != received_.size()) {
        eng::Log("Download Error - File Write Fail 1");
        ExeuteDownloadCallback(false);
        return;
    }
    if (!file.Commit()) {
        eng::Log("Download Error - File Write Fail 2");
        ExeuteDownloadCallback(false);
        return;
    }
    eng::Log("Download Success - %s", relativePath_.c_str());
    // Swapping with an empty vector releases the memory, which clear() would keep, before the
    // unpacking step begins.
    std::vector<char>().swap(received_);
    DownloadProcess(DownloadState::Unpacking);
}

void DownloadJob::Finish() {
    // Taken before the completion runs: it may start the next download,
    // which replaces the kept paths.
    std::string archive = localPath_;
    // The archive is removed whether or not unpacking succeeded, and the completion gets the
    // result of the unpacking.
    bool ok = UnzipCustom(archive);
    eng::FileUtils::Instance().RemoveFile(archive);
    ExeuteDownloadCallback(ok);
}

void DownloadJob::ExeuteDownloadCallback(bool ok) {
    // All members are reset before the completion runs, because it may call DownloadData, and a
    // reset afterwards would wipe out the new download. For the same reason callers touch no
    // member after this returns.
    state_ = DownloadState::None;
    std::vector<char>().swap(received_);
    Completion completion = std::move(completion_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    completion_ = nullptr;
    if (completion) {
        completion(ok);
    }
}

void DownloadJob::FailLater() {
    std::weak_ptr<char> alive = alive_;
    uint64_t serial = serial_;
    eng::MainThreadQueue::Instance().Post([this, alive, serial] {
        // If another download starts before this runs, the serials differ and the failure is not
        // reported to the new completion.
        if (!alive.expired() && serial == serial_) {
            ExeuteDownloadCallback(false);
        }
    });
}

// Works in two passes over the archive, first collecting and checking the names, then extracting.
// A failure in the second pass leaves the files already committed in place.
bool DownloadJob::UnzipCustom(const std::string& archivePath) {
    size_t slash = archivePath.find_last_of('/');
    if (slash == std::string::npos) {
        eng::Log("no root path specified for zip file \n");
        return false;
    }
    // The archive's own folder becomes the root: "/w/a/p.zip" unpacks into "/w/a/".
    std::string rootReal = RealPath(archivePath.substr(0, slash + 1));
    ZipReader zip(archivePath);
    if (rootReal.empty() || zip.get() == nullptr) {
        eng::Log("can not open downloaded zip file \n");
        return false;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
        eng::Log("can not read file global info of \n");
        return false;
    }

    // Every name is read and checked first, so that an archive with one
    // hostile entry writes nothing at all.
    std::vector<std::string> names;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        // The extra byte leaves room for the terminating NUL after a name of full length. A longer
        // name would arrive cut off, so size_filename is checked against the limit below.
        char name[kMaxEntryName + 1];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof(name), nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.size_filename > kMaxEntryName) {
            eng::Log("can not read compressed file info\n");
            return false;
        }
        // Built from the stated length, so a NUL inside the name is kept and then refused by the
        // check below.
        std::string entry(name, info.size_filename);
        if (!IsSafeRelativePath(entry)) {
            eng::Log("can not extract file %s: unsafe name\n", entry.c_str());
            return false;
        }
        names.push_back(entry);
        // Moves on only while another entry is due, since going past the last one returns an error
        // code. The loop at the end of the second pass does the same.
        if (i + 1 < global.number_entry && unzGoToNextFile(zip.get()) != UNZ_OK) {
            eng::Log("can not read next file for decompressing\n");
            return false;
        }
    }

    // The first pass left the cursor on the last entry. An archive without entries skips this and
    // counts as a success.
    if (!names.empty() && unzGoToFirstFile(zip.get()) != UNZ_OK) {
        eng::Log("can not read next file for decompressing\n");
        return false;
    }
    std::vector<char> buffer(kUnzipBufferSize);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& entry = names[i];
        // A name ending in '/' is a folder entry and is passed over, so a folder appears only when
        // a file needs it. back() is valid because empty names were refused in the first pass.
        if (entry.back() != '/') {
            if (!zip.OpenEntry()) {
                eng::Log("can not extract file %s\n", entry.c_str());
                return false;
            }
            std::string folder;
            FolderResult folders = MakeConfinedFolders(rootReal, entry, &folder);
            if (folders == FolderResult::Unsafe) {
                eng::Log("can not extract file %s: unsafe name\n", entry.c_str());
                return false;
            }
            // Made anew for each entry, so any return below drops the unfinished temporary file of
            // this entry alone.
            ReplacingFile out;
            if (folders != FolderResult::Ok || !out.Open(folder, BaseName(entry))) {
                eng::Log("can not create decompress destination file %s\n", entry.c_str());
                return false;
            }
            while (true) {
                // Returns the number of bytes read, zero at the end of the entry and a negative
                // code on error.
                int n = unzReadCurrentFile(zip.get(), buffer.data(),
                                           static_cast<unsigned>(buffer.size()));
                if (n < 0) {
                    eng::Log("can not read zip file %s, error code is %d\n", entry.c_str(), n);
                    return false;
                }
                if (n == 0) {
                    break;
                }
                if (out.Write(buffer.data(), static_cast<size_t>(n)) != static_cast<size_t>(n)) {
                    eng::Log("can not create decompress destination file %s\n", entry.c_str());
                    return false;
                }
            }
            // Closed before the commit, so that data with a wrong CRC does not replace an existing
            // file.
            int closed = zip.CloseEntry();
            if (closed != UNZ_OK) {
                eng::Log("can not read zip file %s, error code is %d\n", entry.c_str(), closed);
                return false;
            }
            if (!out.Commit()) {
                eng::Log("can not create decompress destination file %s\n", entry.c_str());
                return false;
            }
        }
        // Runs for folder entries too, which keeps the archive's cursor in step with `names`.
        if (i + 1 < names.size() && unzGoToNextFile(zip.get()) != UNZ_OK) {
            eng::Log("can not read next file for decompressing\n");
            return false;
        }
    }
    return true;
}
