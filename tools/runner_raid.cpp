// The runner's "raid-fight" step: from the battle into a free raid, as the
// raid menu's party selection starts one (the battle party becomes the raid
// party, "Start_Worldboss" [false] is queued for the battle, and on result 0
// the battle makes way for the raid), then the raid played as a person
// would: three fingers ten times a second, then the lobby button once it is
// lit. It prints the boss, each shield's end, the totals, the ranking and the
// return to the battle.
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/network.h"
#include "app/server_action.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/base_scene.h"
#include "play/battle_scene.h"
#include "play/world_boss_scene.h"
#include "play/world_boss_ui_layer.h"
#include "tools/runner_steps.h"

namespace runner {
namespace {

// Frames between two taps (10 a second at 30 frames).
constexpr uint64_t kTapFrames = 3;
// Where the fingers go: over the boss, clear of the HUD's buttons.
const eng::Vec2 kFingers[] = {{600.0f, 360.0f}, {640.0f, 400.0f}, {680.0f, 340.0f}};
constexpr int kFirstFinger = 11;

class RaidFightStep : public Step {
public:
    Progress Poll(StepSession& session) override;

private:
    enum class Phase { Battle, Starting, Raid, Fight, Result, Leaving };

    // Queues the raid start as the party selection does.
    void StartRaid(StepSession& session);
    void Tap();
    void WatchShield(StepSession& session, const WorldBossScene* raid);

    Phase phase_ = Phase::Battle;
    std::shared_ptr<std::string> startError_ = std::make_shared<std::string>();
    uint64_t frame_ = 0;
    int lastShield_ = WorldBossScene::SheildWaiting;
    int shieldsEnded_ = 0;
    bool lobbyTapped_ = false;
};

Step::Progress RaidFightStep::Poll(StepSession& session) {
    Document* doc = Document::doc;
    eng::Director& director = eng::Director::Instance();
    if (doc == nullptr || director.isInTransition()) {
        return Progress::kRunning;
    }
    if (!startError_->empty()) {
        session.Line("raid-fight: " + *startError_);
        return Progress::kFailed;
    }
    switch (phase_) {
        case Phase::Battle:
            if (doc->getBattleScene() != nullptr) {
                StartRaid(session);
                phase_ = Phase::Starting;
            }
            return Progress::kRunning;
        case Phase::Starting:
            if (doc->getWorldbossScene() != nullptr) {
                phase_ = Phase::Raid;
            }
            return Progress::kRunning;
        case Phase::Raid: {
            WorldBossScene* raid = doc->getWorldbossScene();
            if (raid == nullptr) {
                session.Line("raid-fight: the raid scene is gone");
                return Progress::kFailed;
            }
            const Share::WorldBossBoss* boss = raid->bossData;
            session.Line("raid-fight: boss " + std::to_string(boss != nullptr ? boss->index : 0) +
                         " (weak point " + std::to_string(boss != nullptr ? boss->weakpoint : 0) +
                         "), " + std::to_string(raid->party.size()) + " heroes, " +
                         std::to_string(raid->shieldTouches) + " taps break a shield");
            phase_ = Phase::Fight;
            return Progress::kRunning;
        }
        case Phase::Fight: {
            WorldBossScene* raid = doc->getWorldbossScene();
            if (raid == nullptr) {
                session.Line("raid-fight: the raid scene is gone");
                return Progress::kFailed;
            }
            WatchShield(session, raid);
            if (raid->state == WorldBossScene::StateResult &&
                raid->uiLayer->popups.count(WorldBossUILayer::PopupResult) != 0) {
                const Resource::Account* account =
                    GameData::getInstance()->resourceData.account.get();
                session.Line("raid-fight: total " + raid->totalDamage.getString() + " (taps " +
                             raid->touchDamage.getString() + ", heroes " +
                             raid->dpsDamage.getString() + "), " +
                             std::to_string(raid->comboCount) + " hits");
                if (account != nullptr) {
                    session.Line("raid-fight: ranking " + std::to_string(account->ranking) +
                                 ", today's damage " + account->rankingDamage.getString());
                }
                phase_ = Phase::Result;
                return Progress::kRunning;
            }
            if (raid->state == WorldBossScene::StateFight) {
                Tap();
            }
            return Progress::kRunning;
        }
        case Phase::Result: {
            WorldBossScene* raid = doc->getWorldbossScene();
            if (raid == nullptr) {
                session.Line("raid-fight: the raid scene is gone");
                return Progress::kFailed;
            }
            auto it = raid->uiLayer->popups.find(WorldBossUILayer::PopupResult);
            eng::Widget* lobby = it != raid->uiLayer->popups.end()
                                     ? FindShown(it->second->widget, "Btn_GotoLobby")
                                     : nullptr;
            if (lobby != nullptr && lobby->isBright() && !lobbyTapped_) {
                lobbyTapped_ = true;
                session.Line("player: taps Btn_GotoLobby");
                eng::TapWidget(lobby);
                phase_ = Phase::Leaving;
            }
            return Progress::kRunning;
        }
        case Phase::Leaving:
            if (doc->getCurrentSceneType() == SceneType::Battle &&
                doc->getBattleScene() != nullptr) {
                session.Line("raid-fight: back in the battle");
                return Progress::kDone;
            }
            return Progress::kRunning;
    }
    return Progress::kRunning;
}

void RaidFightStep::StartRaid(StepSession& session) {
    GameData* gd = GameData::getInstance();
    gd->AllRemoveWorldbossParty();
    for (const auto& [slot, hero] : gd->battleParty) {
        if (hero != nullptr) {
            gd->ChangeWorldbossParty(hero, slot);
        }
    }
    session.Line("raid-fight: a free raid with the battle party (" +
                 std::to_string(gd->worldbossParty.size()) + " heroes)");
    auto payload = std::make_unique<HttpPayload>();
    payload->flags.push_back(false);
    std::shared_ptr<std::string> error = startError_;
    Network::getInstance()->AddQueue(
        ServerAction::Start_Worldboss, std::move(payload),
        [error](HttpResultData result) {
            Document* doc = Document::getInstance();
            if (result.errorText.has_value() || result.resultCode != 0) {
                *error = "Start_Worldboss failed (" + std::to_string(result.resultCode) + ")";
                return;
            }
            if (auto* battle = dynamic_cast<BaseScene*>(doc->getBattleScene())) {
                battle->ExitScene();
            }
            doc->ReplaceSceneWorldboss(GameData::getInstance()->worldbossParty);
        },
        SceneType::Battle);
}

void RaidFightStep::Tap() {
    if (frame_++ % kTapFrames != 0) {
        return;
    }
    std::vector<eng::TouchPoint> points;
    for (int i = 0; i < 3; ++i) {
        points.push_back(eng::TouchPoint{kFirstFinger + i, kFingers[i]});
    }
    eng::InputDispatcher& input = eng::InputDispatcher::Instance();
    input.touchesBegan(points);
    input.touchesEnded(points);
}

void RaidFightStep::WatchShield(StepSession& session, const WorldBossScene* raid) {
    int now = raid->shieldState;
    if (now == lastShield_) {
        return;
    }
    if (now == WorldBossScene::SheildUp) {
        session.Line("raid-fight: shield " + std::to_string(raid->shieldCount) + " up");
    } else if (now == WorldBossScene::SheildBroken || now == WorldBossScene::SheildTimedOut) {
        ++shieldsEnded_;
        session.Line("raid-fight: shield " + std::to_string(shieldsEnded_) +
                     (now == WorldBossScene::SheildBroken ? " broken" : " timed out"));
    }
    lastShield_ = now;
}

}  // namespace

std::unique_ptr<Step> MakeRaidFightStep() {
    return std::make_unique<RaidFightStep>();
}

}  // namespace runner
