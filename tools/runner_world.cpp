// The runner's "world-stage" step: the returning player plays world stage
// 1-1 from the battle, started as the stage popup starts it (the last world
// stage set, "Start_World" queued for the battle scene, and on its answer the
// battle's skills ended and the world stage entered with the battle party).
// The monster is tapped 10 times a second to the end; the win result's retry
// button, once it works, takes the player back to the battle, which reopens
// the stage popup. It prints the stage, the stars, the reward and the way
// back; a lost stage fails the step.
#include <cstdio>
#include <memory>
#include <string>

#include "app/document.h"
#include "app/network.h"
#include "app/server_action.h"
#include "core/game_data.h"
#include "core/share_records.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "play/world_scene.h"
#include "play/world_ui_layer.h"
#include "tools/runner_steps.h"

namespace runner {
namespace {

constexpr int kArea = 1;
constexpr int kStage = 1;
// Frames between two taps on the monster (10 a second at 30 frames).
constexpr uint64_t kTapFrames = 3;
constexpr int kTapFinger = 1;

// What the answer to "Start_World" brought; shared with the queue's
// callback, which may outlive the step.
struct StartAnswer {
    bool arrived = false;
    bool transportFailed = false;
    int resultCode = 0;
};

std::string RewardText(const WorldScene& scene) {
    const Share::WorldStage* stage = scene.stage;
    if (scene.clearReward == 0 || stage == nullptr) {
        return "no reward";
    }
    GameData* data = GameData::getInstance();
    if (stage->drop_type == 2) {
        const Share::Weapon* weapon = data->getWeaponData(stage->drop_data);
        return "a weapon stone of " + (weapon != nullptr ? weapon->name : std::string("?"));
    }
    const Share::Character* hero = data->getCharacterData(stage->drop_data);
    const std::string name = hero != nullptr ? hero->name : std::string("?");
    return stage->drop_type == 1 ? "the hero " + name : "a hero stone of " + name;
}

class WorldStageStep : public Step {
public:
    Progress Poll(StepSession& session) override;

private:
    enum class Phase { kStart, kWaitStart, kEnter, kPlay, kResult, kBack };

    Progress Start(StepSession& session);
    Progress Play(StepSession& session, WorldScene* scene);

    Phase phase_ = Phase::kStart;
    const Share::WorldStage* stage_ = nullptr;
    Document::Party party_;
    std::shared_ptr<StartAnswer> answer_ = std::make_shared<StartAnswer>();
    eng::Vec2 monsterPoint_;
    uint64_t playFrame_ = 0;
    bool reported_ = false;
};

Step::Progress WorldStageStep::Poll(StepSession& session) {
    Document* doc = Document::doc;
    eng::Director& director = eng::Director::Instance();
    if (doc == nullptr || director.isInTransition()) {
        return Progress::kRunning;
    }
    switch (phase_) {
        case Phase::kStart:
            if (doc->getBattleScene() == nullptr) {
                return Progress::kRunning;
            }
            return Start(session);
        case Phase::kWaitStart: {
            if (!answer_->arrived) {
                return Progress::kRunning;
            }
            if (answer_->transportFailed || answer_->resultCode != 0) {
                session.Line("world-stage: Start_World failed, result " +
                             std::to_string(answer_->resultCode));
                return Progress::kFailed;
            }
            if (BattleScene* battle = doc->getBattleScene()) {
                battle->ExitScene();
            }
            doc->ReplaceSceneWorld(stage_, party_);
            phase_ = Phase::kEnter;
            return Progress::kRunning;
        }
        case Phase::kEnter:
        case Phase::kPlay:
        case Phase::kResult: {
            WorldScene* scene = doc->getWorldScene();
            if (scene == nullptr) {
                session.Line("world-stage: the world stage is gone");
                return Progress::kFailed;
            }
            return Play(session, scene);
        }
        case Phase::kBack:
            if (doc->getBattleScene() == nullptr) {
                return Progress::kRunning;
            }
            session.Line(
                "world-stage: back in the battle at stage " +
                std::to_string(GameData::getInstance()->resourceData.account
                                   ? GameData::getInstance()->resourceData.account->progress_stage
                                   : 0) +
                ", the stage popup reopened on its hero tab");
            return Progress::kDone;
    }
    return Progress::kRunning;
}

Step::Progress WorldStageStep::Start(StepSession& session) {
    GameData* data = GameData::getInstance();
    stage_ = data->getWorldStageData(kArea, kStage);
    if (stage_ == nullptr) {
        session.Line("world-stage: no world stage 1-1 in the design data");
        return Progress::kFailed;
    }
    party_ = data->battleParty;
    data->SetLastWorldStage(Document::WorldStageIndex(kArea, kStage));
    session.Line("world-stage: starting 1-" + std::to_string(kStage) + " \"" + stage_->name +
                 "\" with " + std::to_string(party_.size()) + " heroes, " +
                 std::to_string(stage_->monsterList.size()) + " monsters and the boss, " +
                 std::to_string(stage_->clear_time) + " s on the clock");
    auto payload = std::make_unique<HttpPayload>();
    payload->ints = {kArea, kStage};
    std::shared_ptr<StartAnswer> answer = answer_;
    Network::getInstance()->AddQueue(
        ServerAction::Start_World, std::move(payload),
        [answer](HttpResultData result) {
            answer->arrived = true;
            answer->transportFailed = result.errorText.has_value();
            answer->resultCode = result.resultCode;
        },
        SceneType::Battle);
    phase_ = Phase::kWaitStart;
    return Progress::kRunning;
}

Step::Progress WorldStageStep::Play(StepSession& session, WorldScene* scene) {
    eng::Director& director = eng::Director::Instance();
    if (phase_ == Phase::kEnter) {
        phase_ = Phase::kPlay;
        playFrame_ = director.getFrameCount();
        monsterPoint_ = Document::doc->getDataPointValue(DataTable::Position, "World_Monster");
        session.Line("world-stage: in the stage, tapping 10 times a second");
    }
    if (phase_ == Phase::kPlay) {
        if (scene->IsFighting() && (director.getFrameCount() - playFrame_) % kTapFrames == 0) {
            eng::InputDispatcher::Instance().tap(monsterPoint_, kTapFinger);
        }
        if (scene->state != WorldScene::StateResult) {
            return Progress::kRunning;
        }
        phase_ = Phase::kResult;
    }
    if (!reported_) {
        reported_ = true;
        if (!scene->isClear) {
            session.Line("world-stage: 1-1 lost, " + std::to_string(scene->totalTapCount) +
                         " taps");
            return Progress::kFailed;
        }
        char left[32];
        std::snprintf(left, sizeof left, "%.2f", scene->limitTime);
        session.Line("world-stage: 1-1 won with " + std::string(left) + " s left, stars " +
                     std::to_string(scene->getClearSwitchNum()) + " of 3, gold " +
                     scene->money.getString() + ", " + std::to_string(scene->totalTapCount) +
                     " taps");
        session.Line("world-stage: reward: " + RewardText(*scene));
    }
    WorldUILayer* layer = scene->uiLayer;
    if (layer == nullptr || !layer->resultReady) {
        return Progress::kRunning;
    }
    eng::Widget* retry = FindShown(layer->getRootWidget(), "Btn_Retry");
    if (retry == nullptr) {
        return Progress::kRunning;
    }
    session.Line("player: taps Btn_Retry");
    eng::TapWidget(retry);
    phase_ = Phase::kBack;
    return Progress::kRunning;
}

}  // namespace

std::unique_ptr<Step> MakeWorldStageStep() {
    return std::make_unique<WorldStageStep>();
}

}  // namespace runner
