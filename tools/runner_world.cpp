// The runner's "world-map" step, played as a person would through the bottom
// menu: the menu slid open, the world map's tab (its read answered), the
// campaign's mode button, stage 1 of area 1 on the stage panel, the stage
// popup's hero tab, the first hero of the list and the start. "Start_World"
// leaves and the world stage is played: the monster tapped 10 times a second
// to the end, the stage, stars, gold and reward printed; a lost stage fails
// the step. The win result's retry button takes the player back to the
// battle, where the stage popup is open again on its hero tab; the runner
// closes it and the page. It ends with one line: area, stage, party and the
// stamina before and after the start.
#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/world_popups.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/world_scene.h"
#include "play/world_ui_layer.h"
#include "tools/runner_walk.h"

namespace runner {
namespace {

using World = BattleUILayer::MenuWorldMap;
using Popup = BattleUILayer::PopupWorld;

// Both count from 1. The stage becomes an array index through kStage - 1, but goes unchanged into
// the widget name, "Panel_StageButton_1".
constexpr int kArea = 1;
constexpr int kStage = 1;
// At most this many taps on the previous-area arrow to reach area 1.
constexpr int kMaxAreaSteps = 20;

// Words the reward for the log. drop_data is an id whose table depends on drop_type: weapons for
// 2, characters for any other value. Type 1 reads as the hero itself, and what is left as a hero
// stone. An id without a record gives "?" in place of the name, so the line is still printed.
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

// A state machine that spans two scenes. Poll sends the phases played in the world stage to Play
// and the rest to OnBattle. The fields declared here hold plain values and no widget pointers,
// since the scene is replaced twice on the way; the page, popup and scene are looked up again on
// each poll.
class WorldMapStep : public MenuPageStep {
public:
    WorldMapStep() : MenuPageStep("world-map", "CheckBox_Worldmap") {}

    Progress Poll(StepSession& session) override;

private:
    // Two phases bridge a scene change: kStarted begins in the battle and ends when the world
    // scene exists, and kBack begins in the world scene and ends in the battle.
    enum class Phase {
        kWalk,
        kMapOpen,
        kStagePanel,
        kStageOpen,
        kHeroTab,
        kHeroPicked,
        kStarted,
        kPlay,
        kResult,
        kBack,
        kPopupClosed,
        kPageClosed,
    };

    Progress OnBattle(StepSession& session, BattleUILayer* layer);
    Progress Play(StepSession& session, WorldScene* scene);
    void Next(Phase phase) {
        phase_ = phase;
        Mark();
    }
    // Null when no page is open and also when the open page is not the world map. OnBattle uses
    // that null both as a failure and, in kPageClosed, as the sign of success.
    static World* Page(BattleUILayer* layer) {
        return dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
    }

    Phase phase_ = Phase::kWalk;
    // Set on the first poll of kBack that finds the battle layer again, so that the clock is
    // restarted there once and not on each poll.
    bool backSeen_ = false;
    int areaSteps_ = 0;
    int staminaBefore_ = 0;
    int staminaAfter_ = 0;
    // The number of placed heroes, followed by the first one's name in brackets. Built before the
    // start and kept because the closing line needs it after the popup is gone.
    std::string partyText_;
    eng::Vec2 monsterPoint_;
    uint64_t playFrame_ = 0;
};

Step::Progress WorldMapStep::Poll(StepSession& session) {
    Document* doc = Document::doc;
    if (doc == nullptr || eng::Director::Instance().isInTransition()) {
        return Progress::kRunning;
    }
    // These phases belong to the world scene, so they are handled before the battle layer is asked
    // for; a missing layer would otherwise count as a lost battle.
    if (phase_ == Phase::kStarted || phase_ == Phase::kPlay || phase_ == Phase::kResult) {
        WorldScene* scene = doc->getWorldScene();
        if (scene == nullptr) {
            // No scene yet is normal here, as the start request may be unanswered or the switch
            // not yet made. In kPlay and kResult it means that the stage was lost.
            if (phase_ == Phase::kStarted) {
                // The start's answer, then the scene switch.
                BattleUILayer* battle = MenuLayer();
                waiting_ = battle != nullptr && AnswerPending(battle);
                return Progress::kRunning;
            }
            session.Line("world-map: the world stage is gone");
            return Progress::kFailed;
        }
        // Drops the value left from kStarted, where it followed the start request; no answer is
        // awaited in the stage.
        waiting_ = false;
        return Play(session, scene);
    }
    BattleUILayer* layer = MenuLayer();
    if (layer == nullptr) {
        // The layer may be missing in two cases: before the walk has begun, and after the retry
        // tap while the battle is being brought back.
        if (!Walking() || phase_ == Phase::kBack) {
            return Progress::kRunning;
        }
        session.Line("world-map: the battle is gone");
        return Progress::kFailed;
    }
    // kBack was marked in the world scene, at the retry tap. Without a new mark the frames of the
    // scene switch would count towards kPageFrames, and the popup could be checked before it had
    // opened.
    if (phase_ == Phase::kBack && !backSeen_) {
        // The popup's opening runs from here.
        backSeen_ = true;
        Next(Phase::kBack);
        return Progress::kRunning;
    }
    // Nothing is tapped while the layer waits for a server answer.
    waiting_ = AnswerPending(layer);
    if (waiting_) {
        return Progress::kRunning;
    }
    return OnBattle(session, layer);
}

// Handles the phases in the battle scene, one tap at a time. The page and popup may be null on
// entry, and each phase decides what that means: kStageOpen fails without a popup, while
// kPopupClosed fails if there still is one.
Step::Progress WorldMapStep::OnBattle(StepSession& session, BattleUILayer* layer) {
    World* page = Page(layer);
    Popup* popup = page != nullptr ? page->getPopupWorld() : nullptr;
    switch (phase_) {
        case Phase::kWalk:
            // Read anew on each poll until the walk begins, so the value kept is the last one
            // before the first tap.
            if (!Walking()) {
                staminaBefore_ = GameData::getInstance()->getStamina();
            }
            if (const Progress walk = WalkToPage(session, layer); walk != Progress::kDone) {
                return walk;
            }
            // No Next() here, as the map is checked in this same poll. The page was looked up
            // before WalkToPage ran, so it must have been open already.
            phase_ = Phase::kMapOpen;
            [[fallthrough]];
        case Phase::kMapOpen:
            if (page == nullptr || page->widget == nullptr) {
                session.Line("world-map: the world map's tab opened no world map");
                return Progress::kFailed;
            }
            session.Line("world-map: open on the mode select, stamina " +
                         std::to_string(staminaBefore_));
            if (!TapNamed(session, page->widget, "Btn_BattleField")) {
                return Progress::kFailed;
            }
            Next(Phase::kStagePanel);
            return Progress::kRunning;
        case Phase::kStagePanel: {
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            World::StagePanel* panel = page != nullptr ? page->stagePanel : nullptr;
            if (panel == nullptr || page->getMenuState() != World::Stage) {
                session.Line("world-map: the campaign's button showed no stage panel");
                return Progress::kFailed;
            }
            // Goes back one area for each pass and enters the same phase again, so the slide is
            // waited for after each tap. From area 4 it taps at 4, 3 and 2 and goes on at 1 with
            // areaSteps_ at 3. The counter is tested before the tap: area 21 is reached back from
            // with exactly 20 taps, while a 21st is refused.
            if (panel->getArea() > kArea) {
                if (++areaSteps_ > kMaxAreaSteps ||
                    !TapNamed(session, panel->widget, "Btn_Prev_Area")) {
                    return Progress::kFailed;
                }
                Next(Phase::kStagePanel);
                return Progress::kRunning;
            }
            World::StagePanel::StageButton* button = panel->stages[kStage - 1];
            // Printed before the check, so a failure on a locked stage leaves its reason in the
            // log. A missing button is also reported as locked.
            session.Line("world-map: area " + std::to_string(panel->getArea()) + " of " +
                         std::to_string(panel->MaxArea()) + ", stage " + std::to_string(kStage) +
                         (button != nullptr && button->isOpen() ? " open" : " locked"));
            if (button == nullptr || !button->isOpen() ||
                !TapNamed(session, panel->widget, "Panel_StageButton_" + std::to_string(kStage))) {
                return Progress::kFailed;
            }
            Next(Phase::kStageOpen);
            return Progress::kRunning;
        }
        case Phase::kStageOpen:
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            if (popup == nullptr || popup->infoPanel == nullptr) {
                session.Line("world-map: the stage opened no stage popup");
                return Progress::kFailed;
            }
            // Two panels have a "Btn_GotoStage". The one in the info panel leads to the hero tab,
            // the one in the hero panel starts the stage, so the search must begin at the right
            // panel.
            if (!TapNamed(session, popup->infoPanel->widget, "Btn_GotoStage")) {
                return Progress::kFailed;
            }
            Next(Phase::kHeroTab);
            return Progress::kRunning;
        case Phase::kHeroTab:
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            if (popup == nullptr || popup->getTab() != Popup::Hero || popup->heroPanel == nullptr) {
                session.Line("world-map: the popup's Btn_GotoStage showed no hero tab");
                return Progress::kFailed;
            }
            if (!TapNamed(session, popup->heroPanel->widget, "Frame_Hero_1")) {
                return Progress::kFailed;
            }
            Next(Phase::kHeroPicked);
            return Progress::kRunning;
        case Phase::kHeroPicked: {
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            Popup::HeroPanel* heroes = popup != nullptr ? popup->heroPanel : nullptr;
            // An entry in placed is the proof that the tap on the hero's frame took effect. This
            // must hold before begin() is read below.
            if (heroes == nullptr || heroes->placed.empty()) {
                session.Line("world-map: the first hero was not placed");
                return Progress::kFailed;
            }
            partyText_ = std::to_string(heroes->placed.size());
            const Resource::Character* first = heroes->placed.begin()->second;
            if (first != nullptr && first->share != nullptr) {
                partyText_ += " (" + first->share->name + ")";
            }
            // The record serves the log line alone; without it the line is skipped and the start
            // is still tapped.
            const Share::WorldStage* stage =
                GameData::getInstance()->getWorldStageData(kArea, kStage);
            if (stage != nullptr) {
                session.Line("world-map: starting 1-" + std::to_string(kStage) + " \"" +
                             stage->name + "\" with " + partyText_ + ", " +
                             std::to_string(stage->monsterList.size()) +
                             " monsters and the boss, " + std::to_string(stage->clear_time) +
                             " s on the clock, " + std::to_string(stage->stamina) + " stamina");
            }
            if (!TapNamed(session, heroes->widget, "Btn_GotoStage")) {
                return Progress::kFailed;
            }
            Next(Phase::kStarted);
            // Asked in the same poll as the tap, so the tap's request must already be pending when
            // TapNamed returns. If nothing is pending, no world scene would come and kStarted
            // would wait in vain.
            waiting_ = AnswerPending(layer);
            if (!waiting_) {
                session.Line("world-map: the start sent nothing");
                return Progress::kFailed;
            }
            return Progress::kRunning;
        }
        case Phase::kBack:
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            if (popup == nullptr || popup->getTab() != Popup::Hero) {
                session.Line("world-map: back in the battle without the stage popup's hero tab");
                return Progress::kFailed;
            }
            session.Line("world-map: back in the battle, the stage popup open on its hero tab");
            if (!TapNamed(session, popup->widget, "Btn_Exit")) {
                return Progress::kFailed;
            }
            Next(Phase::kPopupClosed);
            return Progress::kRunning;
        case Phase::kPopupClosed:
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            // The popup must be gone while the page below it is still open, because the page's own
            // exit button is tapped next.
            if (page == nullptr || popup != nullptr) {
                session.Line("world-map: the stage popup did not close");
                return Progress::kFailed;
            }
            if (!TapNamed(session, page->widget, "Btn_Exit")) {
                return Progress::kFailed;
            }
            Next(Phase::kPageClosed);
            return Progress::kRunning;
        case Phase::kPageClosed:
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            if (page != nullptr) {
                session.Line("world-map: the world map did not close");
                return Progress::kFailed;
            }
            session.Line("world-map: area " + std::to_string(kArea) + ", stage " +
                         std::to_string(kStage) + ", party " + partyText_ + ", stamina " +
                         std::to_string(staminaBefore_) + " before, " +
                         std::to_string(staminaAfter_) + " after");
            return Progress::kDone;
        // kStarted, kPlay and kResult do not get here, as Poll hands them to Play.
        default:
            return Progress::kRunning;
    }
}

// Runs the stage to its result and leaves by the retry button. The checks are separate ifs and not
// a switch, so one poll can go through several phases: the poll that enters the stage may already
// tap, and the one that sees the result may already press retry.
Step::Progress WorldMapStep::Play(StepSession& session, WorldScene* scene) {
    eng::Director& director = eng::Director::Instance();
    if (phase_ == Phase::kStarted) {
        // The start's answer has been applied before the scene switch.
        staminaAfter_ = GameData::getInstance()->getStamina();
        Next(Phase::kPlay);
        // The tap rhythm counts from this frame. The difference is 0 on this poll, so the first
        // tap can fall at once if the fight is on, and later ones on multiples of kTapFrames.
        playFrame_ = director.getFrameCount();
        monsterPoint_ = Document::doc->getDataPointValue(DataTable::Position, "World_Monster");
        session.Line("world-map: in the stage, tapping 10 times a second");
    }
    if (phase_ == Phase::kPlay) {
        if (scene->IsFighting() && (director.getFrameCount() - playFrame_) % kTapFrames == 0) {
            eng::InputDispatcher::Instance().tap(monsterPoint_, kTapFinger);
        }
        if (scene->state != WorldScene::StateResult) {
            return Progress::kRunning;
        }
        Next(Phase::kResult);
        if (!scene->isClear) {
            session.Line("world-map: 1-1 lost, " + std::to_string(scene->totalTapCount) + " taps");
            return Progress::kFailed;
        }
        // snprintf keeps two decimals, where std::to_string would print six: 12.5 becomes "12.50".
        char left[32];
        std::snprintf(left, sizeof left, "%.2f", scene->limitTime);
        session.Line("world-map: 1-1 won with " + std::string(left) + " s left, stars " +
                     std::to_string(scene->getClearSwitchNum()) + " of 3, gold " +
                     scene->money.getString() + ", " + std::to_string(scene->totalTapCount) +
                     " taps");
        session.Line("world-map: reward: " + RewardText(*scene));
    }
    WorldUILayer* layer = scene->uiLayer;
    // The result screen is left alone until it reports itself ready. A retry button that is not
    // found yet is waited for too and is no failure.
    if (layer == nullptr || !layer->resultReady) {
        return Progress::kRunning;
    }
    eng::Widget* retry = FindShown(layer->getRootWidget(), "Btn_Retry");
    if (retry == nullptr) {
        return Progress::kRunning;
    }
    session.Line("player: taps Btn_Retry");
    eng::TapWidget(retry);
    // Entering kBack lets Poll accept that there is no battle layer until the switch is over.
    Next(Phase::kBack);
    return Progress::kRunning;
}

}  // namespace

std::unique_ptr<Step> MakeWorldMapStep() {
    return std::make_unique<WorldMapStep>();
}

}  // namespace runner
