// The runner's "hud" step: the returning player, in the battle, spends on the
// HUD's upgrades as a person would, each the moment its button turns bright:
// the tap damage by one level ("Btn_Touch_Damage_Upgrade"), the first
// learnable mastery of a placed hero by one level in its mastery popup,
// opened by that mastery row's "Btn_Train_Info" on the hero panel (then its
// exit), the gold storage by one level in the storage popup opened by
// "Btn_Capa_Upgrade" (then "Btn_Exit"), and a ready hero skill fired once from
// the skill bar. It prints each new level and the skill fired; a button that
// stays dim, a tap that changes nothing or a popup that does not open or
// close fails the step. At the end it waits for the server's answers.
#include <memory>
#include <string>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/hud_monster_skill.h"
#include "battle_ui/upgrade_popups.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "engine/director.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "tools/runner_steps.h"

namespace runner {
namespace {

// Frames a popup is given to open (its bounce) before its buttons are
// tapped, and to close (its fade) before it must be gone.
constexpr uint64_t kOpenFrames = 15;
// Half a second at the 30 frames a second that 1800 frames for 60 seconds implies. OpenMastery
// also uses this as its whole allowance for bringing the mastery's row into view.
constexpr uint64_t kCloseFrames = 15;
// How long a button may stay dim (or a skill cool down) before the step
// gives up: 60 game seconds.
constexpr uint64_t kBrightWaitFrames = 1800;
// Slots are numbered from 1, so the loops over them run 1 to 5 inclusive; zero-based indexes
// elsewhere are converted by one.
constexpr int kBattleSlots = 5;

// This name is used only in the printed lines, as Touch takes the button from the layer's own
// field. The two names below are also lookup keys for FindShown, so changing them changes which
// widget is tapped.
const char* kTouchButton = "Btn_Touch_Damage_Upgrade";
const char* kStorageButton = "Btn_Capa_Upgrade";
const char* kExitButton = "Btn_Exit";

// A borrowed pointer, fetched afresh at each use. Poll checks it for null before it calls a phase
// handler, which is why the handlers dereference it without a check of their own.
Resource::Account* Account() {
    return GameData::getInstance()->resourceData.account.get();
}

// The first mastery a hero in the battle can learn, by slot and design order.
Resource::Mastery* FirstLearnableMastery() {
    GameData* data = GameData::getInstance();
    for (int slot = 1; slot <= kBattleSlots; ++slot) {
        const Resource::Character* hero = data->getRCharacterDataWSlot(slot);
        // An empty slot does not end the search: with slots 1 and 2 empty, the hero in slot 3 is
        // still looked at.
        if (hero == nullptr) {
            continue;
        }
        for (Resource::Mastery* mastery : hero->masteries) {
            // The share record is required here because OpenMastery and Mastery print its name
            // without checking it again.
            if (mastery != nullptr && mastery->isLearnAble && mastery->share != nullptr) {
                return mastery;
            }
        }
    }
    return nullptr;
}

// The battle slot (1 to 5) of the hero, or 0.
int SlotOf(const Resource::Character* hero) {
    for (int slot = 1; slot <= kBattleSlots; ++slot) {
        // The null test keeps a null hero from matching an empty slot, for which the lookup also
        // gives null; such a hero gets 0.
        if (hero != nullptr && GameData::getInstance()->getRCharacterDataWSlot(slot) == hero) {
            return slot;
        }
    }
    return 0;
}

// A state machine advanced by Poll, with one phase handler run per call. A handler taps at most
// one widget and returns, so the game can run frames between taps. Upgrades and the skill are
// checked right after the tap in the same call, while popups are checked on later polls. Any
// failed check ends the step.
class HudStep : public Step {
public:
    Progress Poll(StepSession& session) override;
    // At the end only the server's answers are awaited.
    bool Idle() const override { return phase_ == Phase::kSettle; }

private:
    // The phases run in this order with none skipped. The two Closed phases are handled by the
    // default branches of Mastery and Storage, so a phase added to either group needs its own case
    // there, and its own label in Poll.
    enum class Phase {
        kTouch,
        kMasteryOpen,
        kMasteryStep,
        kMasteryExit,
        kMasteryClosed,
        kStorageOpen,
        kStorageStep,
        kStorageExit,
        kStorageClosed,
        kSkill,
        kSettle,
    };

    uint64_t Frames() const { return clock_.Frames(); }
    // Every time limit counts from this mark. Setting phase_ directly would leave the old count
    // running, and the new phase could give up too early or skip its opening wait.
    void Next(Phase phase) {
        phase_ = phase;
        clock_.Mark();
    }
    // Still waiting for the button to turn bright; false after a line once
    // the wait is over.
    bool StillDim(StepSession& session, const std::string& what);
    Progress Touch(StepSession& session, BattleUILayer* layer);
    // The mastery's popup opened from its row on the hero panel: the hero's
    // slot tab chosen first.
    Progress OpenMastery(StepSession& session, BattleUILayer* layer);
    Progress Mastery(StepSession& session, BattleUILayer* layer);
    Progress Storage(StepSession& session, BattleUILayer* layer);
    Progress Skill(StepSession& session, BattleUILayer* layer);

    Phase phase_ = Phase::kTouch;
    PhaseClock clock_;
    // Tells a battle that has not come up yet, which is waited for, from one that was there and
    // has gone, which is a failure.
    bool started_ = false;
    // Not owned. It is chosen once and then compared by address with the panel's rows and the
    // popup's mastery, so the whole sequence stays on one mastery.
    Resource::Mastery* mastery_ = nullptr;  // the mastery being raised
    // Holds the mastery's level first and the storage's later. Each is written just before its tap
    // and read just after, so the two uses do not overlap.
    int levelBefore_ = 0;
};

bool HudStep::StillDim(StepSession& session, const std::string& what) {
    // The count starts when the phase was entered, not when the button was first seen dim. Frame
    // 1799 still waits and frame 1800 gives up. In the popup phases the opening frames are part of
    // that time.
    if (Frames() < kBrightWaitFrames) {
        return true;
    }
    // The 60 in this text is written by hand; it must change along with kBrightWaitFrames.
    session.Line("hud: " + what + " stayed dim for 60 s");
    return false;
}

Step::Progress HudStep::Poll(StepSession& session) {
    // Nothing is judged during a scene change, so a layer that is missing at that moment does not
    // count as a lost battle.
    if (Document::doc == nullptr || eng::Director::Instance().isInTransition()) {
        return Progress::kRunning;
    }
    BattleUILayer* layer = BattleLayer();
    if (layer == nullptr || Account() == nullptr) {
        if (!started_) {
            return Progress::kRunning;
        }
        session.Line("hud: the battle is gone");
        return Progress::kFailed;
    }
    // The clock restarts at the first poll that finds the battle, so time spent getting there is
    // not taken from the first button's wait.
    if (!started_) {
        started_ = true;
        Next(Phase::kTouch);
    }
    switch (phase_) {
        case Phase::kTouch:
            return Touch(session, layer);
        case Phase::kMasteryOpen:
        case Phase::kMasteryStep:
        case Phase::kMasteryExit:
        case Phase::kMasteryClosed:
            return Mastery(session, layer);
        case Phase::kStorageOpen:
        case Phase::kStorageStep:
        case Phase::kStorageExit:
        case Phase::kStorageClosed:
            return Storage(session, layer);
        case Phase::kSkill:
            return Skill(session, layer);
        case Phase::kSettle: {
            // The server learns of every upgrade before the step ends.
            if (RequestsOutstanding()) {
                return Progress::kRunning;
            }
            session.Line("hud: the server has every upgrade and the skill");
            return Progress::kDone;
        }
    }
    return Progress::kRunning;
}

Step::Progress HudStep::Touch(StepSession& session, BattleUILayer* layer) {
    eng::Button* button =
        layer->mainTouch != nullptr ? layer->mainTouch->upgradeButton.button : nullptr;
    if (button == nullptr) {
        session.Line(std::string("hud: no ") + kTouchButton + " on the battle screen");
        return Progress::kFailed;
    }
    if (!Bright(button)) {
        return StillDim(session, kTouchButton) ? Progress::kRunning : Progress::kFailed;
    }
    // Read before the tap, because the check below compares against it in the same call. From
    // level 7 only 8 passes: 7 means the tap did nothing, and 9 would mean it bought more than one
    // level.
    const int before = Account()->click_lv;
    session.Line(std::string("player: taps ") + kTouchButton);
    eng::TapWidget(button);
    if (Account()->click_lv != before + 1) {
        session.Line("hud: the tap upgrade left the tap level at " +
                     std::to_string(Account()->click_lv));
        return Progress::kFailed;
    }
    session.Line("hud: tap damage level " + std::to_string(Account()->click_lv) + ", tap damage " +
                 GameData::getInstance()->statData.tapDamage.getString());
    Next(Phase::kMasteryOpen);
    return Progress::kRunning;
}

// Works by looking at the panel anew on each poll and making the first move still needed: the
// individual view, then the hero's tab, then the row's button. The phase changes only when the row
// is tapped, so all these moves share one clock.
Step::Progress HudStep::OpenMastery(StepSession& session, BattleUILayer* layer) {
    using MainCharacter = BattleUILayer::MainCharacter;
    if (mastery_ == nullptr) {
        mastery_ = FirstLearnableMastery();
        if (mastery_ == nullptr) {
            session.Line("hud: no placed hero has a mastery to learn");
            return Progress::kFailed;
        }
    }
    MainCharacter* heroes = layer->mainCharacter;
    MainCharacter::InvPanel* view = heroes != nullptr ? heroes->invPanel : nullptr;
    // Looked up on each poll, so a hero who has left the battle gives 0 and fails the step instead
    // of leading to a wrong tab.
    const int slot = SlotOf(mastery_->owner);
    if (view == nullptr || !heroes->isEnabled() || slot == 0) {
        session.Line("hud: no hero panel shows the mastery's hero");
        return Progress::kFailed;
    }
    // This limit also covers a row whose button is dim: it gets 15 frames here, not the 1800 that
    // StillDim would allow.
    if (Frames() >= kCloseFrames) {
        session.Line("hud: the hero panel did not show the mastery " + mastery_->share->name);
        return Progress::kFailed;
    }
    if (heroes->state != MainCharacter::Individual) {
        eng::Widget* box = FindShown(heroes->widget, "CheckBox_Individual_View");
        session.Line("player: taps CheckBox_Individual_View");
        eng::TapWidget(box);
        return Progress::kRunning;
    }
    // The panel counts slots from 0 while the battle and the tab names count from 1. A hero in
    // slot 3 needs slotIndex 2 and the tab "CheckBox_Hero_Slot_3".
    if (view->slotIndex != slot - 1) {
        const std::string tab = "CheckBox_Hero_Slot_" + std::to_string(slot);
        session.Line("player: taps " + tab);
        eng::TapWidget(FindShown(view->widget, tab));
        return Progress::kRunning;
    }
    auto* placed = static_cast<MainCharacter::InvPanel::PlacePanel*>(
        view->panels[MainCharacter::InvPanel::Hero]);
    for (MainCharacter::InvPanel::PlacePanel::MasteryList* row : placed->masteryRows) {
        // A row counts only if it holds the very mastery chosen and its button is bright.
        // Otherwise the loop ends without a tap and the next poll looks again.
        if (row->mastery != mastery_ || !Bright(row->infoButton)) {
            continue;
        }
        session.Line("player: opens the mastery " + mastery_->share->name + " (level " +
                     std::to_string(mastery_->lv) + ") by its Btn_Train_Info");
        eng::TapWidget(row->infoButton);
        Next(Phase::kMasteryStep);
        return Progress::kRunning;
    }
    return Progress::kRunning;  // the rows follow the tab on the next frame
}

Step::Progress HudStep::Mastery(StepSession& session, BattleUILayer* layer) {
    // The popup is searched for on each poll and not kept between polls, so a closed one is seen
    // as absent. A missing entry and one of another type both give null.
    auto found = layer->popups.find(PopupType::Mastery);
    auto* popup = found != layer->popups.end()
                      ? dynamic_cast<BattleUILayer::PopupMastery*>(found->second)
                      : nullptr;
    switch (phase_) {
        case Phase::kMasteryOpen:
            return OpenMastery(session, layer);
        case Phase::kMasteryStep: {
            // Tested before the opening wait, so the popup must be registered by the first poll
            // after the tap. The 15 frames are for its animation, not for it to appear.
            if (popup == nullptr || popup->mastery != mastery_) {
                session.Line("hud: the mastery popup did not open");
                return Progress::kFailed;
            }
            eng::Button* step = popup->steps[0].button;
            if (Frames() < kOpenFrames) {
                return Progress::kRunning;
            }
            if (!Bright(step)) {
                return StillDim(session, "the mastery's +1") ? Progress::kRunning
                                                             : Progress::kFailed;
            }
            levelBefore_ = mastery_->lv;
            session.Line("player: taps the mastery's +1");
            eng::TapWidget(step);
            // The level must have risen by the time the tap returns; there is no later poll that
            // would pick up a delayed change.
            if (mastery_->lv != levelBefore_ + 1) {
                session.Line("hud: the mastery's +1 left it at level " +
                             std::to_string(mastery_->lv));
                return Progress::kFailed;
            }
            session.Line("hud: mastery " + mastery_->share->name + " level " +
                         std::to_string(mastery_->lv));
            Next(Phase::kMasteryExit);
            return Progress::kRunning;
        }
        case Phase::kMasteryExit: {
            eng::Widget* exit = popup != nullptr ? FindShown(popup->widget, kExitButton) : nullptr;
            if (exit == nullptr) {
                session.Line(std::string("hud: the mastery popup has no ") + kExitButton);
                return Progress::kFailed;
            }
            session.Line(std::string("player: taps ") + kExitButton);
            eng::TapWidget(exit);
            Next(Phase::kMasteryClosed);
            return Progress::kRunning;
        }
        // Reached only in kMasteryClosed, since Poll sends just the four mastery phases here. The
        // popup is judged once, after the full wait, even if it went sooner.
        default:
            if (Frames() < kCloseFrames) {
                return Progress::kRunning;
            }
            if (popup != nullptr) {
                session.Line("hud: the mastery popup did not close");
                return Progress::kFailed;
            }
            Next(Phase::kStorageOpen);
            return Progress::kRunning;
    }
}

// Follows the same path as Mastery, but the button that opens the popup is on the battle screen
// and may itself be dim, so the opening phase has the long wait too.
Step::Progress HudStep::Storage(StepSession& session, BattleUILayer* layer) {
    auto found = layer->popups.find(PopupType::Money);
    auto* popup = found != layer->popups.end()
                      ? dynamic_cast<BattleUILayer::PopupMoney*>(found->second)
                      : nullptr;
    switch (phase_) {
        case Phase::kStorageOpen: {
            eng::Widget* open = layer->mainMoney != nullptr
                                    ? FindShown(layer->mainMoney->widget, kStorageButton)
                                    : nullptr;
            if (open == nullptr) {
                session.Line(std::string("hud: no ") + kStorageButton + " on the battle screen");
                return Progress::kFailed;
            }
            if (!Bright(open)) {
                return StillDim(session, kStorageButton) ? Progress::kRunning : Progress::kFailed;
            }
            session.Line(std::string("player: taps ") + kStorageButton);
            eng::TapWidget(open);
            Next(Phase::kStorageStep);
            return Progress::kRunning;
        }
        case Phase::kStorageStep: {
            // As with the mastery popup, absence fails at once, while a dim upgrade button is
            // waited for.
            if (popup == nullptr) {
                session.Line("hud: the gold storage popup did not open");
                return Progress::kFailed;
            }
            eng::Button* upgrade = popup->upgradeButton.button;
            if (Frames() < kOpenFrames) {
                return Progress::kRunning;
            }
            if (!Bright(upgrade)) {
                return StillDim(session, "the storage popup's upgrade") ? Progress::kRunning
                                                                        : Progress::kFailed;
            }
            levelBefore_ = Account()->money_lv;
            session.Line("player: taps the storage popup's upgrade");
            eng::TapWidget(upgrade);
            if (Account()->money_lv != levelBefore_ + 1) {
                session.Line("hud: the storage upgrade left it at level " +
                             std::to_string(Account()->money_lv));
                return Progress::kFailed;
            }
            session.Line("hud: gold storage level " + std::to_string(Account()->money_lv) +
                         ", capacity " + GameData::getInstance()->getMoneyCapacity(0).getString());
            Next(Phase::kStorageExit);
            return Progress::kRunning;
        }
        case Phase::kStorageExit: {
            eng::Widget* exit =
                popup != nullptr ? FindShown(popup->mainPanel, kExitButton) : nullptr;
            if (exit == nullptr) {
                session.Line(std::string("hud: the gold storage popup has no ") + kExitButton);
                return Progress::kFailed;
            }
            session.Line(std::string("player: taps ") + kExitButton);
            eng::TapWidget(exit);
            Next(Phase::kStorageClosed);
            return Progress::kRunning;
        }
        default:
            if (Frames() < kCloseFrames) {
                return Progress::kRunning;
            }
            // Both the popup's entry and the layer's checker for the money slot must be clear
            // before the step moves on to the skill bar.
            if (popup != nullptr || layer->GetPopupChecker(PopupCheckerSlot::Money)) {
                session.Line("hud: the gold storage popup did not close");
                return Progress::kFailed;
            }
            Next(Phase::kSkill);
            return Progress::kRunning;
    }
}

// Scans the bar on each poll and fires the first ready skill in slot order, so which hero is used
// depends on whose skill is ready first.
Step::Progress HudStep::Skill(StepSession& session, BattleUILayer* layer) {
    BattleUILayer::MainSkill* bar = layer->mainSkill;
    if (bar == nullptr) {
        session.Line("hud: no skill bar on the battle screen");
        return Progress::kFailed;
    }
    for (int i = 0; i < BattleUILayer::MainSkill::kSlotCount; ++i) {
        if (!bar->icons[i].IsSkillUse() || bar->skillPanels[i] == nullptr) {
            continue;
        }
        // The bar's index starts at 0 and the hero's slot at 1: icon 0 belongs to slot 1. The hero
        // is needed only for the printed name, so a missing one gives "?" and does not stop the
        // tap.
        const Resource::Character* hero = GameData::getInstance()->getRCharacterDataWSlot(i + 1);
        const std::string name =
            hero != nullptr && hero->share != nullptr ? hero->share->name : "?";
        session.Line("player: taps the ready skill of " + name + " (slot " + std::to_string(i + 1) +
                     ")");
        eng::TapWidget(bar->skillPanels[i]);
        // A skill that has fired is no longer ready, so an icon still usable straight after the
        // tap means the tap had no effect.
        if (bar->icons[i].IsSkillUse()) {
            session.Line("hud: the skill of " + name + " did not fire");
            return Progress::kFailed;
        }
        session.Line("hud: fired the skill of " + name);
        // From here Idle returns true, and Poll only waits until no request is outstanding.
        Next(Phase::kSettle);
        return Progress::kRunning;
    }
    // Reached when no slot was ready in this pass. The wait is for the bar as a whole, so one
    // skill becoming ready within it is enough.
    return StillDim(session, "every skill") ? Progress::kRunning : Progress::kFailed;
}

}  // namespace

std::unique_ptr<Step> MakeHudStep() {
    return std::make_unique<HudStep>();
}

}  // namespace runner
