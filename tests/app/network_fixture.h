#pragma once
// Shared set-up for the request-queue tests: the controller test base with
// the small design set and a player (user id 1001), the request salt, the
// queue pointed at a scripted HTTP server on 127.0.0.1, frames stepped until
// a condition holds, and test scenes that record what they receive.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "app_fixture.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/config.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/main_thread.h"
#include "play/battle_scene.h"
#include "support/battle_layer_double.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"

namespace nettest {

constexpr const char* kSalt = "brackwtr";

// One scripted answer.
struct Reply {
    int status = 200;
    std::string body = "{\"result\":0}";
    int delayMs = 0;
};

// An HTTP server on 127.0.0.1 that records every form body posted to it and
// answers from a script (then with the default answer).
class ScriptedServer {
public:
    ScriptedServer() {
        server_.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                bodies_.push_back(req.body);
                if (!script_.empty()) {
                    reply = script_.front();
                    script_.pop_front();
                } else {
                    reply = default_;
                }
            }
            if (reply.delayMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
        server_.set_tcp_nodelay(true);  // small answers go out at once
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost, and the join would hang.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~ScriptedServer() {
        server_.stop();
        thread_.join();
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    void Script(std::vector<Reply> replies) {
        std::lock_guard<std::mutex> lock(mutex_);
        script_.insert(script_.end(), replies.begin(), replies.end());
    }
    void SetDefault(Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        default_ = std::move(reply);
    }
    std::vector<std::string> Bodies() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_.size();
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::deque<Reply> script_;
    Reply default_;
};

// A port on 127.0.0.1 where nothing listens: connections are refused.
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0) {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);  // bound, never listened: nothing accepts there
    }
    return port;
}

// The battle interface layer's double, recording the grants it is asked
// for before the real layer queues and waits for them.
class RecordingBattleLayer : public testsupport::BattleLayerDouble {
public:
    struct Grant {
        std::string productId, otp, receipt, signature;
    };
    void InappReward(const std::string& productId, const std::string& otp,
                     const std::string& receipt, const std::string& signature,
                     std::function<void()> callback) override {
        grants.push_back({productId, otp, receipt, signature});
        BattleUILayer::InappReward(productId, otp, receipt, signature, std::move(callback));
    }
    std::vector<Grant> grants;
};

// A battle scene (kind 3) that records the reconnect codes it is asked for;
// it skips the battle's own set-up (no monster, units or requests).
class RecordingBattleScene : public BattleScene {
public:
    RecordingBattleScene() : BattleScene(NoSetUp{}) {}
    bool init() override {
        if (!BattleScene::init()) {
            return false;
        }
        layer = eng::CreateNode<RecordingBattleLayer>();
        addChild(layer);
        uiLayer = layer;
        return true;
    }
    void ChangeReconnectScene(int code) override {
        reconnectCodes.push_back(code);
        BattleScene::ChangeReconnectScene(code);
    }
    RecordingBattleLayer* layer = nullptr;
    std::vector<int> reconnectCodes;
};

// Frames, scenes and payloads for tests that run the queue.
class LoopTest : public apptest::AppTest {
protected:
    Network& net() { return *Network::getInstance(); }

    // Steps frames (with short pauses for the HTTP worker) until `done`
    // holds; false when it did not within the limit.
    bool RunUntil(const std::function<bool()>& done, int limitMs = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        eng::Director& director = eng::Director::Instance();
        while (!done()) {
            if (std::chrono::steady_clock::now() > end || director.isEnded()) {
                return done();
            }
            director.stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Until nothing is queued or in flight.
    bool RunUntilIdle(int limitMs = 10000) {
        return RunUntil([this] { return net().isReady() && net().getQueue().empty(); }, limitMs);
    }

    // Makes the scene of that kind the running one; it is the controller's
    // current scene before it enters (a battle layer takes its scene then).
    template <class T = eng::Scene>
    T* ShowScene(int kind) {
        T* scene = eng::CreateNode<T>();
        doc().SetScene(scene, kind);
        eng::Director& director = eng::Director::Instance();
        if (director.getRunningScene() == nullptr) {
            director.runWithScene(scene);
        } else {
            director.replaceScene(scene, 0.0f);
            director.stepFrame();
        }
        return scene;
    }

    static std::unique_ptr<HttpPayload> Ints(std::vector<int> ints) {
        auto payload = std::make_unique<HttpPayload>();
        payload->ints = std::move(ints);
        return payload;
    }
    static std::unique_ptr<HttpPayload> Texts(std::vector<std::string> texts) {
        auto payload = std::make_unique<HttpPayload>();
        payload->texts = std::move(texts);
        return payload;
    }

    // A callback that keeps every result it receives.
    HttpCallback Keep(std::vector<HttpResultData>* into) {
        return [into](HttpResultData result) { into->push_back(std::move(result)); };
    }
};

// The queue against the scripted server, with the small design set and a
// player.
class NetworkTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        Config::SetRequestHashSalt(kSalt);
        fixture::BuildDesignData(gd());
        account = &fixture::MakeAccount(gd(), 1001);
        net().setServerAddress(server.Url());
    }

    ScriptedServer server;
    FakeAppHooks hooks{1000000};
    Resource::Account* account = nullptr;
};

}  // namespace nettest
