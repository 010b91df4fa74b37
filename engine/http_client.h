#pragma once
// HTTP client: real transfers (libcurl, multi interface) on one worker thread,
// so any number of transfers run side by side and a long download never holds
// up a request. Completions are posted to the MainThreadQueue and so run on
// the main thread at the start of a frame.
//
// An exchange succeeds only when an HTTP answer with a status from 200 to 299
// arrived in full; any other status is a failure whose error text names it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class HttpMethod { Get, Post };

struct HttpResponse {
    uint64_t id = 0;  // what Send returned
    std::string tag;  // the request's tag
    bool succeeded = false;
    long status = 0;         // 0 when no HTTP answer arrived
    std::string error;       // empty exactly when succeeded
    std::vector<char> body;  // the answer's bytes (also on a failing status)
};

using HttpCallback = std::function<void(const HttpResponse&)>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string tag;
    // Post only: sent as it is, as application/x-www-form-urlencoded.
    std::string body;
    // Longest wait without receiving anything (connecting included); zero
    // means the client's read time-out.
    std::chrono::milliseconds read_timeout{0};
    // Runs once on the main thread, unless the client is destroyed first.
    HttpCallback callback;
};

struct HttpProgress {
    bool running = false;   // false once finished, or for an unknown id
    int64_t received = 0;   // body bytes so far
    int64_t expected = -1;  // the announced length, -1 while unknown
};

// What an observer learns of one finished exchange: never the bytes sent.
struct HttpExchange {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string tag;
    size_t sent_bytes = 0;  // the request body's length
};
using HttpObserver = std::function<void(const HttpExchange&, const HttpResponse&)>;

class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{60000};

    // The shared client, made on first use. Main thread only.
    static HttpClient& Instance();
    // Destroys the shared client (see ~HttpClient); the next Instance() makes
    // a new one.
    static void DestroyInstance();

    HttpClient();
    // Stops the worker and joins it. Transfers still running are abandoned
    // and their callbacks never run, nor do completions already posted but
    // not yet run. Main thread only.
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void SetReadTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds GetReadTimeout() const;

    // Starts the transfer; returns its id (above 0). Safe from any thread.
    uint64_t Send(HttpRequest request);

    // Progress of a running transfer, readable from any thread.
    HttpProgress GetProgress(uint64_t id) const;

    // Sees every exchange on the main thread just before its callback runs
    // (the desktop runner's session log). Process-wide; an empty observer
    // removes it; returns the previous one. Main thread only.
    static HttpObserver SetObserver(HttpObserver observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
