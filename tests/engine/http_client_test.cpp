/*
 * Tests HttpClient against a real HTTP server that runs on its own thread inside the test process.
 * A request goes out through Send, its completion is posted to the main-thread queue, and the
 * callback runs when the test pumps that queue with PumpUntil, so callbacks and checks share one
 * thread. Results gathers the responses, which are looked up by tag because transfers may finish
 * in any order. Gates hold the server's handlers back where a test needs a transfer to be stuck at
 * a known point. Waits have time limits, and the server must outlive the clients that talk to it.
 */
#include "engine/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/main_thread.h"

namespace {

using eng::HttpClient;
using eng::HttpMethod;
using eng::HttpProgress;
using eng::HttpRequest;
using eng::HttpResponse;
using std::chrono::milliseconds;

// 6291579 bytes. The extra 123 keep the size from being a multiple of the 64 KB write size, so
// short writes happen too.
constexpr size_t kBigSize = 6 * 1024 * 1024 + 123;

// The first term repeats after 256 bytes, so the second adds the number of the 64 KB block. Byte 0
// is 0 and byte 65536 is 1, which exposes data shifted by whole blocks.
char BigByte(size_t i) {
    return static_cast<char>((i * 7 + i / 65536) & 0xff);
}

// A one-shot latch the server's handlers wait on; every wait is bounded so a
// failing test cannot hang.
class Gate {
public:
    void Open() {
        // The flag changes under the mutex, so a waiter that has just seen it closed cannot miss
        // the notification. It is never set back, and later waits return at once.
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    bool Wait(milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers spurious wake-ups and a gate opened before the wait. The result is
        // false when the limit passes with the gate still closed.
        return cv_.wait_for(lock, limit, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// HTTP server on 127.0.0.1 with the routes the tests need.
class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Puts the content type in front of the body, so one reply shows the test both what
            // the client declared and what it sent.
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The number in the path becomes the status of the reply: /status/404 answers 404.
            res.status = std::stoi(req.matches[1]);
            if (res.status != 204) {  // a 204 carries no body
                res.set_content("status body", "text/plain");
            }
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Set before the wait, so a test can tell that its request has reached the handler.
            slow_started.store(true);
            // Longer than PumpUntil's default 15 seconds, so the late answer cannot arrive while a
            // test is still pumping with that limit.
            release_slow.Wait(milliseconds(20000));
            res.set_content("late", "text/plain");
        });
        server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                kBigSize, "application/octet-stream",
                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    // From the half-way byte on, nothing is sent until the gate opens. Returning
                    // false gives up the transfer if that takes too long.
                    if (offset >= kBigSize / 2 && !release_big_half.Wait(milliseconds(20000))) {
                        return false;
                    }
                    // Never cross the half-way mark in one write.
                    size_t end = offset < kBigSize / 2 ? kBigSize / 2 : kBigSize;
                    // The smallest of what the library asks for, 64 KB, and the distance to the
                    // end of the current half. Half is 3145789, so at offset 3145728 just 61 bytes
                    // go out and the next call starts exactly at the gate.
                    size_t n = std::min<size_t>({length, size_t(64 * 1024), end - offset});
                    std::string chunk(n, '\0');
                    for (size_t i = 0; i < n; ++i) {
                        chunk[i] = BigByte(offset + i);
                    }
                    return sink.write(chunk.data(), chunk.size());
                });
        });
        // Binding comes before the thread starts, so the port is known as soon as the constructor
        // returns and Url can use it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The library ignores a stop that comes before its accept loop runs:
        // wait for the loop, or a quick test would hang in the destructor.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
    ~LoopbackServer() {
        // Handlers may still be waiting at a gate, and the server's shutdown waits for its
        // workers. Opening both gates first keeps the join from lasting until those waits run out.
        release_slow.Open();
        release_big_half.Open();
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

    // Written on a server thread and read by the test, hence atomic.
    std::atomic<bool> slow_started{false};
    Gate release_slow;
    Gate release_big_half;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Collects the completions of one test, as the main thread sees them.
struct Results {
    std::vector<HttpResponse> responses;
    std::vector<std::thread::id> threads;

    eng::HttpCallback Collect() {
        // The callback keeps a pointer to this object, which must outlive it. No lock is needed,
        // since completions run inside RunPending on the test's thread.
        return [this](const HttpResponse& response) {
            // Stores a copy, so the response can be examined after the callback has returned.
            responses.push_back(response);
            threads.push_back(std::this_thread::get_id());
        };
    }
    // Gives the first response with this tag, or null. The pointer goes into the vector, so it is
    // good until another completion is added.
    const HttpResponse* ForTag(const std::string& tag) const {
        for (const HttpResponse& r : responses) {
            if (r.tag == tag) {
                return &r;
            }
        }
        return nullptr;
    }
};

// Runs the main-thread queue until `done` holds; false after `limit`.
template <typename Done>
bool PumpUntil(Done done, milliseconds limit = milliseconds(15000)) {
    // The steady clock keeps the limit right even if the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The queue runs before the check, so a completion that is already waiting counts in the
        // same round.
        eng::MainThreadQueue::Instance().RunPending();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Gives the transfers time to advance instead of spinning on the queue.
        std::this_thread::sleep_for(milliseconds(2));
    }
}

HttpRequest Get(const std::string& url, const std::string& tag, eng::HttpCallback callback) {
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = url;
    request.tag = tag;
    request.callback = std::move(callback);
    return request;
}

std::string BodyText(const HttpResponse& r) {
    return std::string(r.body.begin(), r.body.end());
}

class HttpClientTest : public ::testing::Test {
protected:
    // Drops completions left by an earlier test. Clearing in TearDown is not enough, because the
    // client member still exists then and could post once more.
    void SetUp() override { eng::MainThreadQueue::Instance().Clear(); }
    void TearDown() override { eng::MainThreadQueue::Instance().Clear(); }

    LoopbackServer server;  // declared first: outlives the client
    // Callbacks made by Collect point here, so this stands before the client and is destroyed
    // after it.
    Results results;
    HttpClient client;
};

TEST_F(HttpClientTest, GetAndFormPostCompleteOnTheMainThreadWithTheirTags) {
    std::string form = "data=%7B%22uuid%22%3A12%7D&hash=0A1B";
    // Several kilobytes, as a long mine update is; the loopback server takes
    // form bodies of up to 8 KB.
    form += std::string(6000, 'x');
    HttpRequest post;
    post.method = HttpMethod::Post;
    post.url = server.Url("/echo");
    post.tag = "Login";
    post.body = form;
    post.callback = results.Collect();
    uint64_t post_id = client.Send(std::move(post));
    uint64_t get_id = client.Send(Get(server.Url("/hello"), "hello", results.Collect()));
    EXPECT_NE(post_id, 0u);
    EXPECT_NE(post_id, get_id);

    // Both requests are under way together and may finish in either order, so the checks below go
    // by tag.
    ASSERT_TRUE(PumpUntil([&] { return results.responses.size() == 2; }));
    const HttpResponse* echo = results.ForTag("Login");
    ASSERT_NE(echo, nullptr);
    EXPECT_TRUE(echo->succeeded);
    EXPECT_EQ(echo->status, 200);
    EXPECT_EQ(echo->error, "");
    EXPECT_EQ(echo->id, post_id);
    // No content type was set on the request, so the client must supply the form type itself.
    // Comparing inside EXPECT_TRUE limits a failure message to 200 characters instead of printing
    // the 6 KB body twice.
    EXPECT_TRUE(BodyText(*echo) == "application/x-www-form-urlencoded|" + form)
        << BodyText(*echo).substr(0, 200);
    const HttpResponse* hello = results.ForTag("hello");
    ASSERT_NE(hello, nullptr);
    EXPECT_TRUE(hello->succeeded);
    EXPECT_EQ(BodyText(*hello), "hello");
    // PumpUntil runs the queue on this thread, so a callback made directly from a transfer thread
    // would show a different id.
    for (std::thread::id id : results.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    // Finished transfers no longer report progress.
    EXPECT_FALSE(client.GetProgress(get_id).running);
    // An id that was not handed out here is answered like a finished transfer, not as an error.
    EXPECT_FALSE(client.GetProgress(987654).running);
}

TEST_F(HttpClientTest, OnlyA2xxStatusSucceedsAndAnyOtherIsNamedInTheError) {
    const struct {
        long status;
        bool succeeds;
    } cases[] = {{200, true},  {201, true},  {204, true},  {299, true},
                 {301, false}, {404, false}, {500, false}, {503, false}};
    // In groups of four: the loopback server's listen backlog is small, and a
    // refused connect attempt would only come back after a second.
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The status doubles as the tag, so each case can find its own response later.
        client.Send(Get(server.Url("/status/" + std::to_string(cases[i].status)),
                        std::to_string(cases[i].status), results.Collect()));
        // Waits after i = 3 for four responses and after i = 7 for eight. The second condition
        // covers a table whose length is not a multiple of four.
        if (i % 4 == 3 || i + 1 == std::size(cases)) {
            ASSERT_TRUE(PumpUntil([&] { return results.responses.size() == i + 1; }));
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const HttpResponse* r = results.ForTag(std::to_string(c.status));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->succeeded, c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(r->error, "");
        } else {
            // The server did answer, so the error names the status, unlike a failed connection,
            // which reports status 0.
            EXPECT_EQ(r->error, "HTTP status " + std::to_string(c.status));
        }
    }
    // A failing status still hands over what the server said.
    EXPECT_EQ(BodyText(*results.ForTag("500")), "status body");
}

TEST_F(HttpClientTest, TheObserverSeesEachExchangeBeforeItsCallbackButNotItsBytes) {
    std::vector<std::string> order;
    std::vector<eng::HttpExchange> seen;
    // The observer is shared by all clients, and this one refers to the test's local vectors. The
    // previous observer is kept so that it can be put back below.
    eng::HttpObserver previous =
        HttpClient::SetObserver([&](const eng::HttpExchange& exchange, const HttpResponse& r) {
            seen.push_back(exchange);
            order.push_back("observer:" + exchange.tag + ":" + std::to_string(r.status));
        });
    HttpRequest post;
    post.method = HttpMethod::Post;
    post.url = server.Url("/echo");
    post.tag = "Login";
    post.body = "index=4&data=%7B%22id%22%3A%22secret%22%7D";
    post.callback = [&](const HttpResponse&) { order.push_back("callback:Login"); };
    client.Send(std::move(post));
    // Waits for two entries, one from the observer and one from the callback, so their order can
    // be compared.
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 2; }));
    HttpClient::SetObserver(previous);

    EXPECT_EQ(order, (std::vector<std::string>{"observer:Login:200", "callback:Login"}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, HttpMethod::Post);
    EXPECT_EQ(seen[0].url, server.Url("/echo"));
    // Counts the body as sent, with its escapes: "index=4&data=" is 13 bytes and the escaped value
    // is 29.
    EXPECT_EQ(seen[0].sent_bytes, 42u);

    // Removed: later exchanges are not seen.
    client.Send(Get(server.Url("/hello"), "hello", results.Collect()));
    ASSERT_TRUE(PumpUntil([&] { return !results.responses.empty(); }));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(HttpClientTest, ARefusedConnectionFailsWithoutAStatus) {
    // A bound socket that never listens refuses every connection.
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    client.Send(Get(url, "refused", results.Collect()));
    // The socket stays bound until the result is in, so no other program can take the port and
    // answer. The outcome is kept in a variable so that the socket is closed before the ASSERT can
    // leave the test.
    bool done = PumpUntil([&] { return !results.responses.empty(); });
    ::close(sock);
    ASSERT_TRUE(done);
    const HttpResponse& r = results.responses[0];
    EXPECT_FALSE(r.succeeded);
    // Zero means that no HTTP answer arrived at all.
    EXPECT_EQ(r.status, 0);
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(r.error.find("onnect"), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpClientTest, ASilentServerTimesOutPerClientOrPerRequest) {
    // The handler answers only when the test ends, long after both time-outs.
    client.SetReadTimeout(milliseconds(250));
    EXPECT_EQ(client.GetReadTimeout(), milliseconds(250));
    client.Send(Get(server.Url("/slow"), "client timeout", results.Collect()));

    // This client keeps its default, so a time-out here can come from the request's own limit
    // alone.
    HttpClient patient;
    EXPECT_EQ(patient.GetReadTimeout(), HttpClient::kDefaultReadTimeout);
    HttpRequest own = Get(server.Url("/slow"), "request timeout", results.Collect());
    own.read_timeout = milliseconds(250);
    patient.Send(std::move(own));

    // The handler holds its answer for 20 seconds and this wait ends after 15, so two responses in
    // time must be time-outs.
    ASSERT_TRUE(PumpUntil([&] { return results.responses.size() == 2; }));
    for (const HttpResponse& r : results.responses) {
        SCOPED_TRACE(r.tag);
        EXPECT_FALSE(r.succeeded);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.error.find("time-out"), std::string::npos) << r.error;
    }
    // Shows that a request did get through to the handler, so the time-out was spent waiting for
    // an answer and not for a connection.
    EXPECT_TRUE(server.slow_started.load());
}

TEST_F(HttpClientTest, ALargeDownloadShowsProgressAndNeverHoldsUpARequest) {
    uint64_t big = client.Send(Get(server.Url("/big"), "big", results.Collect()));
    // The server stops at half-way until the test lets it go on.
    HttpProgress progress;
    // The server stops at exactly byte 3145789, so the count comes to rest there and comparing for
    // equality is reliable, even though it is polled.
    ASSERT_TRUE(PumpUntil([&] {
        progress = client.GetProgress(big);
        return progress.received == static_cast<int64_t>(kBigSize / 2);
    })) << "received "
        << progress.received;
    EXPECT_TRUE(progress.running);
    // The total is known before the body is complete, because the server announces the full size
    // in advance.
    EXPECT_EQ(progress.expected, static_cast<int64_t>(kBigSize));
    EXPECT_TRUE(results.responses.empty());

    // While the download stalls, a request goes through.
    client.Send(Get(server.Url("/hello"), "hello", results.Collect()));
    ASSERT_TRUE(PumpUntil([&] { return results.ForTag("hello") != nullptr; }));
    // The small request overtook the stalled one, so one transfer does not block another in the
    // same client.
    EXPECT_EQ(results.ForTag("big"), nullptr);
    EXPECT_TRUE(client.GetProgress(big).running);

    server.release_big_half.Open();
    ASSERT_TRUE(PumpUntil([&] { return results.ForTag("big") != nullptr; }));
    const HttpResponse& r = *results.ForTag("big");
    EXPECT_TRUE(r.succeeded) << r.error;
    ASSERT_EQ(r.body.size(), kBigSize);
    // Counts the wrong bytes and checks once, which avoids over six million separate expectations.
    size_t wrong = 0;
    for (size_t i = 0; i < kBigSize; ++i) {
        wrong += r.body[i] != BigByte(i);
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_FALSE(client.GetProgress(big).running);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWithoutCallingBack) {
    // Each callback below holds a copy of this token, so its use count tells how many of them
    // still exist: three with both alive.
    auto token = std::make_shared<int>(0);
    bool called = false;
    {
        HttpClient doomed;
        // One transfer still running...
        doomed.Send(Get(server.Url("/slow"), "running",
                        [token, &called](const HttpResponse&) { called = true; }));
        // Destroying the client before the request has reached the server would not test a running
        // transfer.
        ASSERT_TRUE(PumpUntil([&] { return server.slow_started.load(); }));
        // ...and one finished, its completion posted but not yet run.
        doomed.Send(Get(server.Url("/hello"), "posted",
                        [token, &called](const HttpResponse&) { called = true; }));
        auto deadline = std::chrono::steady_clock::now() + milliseconds(15000);
        // PumpUntil would run the completion, and it has to stay in the queue, so this loop just
        // watches for the queue to fill.
        while (eng::MainThreadQueue::Instance().Empty() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(2));
        }
        ASSERT_FALSE(eng::MainThreadQueue::Instance().Empty());
    }
    // The running transfer's callback was released with the client.
    EXPECT_EQ(token.use_count(), 2);  // ours and the posted completion's
    // Running the posted completion after its client is gone must release the callback without
    // calling it, which brings the count from 2 to 1.
    eng::MainThreadQueue::Instance().RunPending();
    EXPECT_FALSE(called);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(HttpClientShared, TheSharedClientLivesUntilDestroyed) {
    HttpClient* first = &HttpClient::Instance();
    // Marks this instance with a setting. An address could be reused by a new object, so the
    // time-out is what tells the two apart, as long as the default is not 90 seconds.
    first->SetReadTimeout(milliseconds(90000));
    EXPECT_EQ(&HttpClient::Instance(), first);
    HttpClient::DestroyInstance();
    HttpClient::DestroyInstance();  // already gone: nothing happens
    // Instance makes a new client after the destruction, and it starts from the default again.
    EXPECT_EQ(HttpClient::Instance().GetReadTimeout(), HttpClient::kDefaultReadTimeout);
    // Leaves no shared client behind for tests that run later.
    HttpClient::DestroyInstance();
}

}  // namespace
