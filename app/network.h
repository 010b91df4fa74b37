#pragma once
// Network: the server link. One object for the whole run that keeps an
// ordered queue of server actions, sends them one at a time to the game
// server as form POSTs, resends a failed one twice at once, decodes each
// answer into the game state and hands the result to the code that asked,
// provided that code's scene is still the running one.
//
// Queue rules:
//   - a front-queued action (20, 32, 34, 43, 46, 49) goes ahead of everything
//     queued, earlier front-queued requests included;
//   - a touch or mastery upgrade (11, 14) is folded into a queued twin of the
//     same scene (a mastery upgrade only into one of the same mastery): the
//     levels and the prices add up, the newer callback is dropped;
//   - one request is in flight at a time; the next leaves the queue at a later
//     frame, never inside an answer's handling;
//   - a transport failure (no answer, or an HTTP status outside 200-299) is
//     resent at once, twice; the third failure reaches the callback with
//     `errorText`;
//   - a request carries the game state of the moment it leaves the queue: it
//     is encoded then, once, and a resend reuses the same form body.
//
// Answers are parsed into the codec's document and its decoder runs before
// any callback, also when the asking scene has been left meanwhile.
//
// Log lines keep their fixed format, but the values of login ids, receipts,
// signatures and one-time keys are written as "***".
//
// The object schedules its own per-frame update on the engine's scheduler
// (priority 0, as a plain owner, so it runs whatever scene runs) for as long
// as it exists. Main thread only.
#include <chrono>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/download_job.h"
#include "app/server_action.h"
#include "engine/http_client.h"
#include "engine/node.h"

class Network : public eng::Node {
public:
    static constexpr std::chrono::milliseconds kReadTimeout{90000};
    // Tries of one request: the first and two resends.
    static constexpr int kMaxRetry = 2;
    // Answers longer than this are logged without their text.
    static constexpr size_t kMaxLoggedAnswer = 9999;
    // What a secret's value is logged as.
    static constexpr const char* kMasked = "***";

    // The instance; created (then Init) by the first getInstance(). The app's
    // shutdown deletes it (`delete Network::net`), which also clears the
    // pointer.
    static Network* net;
    static Network* getInstance();

    Network();
    ~Network() override;
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    void Init() {}

    // ---- action names and sets ----
    // The action's name; empty for a number without one.
    static std::string actionToString(int action);
    // The number of a name (exact comparison); -1, with the toast
    // "ERROR--Not Add Server Action To String(%s)", for any other text.
    static int stringToAction(const char* name);
    bool IsHashedAction(int action) const { return hashed_.count(action) != 0; }
    bool IsFrontQueuedAction(int action) const { return frontQueued_.count(action) != 0; }
    bool IsMergedAction(int action) const { return merged_.count(action) != 0; }

    // ---- wire format ----
    // Bytes other than 0-9, A-Z, a-z and - . / : @ \ _ become "%XX" (upper
    // case). A null text gives empty text.
    static std::string qURLencode(const char* text);
    // "index=<action>&data=<URL-encoded JSON>", then "&hash=<hash>" for a
    // hashed action (the hash of the JSON text before URL encoding).
    std::string MakeFormBody(int action, const std::string& json) const;
    // The text with the string value of every "id", "otp", "receipt" and
    // "signature" member replaced by "***"; everything else as it is. For
    // "Change_Native_Login" also "name", which carries the sign-in token.
    static std::string MaskSecrets(const std::string& text, int action = 0);

    // ---- the queue ----
    // Queues an action. The payload (null for actions without arguments)
    // passes into the queue's ownership. `sceneType` is the SceneType of the
    // asking scene, or -1 when nobody is to be called back.
    void AddQueue(int action, std::unique_ptr<HttpPayload> payload, HttpCallback callback,
                  int sceneType);
    // 0 when the new request was folded into a queued one, 1 when it must be
    // queued.
    int UpgradeRequestMerge(HttpRequestData* request);
    // Deletes every queued request; the one in flight is not touched.
    void ClearQueue();
    // End the game once the queue is empty.
    void SetExit(bool exit) { exitRequested_ = exit; }

    // ---- sending ----
    // The per-frame step: sends the front request when none is in flight,
    // then ends the game when the exit request is set and the queue is empty.
    void update(float dt) override;
    void doAction();
    void Send();
    // True when a resend is under way (the answer is not final).
    bool Retry();
    void RequestCallback(const eng::HttpResponse& response);
    HttpResultData getResultData(HttpRequestData* request, const eng::HttpResponse& response);
    // Fills the request's JSON text from its payload and the game state;
    // false when the codec refuses the request.
    bool Encoding(HttpRequestData* request);
    // Parses the answer into the codec's document, sets the result code and
    // runs the action's decoder when its condition holds.
    void Decoding(HttpResultData& result);
    static std::string getStringToBuffer(const std::vector<char>* buffer);

    // ---- state, for the scenes and tests ----
    bool isReady() const { return ready_; }
    bool isExitRequested() const { return exitRequested_; }
    int getRetryCount() const { return retryCount_; }
    const HttpRequestData* getCurrentRequest() const { return current_.get(); }
    const std::deque<std::unique_ptr<HttpRequestData>>& getQueue() const { return queue_; }
    const std::string& getServerAddress() const { return serverAddress_; }
    // Tests point the queue at a loopback server.
    void setServerAddress(const std::string& address) { serverAddress_ = address; }

    // ---- file downloads (app/network_download.cpp; DownloadJob runs the steps) ----
    // Downloads do not use the action queue; one runs at a time.
    using DownloadState = DownloadJob::DownloadState;
    // GET of the server address followed by `path`; the bytes are accepted
    // only when their SHA-1 text equals `hash`, written under the same path in
    // the writable folder and, with `unzip`, unpacked there (the archive is
    // then removed). `completion` gets the result once, on a later frame.
    void DownloadData(const std::string& path, const std::string& hash, bool unzip,
                      std::function<void(bool)> completion);
    DownloadState getDownloadState() const;
    // Received and announced bytes of the running download.
    eng::HttpProgress getDownloadProgress() const;

private:
    // Hands the final answer of the current request to its callback (when
    // its scene is current) and frees it.
    void Finish(HttpResultData result);
    void LogResult(const HttpResultData& result) const;

    std::string serverAddress_;
    std::string formBody_;
    std::deque<std::unique_ptr<HttpRequestData>> queue_;
    bool ready_ = true;
    std::unique_ptr<HttpRequestData> current_;
    int retryCount_ = 0;
    bool exitRequested_ = false;
    std::set<int> hashed_;
    std::set<int> frontQueued_;
    std::set<int> merged_;
    // HTTP completions hold a weak reference: an answer that arrives after
    // the queue is gone does nothing.
    std::shared_ptr<char> alive_;
    DownloadJob download_{nullptr, [this] { return serverAddress_; }};
};
