// One round trip through the request queue over loopback HTTP: queue an
// action, let the frames send it (encoding, form body, hash), and run until
// its answer has been parsed, decoded and handed to the callback. The server
// on 127.0.0.1 answers at once with a fixed body, so the figure is the
// queue's and the HTTP client's cost, not a game server's.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "core/config.h"
#include "core/game_data.h"
#include "core/report.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {

class Loopback {
public:
    Loopback() {
        server_.Post("/", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body.rfind("index=9&", 0) == 0
                                ? "{\"result\":0,\"click\":\"10\",\"post_num\":0,\"update_time\":1}"
                                : "{\"result\":0,\"damage\":\"20000005\",\"ranking\":3,"
                                  "\"ranking_grade\":0.25}",
                            "application/json");
        });
        // Without it a small answer waits for the client's delayed ACK.
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Loopback() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

struct Game {
    Game() {
        eng::SetLogSink([](const std::string&) {});
        SetReportSink([](const std::string&) {});
        eng::Director::Instance().reset();
        eng::Director::Instance().setPacing(eng::Director::Pacing::kAsFastAsPossible);
        Config::SetRequestHashSalt("brackwtr");
        Document::getInstance();
        GameData::getInstance()->SetUserUUID(100001);
        Network::getInstance()->setServerAddress(server.Url());
    }
    ~Game() {
        delete Network::net;
        delete JSONHelper::helper;
        delete Document::doc;
        delete GameData::gameData;
        eng::Director::Instance().reset();
    }

    // Queues the action and steps frames until its callback ran.
    void RoundTrip(int action) {
        bool done = false;
        Network::getInstance()->AddQueue(
            action, nullptr, [&done](HttpResultData) { done = true; },
            Document::getInstance()->getCurrentSceneType());
        eng::Director& director = eng::Director::Instance();
        while (!done) {
            director.stepFrame();
        }
    }

    Loopback server;
};

void BM_RoundTripGetRanking(benchmark::State& state) {
    Game game;
    game.RoundTrip(ServerAction::Get_Ranking);  // the first connection's set-up
    for (auto _ : state) {
        game.RoundTrip(ServerAction::Get_Ranking);
    }
}
BENCHMARK(BM_RoundTripGetRanking)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A hashed action whose encoding folds the play counters.
void BM_RoundTripUpdateUser(benchmark::State& state) {
    Game game;
    game.RoundTrip(ServerAction::Update_User);
    for (auto _ : state) {
        GameData::getInstance()->AddClick(false);
        game.RoundTrip(ServerAction::Update_User);
    }
}
BENCHMARK(BM_RoundTripUpdateUser)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
