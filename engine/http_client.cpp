/*
 * Runs HTTP transfers on a worker thread and hands each result to the main thread. Send wraps a
 * request in a Transfer and queues it in incoming; Run starts it, keeps it in running and drives
 * it through curl until it finishes, fails or falls idle. Each of these outcomes goes through
 * Complete, which posts a closure that calls the observer and then the request's callback. The
 * worker alone uses the curl handles until the destructor has joined it, except for
 * curl_multi_wakeup, which curl allows from other threads.
 */
#include "engine/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "engine/main_thread.h"

namespace eng {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// There is no lock, so the slot belongs to the main thread; the worker only posts a closure that
// reads it there.
HttpObserver& ObserverSlot() {
    static HttpObserver observer;
    return observer;
}

// Shared by a Transfer and the progress map. The worker updates it without taking the mutex, hence
// the atomics; a reader may see a new received next to an older expected.
struct ProgressCell {
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> expected{-1};
};

// One request on its way from Send to Complete. curl keeps raw pointers to the object, its error
// buffer, its request body and its header list, so a Transfer must stay at one address: it lives
// on the heap and only its unique_ptr moves.
struct Transfer {
    uint64_t id = 0;
    HttpRequest request;
    milliseconds timeout{0};
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {0};
    std::vector<char> body;
    Clock::time_point last_activity;
    curl_off_t last_uploaded = 0;
    std::shared_ptr<ProgressCell> progress;

    // The easy handle goes first because it still refers to the header list.
    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (headers != nullptr) {
            curl_slist_free_all(headers);
        }
    }
};

// curl takes any return value other than the byte count it passed as a write error and ends the
// transfer. A body arrives in pieces, and each piece restarts the idle clock.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->body.insert(t->body.end(), data, data + n);
    t->last_activity = Clock::now();
    t->progress->received.store(static_cast<int64_t>(t->body.size()));
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    Transfer* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->last_activity = Clock::now();
    // The blank line ends a header block: the length is known from here on.
    if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
        // An interim answer has a header block of its own, so this can run more than once and the
        // last block's value stands. curl gives -1 when no length was announced.
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
            t->progress->expected.store(length >= 0 ? static_cast<int64_t>(length) : -1);
        }
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    Transfer* t = static_cast<Transfer*>(user);
    // uploaded is a running total and curl also calls this when nothing has moved, so only a
    // changed total restarts the idle clock. Returning 0 lets the transfer go on.
    if (uploaded != t->last_uploaded) {
        t->last_uploaded = uploaded;
        t->last_activity = Clock::now();  // sending a large body counts as activity
    }
    return 0;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    // Posted completions hold their own reference, so they can still read the flag after the
    // client and its Impl are gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::atomic<int64_t> read_timeout_ms{kDefaultReadTimeout.count()};

    std::mutex mutex;              // guards everything below
    std::condition_variable wake;  // used only when curl could not be set up
    bool stopping = false;
    uint64_t next_id = 1;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::map<uint64_t, std::shared_ptr<ProgressCell>> progress;

    // Worker-owned while it runs; the destructor frees what is left.
    std::map<CURL*, std::unique_ptr<Transfer>> running;

    std::thread worker;

    void Run();
    bool Start(std::unique_ptr<Transfer> t);
    void Finish(CURL* easy, CURLcode code);
    void Complete(std::unique_ptr<Transfer> t, bool ok, long status, std::string error);
    void ExpireIdle();
};

// Takes over the transfer: it ends up either in running or, on failure, in Complete, so a failed
// start is reported like any other failure.
bool HttpClient::Impl::Start(std::unique_ptr<Transfer> t) {
    t->easy = curl_easy_init();
    if (t->easy == nullptr) {
        Complete(std::move(t), false, 0, "cannot create a transfer");
        return false;
    }
    CURL* e = t->easy;
    const HttpRequest& r = t->request;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // Without this curl may use signals to time out name lookups, which does not work reliably in
    // a program with several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error_buffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // curl limits the connecting phase with the same value that ExpireIdle applies to silence, so
    // whichever notices first ends the transfer.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t->timeout.count()));
    // A waiting "100 continue" round trip only delays large form posts.
    t->headers = curl_slist_append(t->headers, "Expect:");
    if (r.method == HttpMethod::Post) {
        t->headers =
            curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // An explicit size lets the body contain zero bytes. POSTFIELDS does not copy the data, so
        // request.body must stay untouched until the transfer is over.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    // The idle clock starts here and not in Send, so time spent waiting in incoming does not
    // count.
    t->last_activity = Clock::now();
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        Complete(std::move(t), false, 0, "cannot start the transfer");
        return false;
    }
    running[e] = std::move(t);
    return true;
}

void HttpClient::Impl::Finish(CURL* easy, CURLcode code) {
    auto it = running.find(easy);
    if (it == running.end()) {
        return;
    }
    std::unique_ptr<Transfer> t = std::move(it->second);
    running.erase(it);
    curl_multi_remove_handle(multi, easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        // The text is copied out before t is moved, since error_buffer belongs to t. curl may
        // leave the buffer empty, and then its general text for the code is used.
        std::string error = t->error_buffer[0] != '\0' ? t->error_buffer : curl_easy_strerror(code);
        Complete(std::move(t), false, status, error);
        return;
    }
    // For curl any complete HTTP answer is CURLE_OK, so the status decides here. Redirects are not
    // followed, which is curl's default: a 302 ends as "HTTP status 302", with its body still
    // delivered.
    if (status < 200 || status > 299) {
        char text[64];
        std::snprintf(text, sizeof text, "HTTP status %ld", status);
        Complete(std::move(t), false, status, text);
        return;
    }
    Complete(std::move(t), true, status, std::string());
}

void HttpClient::Impl::Complete(std::unique_ptr<Transfer> t, bool ok, long status,
                                std::string error) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Erased before the closure is posted, so GetProgress already says not running when the
        // callback runs.
        progress.erase(t->id);
    }
    HttpResponse response;
    response.id = t->id;
    response.tag = t->request.tag;
    response.succeeded = ok;
    response.status = status;
    response.error = std::move(error);
    response.body = std::move(t->body);
    // The callback travels to the main thread, where it runs or is dropped:
    // whatever it holds is never released on this thread.
    HttpExchange exchange;
    exchange.method = t->request.method;
    exchange.url = t->request.url;
    exchange.tag = t->request.tag;
    exchange.sent_bytes = t->request.body.size();
    std::function<void()> deliver = [alive = alive, callback = std::move(t->request.callback),
                                     exchange = std::move(exchange),
                                     response = std::move(response)]() {
        if (!alive->load()) {
            return;
        }
        if (ObserverSlot()) {
            HttpObserver observer = ObserverSlot();  // it may replace itself
            observer(exchange, response);
        }
        if (callback) {
            callback(response);
        }
    };
    MainThreadQueue::Instance().Post(std::move(deliver));
}

void HttpClient::Impl::ExpireIdle() {
    Clock::time_point now = Clock::now();
    // Handles are collected first because erasing from running inside the loop would invalidate
    // its iterator.
    std::vector<CURL*> expired;
    for (const auto& entry : running) {
        // This measures silence, not total time: with a limit of 60000 ms a download may take far
        // longer as long as some bytes arrive within each minute.
        if (now - entry.second->last_activity > entry.second->timeout) {
            expired.push_back(entry.first);
        }
    }
    for (CURL* easy : expired) {
        std::unique_ptr<Transfer> t = std::move(running[easy]);
        running.erase(easy);
        curl_multi_remove_handle(multi, easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char text[96];
        std::snprintf(text, sizeof text, "read time-out: nothing received for %lld ms",
                      static_cast<long long>(t->timeout.count()));
        Complete(std::move(t), false, status, text);
    }
}

void HttpClient::Impl::Run() {
    // multi is set before the worker starts and does not change while it runs, so this loop ends
    // only through stopping.
    while (multi == nullptr) {
        // Without a multi handle every transfer fails at once.
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return stopping || !incoming.empty(); });
            if (stopping) {
                return;
            }
            fresh.swap(incoming);
        }
        for (auto& t : fresh) {
            Complete(std::move(t), false, 0, "the HTTP client could not be set up");
        }
    }
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> fresh;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                return;
            }
            // The swap keeps the lock short. Start must run after it is released, because a failed
            // start calls Complete, which locks the same mutex.
            fresh.swap(incoming);
        }
        for (auto& t : fresh) {
            Start(std::move(t));
        }
        int still_running = 0;
        curl_multi_perform(multi, &still_running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                // Finish removes the handle from multi, after which msg is no longer valid; both
                // fields are therefore read here and passed by value.
                Finish(msg->easy_handle, msg->data.result);
            }
        }
        // Comes after the finished transfers are taken out, so one that has just completed is
        // reported as such and not as timed out.
        ExpireIdle();
        // Short waits while transfers run, so that idle ones are noticed in
        // time; Send and the destructor wake the wait up.
        int wait_ms = running.empty() ? 1000 : 20;
        curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
    }
}

// Before C++17 a static constexpr member needs this definition when it is bound to a reference.
constexpr std::chrono::milliseconds HttpClient::kDefaultReadTimeout;

namespace {

std::unique_ptr<HttpClient>& SharedClient() {
    // The queue the worker posts to must outlive the shared client at exit:
    // made first, it is destroyed last.
    MainThreadQueue::Instance();
    static std::unique_ptr<HttpClient> shared;
    return shared;
}

}  // namespace

HttpClient& HttpClient::Instance() {
    std::unique_ptr<HttpClient>& shared = SharedClient();
    if (!shared) {
        shared.reset(new HttpClient());
    }
    return *shared;
}

void HttpClient::DestroyInstance() {
    SharedClient().reset();
}

HttpClient::HttpClient() : impl_(new Impl) {
    InitCurlOnce();
    MainThreadQueue::Instance();
    // Must precede the thread, since Run reads multi without a lock.
    impl_->multi = curl_multi_init();
    Impl* impl = impl_.get();
    impl_->worker = std::thread([impl] { impl->Run(); });
}

HttpClient::~HttpClient() {
    // Completions already posted check this flag on the main thread.
    impl_->alive->store(false);
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    // Both wake-ups are needed: the condition variable reaches a worker without a multi handle,
    // curl_multi_wakeup one that waits in curl_multi_poll.
    impl_->wake.notify_all();
    if (impl_->multi != nullptr) {
        curl_multi_wakeup(impl_->multi);
    }
    impl_->worker.join();
    // Abandoned transfers (and their callbacks) are released here, on the
    // main thread.
    for (auto& entry : impl_->running) {
        // curl wants each easy handle taken out of the multi handle before it is cleaned up, and
        // the multi handle cleaned up last. The join above makes this access exclusive.
        curl_multi_remove_handle(impl_->multi, entry.first);
    }
    impl_->running.clear();
    impl_->incoming.clear();
    impl_->progress.clear();
    if (impl_->multi != nullptr) {
        curl_multi_cleanup(impl_->multi);
    }
}

void HttpClient::SetReadTimeout(std::chrono::milliseconds timeout) {
    impl_->read_timeout_ms.store(timeout.count());
}

std::chrono::milliseconds HttpClient::GetReadTimeout() const {
    return std::chrono::milliseconds(impl_->read_timeout_ms.load());
}

uint64_t HttpClient::Send(HttpRequest request) {
    std::unique_ptr<Transfer> t(new Transfer);
    // Read before request is moved from. The limit is fixed at this point, so a later
    // SetReadTimeout does not change transfers already sent.
    t->timeout = request.read_timeout.count() > 0 ? request.read_timeout : GetReadTimeout();
    t->request = std::move(request);
    t->progress = std::make_shared<ProgressCell>();
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        id = impl_->next_id++;
        t->id = id;
        // Entered under the same lock as the queue, so the worker cannot complete the transfer
        // before its progress entry exists.
        impl_->progress[id] = t->progress;
        impl_->incoming.push_back(std::move(t));
    }
    impl_->wake.notify_all();
    if (impl_->multi != nullptr) {
        // A wake-up sent while the worker is busy makes its next poll return at once, so the new
        // transfer does not sit out the 1000 ms wait.
        curl_multi_wakeup(impl_->multi);
    }
    return id;
}

HttpProgress HttpClient::GetProgress(uint64_t id) const {
    HttpProgress result;
    // The lock protects the map; the counters in the cell keep changing while they are read.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->progress.find(id);
    if (it == impl_->progress.end()) {
        return result;
    }
    result.running = true;
    result.received = it->second->received.load();
    result.expected = it->second->expected.load();
    return result;
}

HttpObserver HttpClient::SetObserver(HttpObserver observer) {
    HttpObserver previous = std::move(ObserverSlot());
    ObserverSlot() = std::move(observer);
    return previous;
}

}  // namespace eng
