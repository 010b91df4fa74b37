#pragma once
// Set-up for the battle tests: the controller fixture, the design fixture's
// stages and monsters on the packaged monster art, an account past the
// tutorial, a scripted random source, and the battle scene running as the
// current scene. Requests stay in the queue (the queue's own update is
// stopped), so tests read what the scene asked for and hand it answers.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "app/network.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/scheduler.h"
#include "play/battle_monster.h"
#include "play/battle_scene.h"
#include "tests/support/battle_layer_double.h"
#include "tests/support/design_fixture.h"

namespace battletest {

constexpr const char* kMonsterArt = "Animation/Monster/Mon_Bogling.ExportJson";

// One queued request: the action and its int arguments.
struct Request {
    int action;
    std::vector<int> ints;
    bool operator==(const Request& other) const {
        return action == other.action && ints == other.ints;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Request& r) {
    out << r.action << "[";
    for (size_t i = 0; i < r.ints.size(); ++i) {
        out << (i ? "," : "") << r.ints[i];
    }
    return out << "]";
}

// A battle scene that records the reconnect codes it is asked for.
class RecordingBattle : public BattleScene {
public:
    void ChangeReconnectScene(int code) override { reconnectCodes.push_back(code); }
    std::vector<int> reconnectCodes;
};

class BattleTest : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        doc().SetRandomGenerator([this] {
            if (draws_.empty()) {
                return 0;
            }
            int v = draws_.front();
            draws_.pop_front();
            return v;
        });
        fixture::BuildDesignData(gd());
        for (auto& entry : gd().shareData.monsters) {
            entry.second->FileName = kMonsterArt;
            entry.second->KillSound = 70;
        }
        gd().allStageMonsters.clear();  // each stage's own monsters only
        gd().shareData.helpMonsters[0] = std::make_unique<Share::HelpMonster>();  // skin 0
        account = &fixture::MakeAccount(gd());
        account->tutorial_progress = 100;
        for (const auto& quest : gd().shareData.dailyQuests) {
            fixture::AddDailyQuest(gd(), quest.first, 0, false);
        }
        doc().parseData();                 // positions and balance values
        stats().goblinTouchMax = 1000000;  // no goblin unless a test calls one
        stats().allStageMonsterChance = 0.0f;
        PutStage(1, 1);
        // The coins' spin, as the packaged record has it.
        auto spin = std::make_unique<Share::AnimationObject>();
        spin->index = 4;
        spin->fileType = 1;
        spin->file = "Effect/CoinSpin_";
        spin->endTag = 1;
        spin->spriteNum = 8;
        spin->spriteTime = 0.05f;
        spin->Scale = 1.0f;
        gd().shareData.animationObjects[4] = std::move(spin);
        auto lucky = std::make_unique<Share::AnimationObject>(*gd().shareData.animationObjects[4]);
        lucky->index = BattleMonster::kLuckyCoinEffect;
        lucky->file = "Effect/LuckyCoin_";
        lucky->endTag = 0;
        lucky->spriteNum = 10;
        gd().shareData.animationObjects[lucky->index] = std::move(lucky);
        auto ring = std::make_unique<Share::AnimationObject>();
        ring->index = BattleScene::kAutoTapEffect;
        ring->fileType = 2;
        ring->file = "Animation/Effect/Fx_AutoTap.ExportJson";
        ring->endTag = 1;
        ring->animationName = {"Start", "Loop"};
        ring->Scale = 1.0f;
        gd().shareData.animationObjects[ring->index] = std::move(ring);
        gd().levelData.uud_update_time = 30;
        // The queue keeps what the scene asks for; nothing leaves.
        Network* net = Network::getInstance();
        eng::Director::Instance().getScheduler().unscheduleUpdate(static_cast<const void*>(net));
    }

    // Draws for Document::Random in order; a + value mod (b - a) each, then
    // 0 (the lower bound) once they run out.
    void QueueDraws(std::initializer_list<int> values) { draws_.insert(draws_.end(), values); }

    // The current stage and the top stage reached.
    void PutStage(int current, int top) {
        account->stage_lv = top;
        account->max_stage_lv = top;
        account->progress_stage = 0;  // the rule refuses the stage already shown
        gd().SetCurrentStageData(current);
    }

    // The battle stats the tests rely on (CalStat would recompute them).
    StatData& stats() { return gd().statData; }

    // Builds the scene of the given form and runs it as the current scene.
    // The stats the test set before stay: the scene's set-up recomputes
    // them from the (empty) party.
    template <class T = RecordingBattle>
    T* Run() {
        return static_cast<T*>(Start([] { return eng::CreateNode<T>(); }));
    }
    BattleScene* Start(const std::function<BattleScene*()>& make) {
        const StatData wanted = stats();
        BattleScene* built = make();
        EXPECT_NE(built, nullptr);
        if (built == nullptr) {
            return nullptr;
        }
        gd().statData = wanted;
        built->CheckStage();
        Show(built);
        return built;
    }
    void Show(BattleScene* built) {
        scene = built;
        // Current before it enters: the layer takes its scene then.
        doc().SetScene(built, SceneType::Battle);
        eng::Director& director = eng::Director::Instance();
        if (director.getRunningScene() == nullptr) {
            director.runWithScene(built);
        } else {
            director.replaceScene(built, 0.0f);
            director.stepFrame();
        }
    }

    void StepFrames(int n) { eng::Director::Instance().stepFrames(n); }
    // Frames of 1/30 s until `seconds` of game time have passed.
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds * 30.0f + 0.5f)); }

    // The requests waiting in the queue, oldest first.
    std::vector<Request> Queued() const {
        std::vector<Request> out;
        for (const auto& request : Network::getInstance()->getQueue()) {
            out.push_back(
                {request->action, request->payload ? request->payload->ints : std::vector<int>{}});
        }
        return out;
    }
    std::vector<int> QueuedActions() const {
        std::vector<int> out;
        for (const Request& r : Queued()) {
            out.push_back(r.action);
        }
        return out;
    }
    int CountQueued(int action) const {
        int n = 0;
        for (const Request& r : Queued()) {
            n += r.action == action ? 1 : 0;
        }
        return n;
    }
    void ClearQueued() { Network::getInstance()->ClearQueue(); }

    // An answer to the scene, as the queue hands it over.
    static HttpResultData Answer(int action, int resultCode = 0) {
        HttpResultData result;
        result.action = action;
        result.responseCode = 200;
        result.resultCode = resultCode;
        return result;
    }
    static HttpResultData TransportFailure(int action) {
        HttpResultData result;
        result.action = action;
        result.errorText = "no answer";
        return result;
    }

    // Touches of one event, one per point, delivered to the scene's
    // listeners; every finger then lifts.
    void Touch(const std::vector<eng::Vec2>& points) {
        std::vector<eng::TouchPoint> down;
        for (size_t i = 0; i < points.size(); ++i) {
            down.push_back({nextTouchId_++, points[i]});
        }
        eng::InputDispatcher::Instance().touchesBegan(down);
        eng::InputDispatcher::Instance().touchesEnded(down);
    }
    void Tap(int times = 1) {
        for (int i = 0; i < times; ++i) {
            Touch({MonsterPoint()});
        }
    }
    eng::Vec2 MonsterPoint() const { return eng::Vec2(930.0f, 380.0f); }

    BattleMonster* Monster() const { return scene->getBattleMonster(); }
    testsupport::BattleLayerDouble* Layer() const {
        return static_cast<testsupport::BattleLayerDouble*>(scene->uiLayer);
    }
    // The layer's recorded calls that start with the name.
    std::vector<std::string> LayerCalls(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& call : Layer()->calls) {
            if (call.rfind(name, 0) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }

    testsupport::ScopedBattleLayerDouble layerDouble;  // the scene's layer records its calls
    Resource::Account* account = nullptr;
    BattleScene* scene = nullptr;

private:
    std::deque<int> draws_;
    int nextTouchId_ = 1;
};

}  // namespace battletest
