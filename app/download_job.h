#pragma once
// DownloadJob: one file download from the game server at a time. An HTTP GET
// of the server address followed by the file's relative path; the bytes are
// accepted only when their SHA-1 text equals the expected one; they are
// written under the same relative path in the writable folder and, when
// asked, unpacked there as a zip archive (the archive is removed afterwards).
// The result goes to one completion, called once per download.
//
// Each step (check, write, unpack) runs on the main thread on a later frame
// than the one before, so that a large file's hashing, writing and unpacking
// do not all fall into one frame.
//
// Names from the server are never trusted as paths: a relative path or an
// archive entry name that is empty, absolute, holds a backslash, a NUL or a
// ".." segment is refused, and what is written must resolve inside the
// writable folder (links included). Files are written to a temporary file
// and renamed over the old one, so a failed write leaves the previous file
// whole.
//
// Main thread only. The request queue (Network) owns one and forwards its
// download calls to it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/http_client.h"

class DownloadJob {
public:
    enum class DownloadState : int {
        None = 0,
        Requested = 1,  // GET sent
        Received = 2,   // bytes received, being checked
        Writing = 3,    // hash matched, being written
        Unpacking = 4,  // written; unpacked when asked, then finished
    };

    using Completion = std::function<void(bool ok)>;

    static constexpr std::chrono::milliseconds kReadTimeout{90000};
    // Largest entry name an archive may hold.
    static constexpr size_t kMaxEntryName = 512;
    // Unpacking copies through one buffer of this size.
    static constexpr size_t kUnzipBufferSize = 8192;

    // The server address a download's path is appended to.
    using AddressSource = std::function<std::string()>;

    // `client` null: the engine's shared HTTP client, looked up at each use.
    // `address` empty: the configured game server's address.
    explicit DownloadJob(eng::HttpClient* client = nullptr, AddressSource address = nullptr);
    ~DownloadJob();
    DownloadJob(const DownloadJob&) = delete;
    DownloadJob& operator=(const DownloadJob&) = delete;

    // Starts a download of `path` (relative to the server address and to the
    // writable folder). `expectedHash` is 40 upper-case hexadecimal digits.
    // A second call while one runs replaces it: the first one's answer and
    // steps are ignored and its completion is never called.
    void DownloadData(const std::string& path, const std::string& expectedHash, bool unzip,
                      Completion completion);

    DownloadState getDownloadState() const { return state_; }
    // The running transfer's received and announced bytes (not running once
    // the answer is in).
    eng::HttpProgress getDownloadProgress() const;

    // Unpacks the zip archive at `archivePath` (a full path) into its own
    // folder: every name is checked before anything is written, folders an
    // entry needs are made. False with a log line on any failure.
    bool UnzipCustom(const std::string& archivePath);

    // Whether a name from the server may be used under a folder: not empty,
    // not absolute, no backslash, no NUL and no ".." segment.
    static bool IsSafeRelativePath(const std::string& path);

private:
    void DownloadCallback(uint64_t serial, const eng::HttpResponse& response);
    // Sets the state and runs its step on the next frame.
    void DownloadProcess(DownloadState state);
    void RunStep(DownloadState state);
    void CheckHash();
    void WriteFile();
    void Finish();
    // State 0, then the completion is taken out and called.
    void ExeuteDownloadCallback(bool ok);
    // Fails the current download on the next frame (never inside the caller,
    // whose completion may start the next download at once).
    void FailLater();
    eng::HttpClient& Client() const;

    eng::HttpClient* client_;
    AddressSource address_;
    DownloadState state_ = DownloadState::None;
    std::vector<char> received_;
    Completion completion_;
    std::string relativePath_;
    std::string localPath_;
    std::string expectedHash_;
    bool unzip_ = false;
    uint64_t requestId_ = 0;
    // Numbers each download, so that a replaced one's late answer or steps
    // change nothing.
    uint64_t serial_ = 0;
    // Posted steps and HTTP answers hold a weak reference: they do nothing
    // once the job is gone.
    std::shared_ptr<char> alive_;
};
