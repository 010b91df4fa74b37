// The tutorial's touch panels: each presses the real HUD button under it by
// calling that button's handler with the button as the sender and the
// touch-ended event, so a dim button stays inert. A press that cannot happen
// leaves the event where it is.
#include <string>

#include "app/document.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/hud_stage.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/tutorial.h"
#include "battle_ui/upgrade_popups.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "ui/ui_helper.h"

namespace {

using screen::Account;
using screen::Data;
using screen::Doc;
using screen::Helper;

constexpr eng::TouchEventType kEnded = eng::TouchEventType::kEnded;

// A null button counts as dim, so the result of a failed lookup can be passed in without a test of
// its own.
bool IsBright(const eng::Widget* button) {
    return button != nullptr && button->isBright();
}

// The storage popup (registry key 0) while it is open.
BattleUILayer::PopupMoney* StoragePopup(BattleUILayer* battle) {
    // The cast gives null both when no popup is registered and when the registered one is of
    // another type, so callers need a single null test.
    return battle != nullptr ? dynamic_cast<BattleUILayer::PopupMoney*>(
                                   battle->getRegistryPopup(PopupType::Money))
                             : nullptr;
}

}  // namespace

// Two flags carry the outcome of a step: advances moves currentEvent on by one, and dims darkens
// the touched panel. They are separate because some steps press a button without finishing the
// step, and others move on but leave the panel bright.
void BattleUILayer::TutorialRoot::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                 int panel) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    BattleUILayer* battle = Battle();
    if (battle == nullptr) {
        return;
    }
    GameData& gd = Data();
    bool advances = false;
    bool dims = false;
    switch (panel) {
        // PressTap does not look at the price, so the money test has to come first; when it fails,
        // the && skips the press altogether.
        case TouchLevelUp:
            // The tap level is counted by the action, not by the touch.
            if (gd.getMoney() >= gd.getClickUpgradePrice(1) && PressTap()) {
                // The panel goes dim for kTapGuardSeconds and then brightens itself, which keeps
                // quick repeated taps from each buying a level.
                sender->setBright(false);
                widget->runAction(eng::Sequence::create(
                    {eng::Delay::create(kTapGuardSeconds),
                     eng::CallFunction::create([sender] { sender->setBright(true); })}));
            }
            break;
        // The result is dropped on purpose of the step: whether or not the stage button was
        // pressed, currentEvent is not moved here.
        case MoveStage:
            PressNextStage();
            break;
        // PressStorage answers true once the press is scheduled, so currentEvent has already moved
        // on when the storage button's handler runs.
        case GoldBoxExpand:
            advances = PressStorage();
            break;
        case GoldBoxExpandPopupExpand:
            advances = PressStorageUpgrade();
            break;
        case GoldBoxExpandPopupExit:
            advances = PressStorageExit();
            break;
        // No HUD button lies behind this panel. The tap alone finishes the step, and the progress
        // is recorded as well.
        case BossExplain:
            advances = dims = true;
            gd.SetTotiralProgress(kProgressBossFight);
            break;
        case BossLoseExplain:
            advances = dims = true;
            break;
        // Placing a hero takes two steps: this one raises the question, and HeroArrangeConfirm
        // answers it on the same row.
        case HeroArrange:
            advances = dims = PressPlaceHero();
            break;
        case HeroArrangeConfirm:
            advances = dims = PressConfirmPlacement();
            break;
        // The order of the tests matters: the mastery must exist before its price is asked for,
        // and the price of one level must be covered before the row's button is pressed.
        case TrainLevelUp: {
            Resource::Mastery* mastery = FirstMasteryOfHero1();
            advances = mastery != nullptr &&
                       gd.getMoney() >= gd.getMasteryUpgradePrice(mastery, 1) &&
                       PressMasteryUpgrade();
            break;
        }
        case Menu:
            battle->OpenMenu();
            advances = true;
            break;
        default:  // the monster panel lets taps through and does nothing
            break;
    }
    // The step moves on after the press has returned, so a handler that runs inside the press
    // still works with the old currentEvent.
    if (advances) {
        currentEvent += 1;
    }
    if (dims) {
        sender->setBright(false);
    }
}

// Each link of the chain falls back to null, so a missing layer, touch view or button ends in the
// same false as a dim button.
bool BattleUILayer::TutorialRoot::PressTap() {
    BattleUILayer* battle = Battle();
    MainTouch* touch = battle != nullptr ? battle->mainTouch : nullptr;
    eng::Button* button = touch != nullptr ? touch->upgradeButton.button : nullptr;
    if (!IsBright(button)) {
        return false;
    }
    touch->ButtonCallback(button, kEnded, MainTouch::Upgrade);
    return true;
}

bool BattleUILayer::TutorialRoot::PressNextStage() {
    BattleUILayer* battle = Battle();
    MainStage* stage = battle != nullptr ? battle->mainStage : nullptr;
    // The index is valid only if the list is longer than it: with kNextStageButton at 2, for
    // example, a list of two entries is refused and one of three passes.
    if (stage == nullptr || static_cast<int>(stage->buttons.size()) <= kNextStageButton) {
        return false;
    }
    MainStage::StageButton* next = stage->buttons[kNextStageButton];
    // This button must be enabled as well as bright, a stricter test than the other presses make.
    if (next == nullptr || !IsBright(next->button) || !next->button->isEnabled()) {
        return false;
    }
    next->ButtonCallback(next->button, kEnded);
    return true;
}

// True means that the press has been scheduled, not that the handler has run. The button's
// brightness is tested now, before the delay starts.
bool BattleUILayer::TutorialRoot::PressStorage() {
    BattleUILayer* battle = Battle();
    MainMoney* money = battle != nullptr ? battle->mainMoney : nullptr;
    if (money == nullptr || money->widget == nullptr) {
        return false;
    }
    auto* button = Helper().FindChild<eng::Button>(money->widget, "Btn_Capa_Upgrade");
    if (!IsBright(button)) {
        return false;
    }
    // Pressed a moment later, as an action of this overlay: it goes with it.
    widget->runAction(eng::Sequence::create(
        {eng::Delay::create(kStoragePressDelay), eng::CallFunction::create([money, button] {
             money->ButtonCallback(button, kEnded, MainMoney::Upgrade);
         })}));
    return true;
}

bool BattleUILayer::TutorialRoot::PressStorageUpgrade() {
    PopupMoney* popup = StoragePopup(Battle());
    // Only the first expansion is the tutorial's.
    const Resource::Account* account = Account();
    // With money_lv at 2, for example, the result is false, and ButtonCallback leaves currentEvent
    // alone.
    if (popup == nullptr || account == nullptr || account->money_lv != 1 ||
        !IsBright(popup->upgradeButton.button)) {
        return false;
    }
    popup->ButtonCallback(popup->upgradeButton.button, kEnded, PopupMoney::Upgrade);
    return true;
}

bool BattleUILayer::TutorialRoot::PressStorageExit() {
    PopupMoney* popup = StoragePopup(Battle());
    if (popup == nullptr || popup->mainPanel == nullptr) {
        return false;
    }
    // The unit table's panel has a Btn_Exit too, which only closes the table. Searching from
    // mainPanel finds the one that closes the popup.
    auto* exit = Helper().FindChild<eng::Button>(popup->mainPanel, "Btn_Exit");
    if (!IsBright(exit)) {
        return false;
    }
    popup->ButtonCallback(exit, kEnded, PopupMoney::Exit);
    return true;
}

// ---- the hero panel ----

Resource::Mastery* BattleUILayer::TutorialRoot::FirstMasteryOfHero1() {
    // The emptiness test protects front(), which is undefined on an empty list. ButtonCallback
    // uses this mastery for the price, while the press goes through the panel's first mastery row.
    Resource::Character* hero = Data().getRCharacterDataWSlot(1);
    if (hero == nullptr || hero->masteries.empty()) {
        return nullptr;
    }
    return hero->masteries.front();
}

void BattleUILayer::TutorialRoot::ShowHeroPanel() {
    BattleUILayer* battle = Battle();
    MainCharacter* heroes = battle != nullptr ? battle->mainCharacter : nullptr;
    if (heroes == nullptr || heroes->widget == nullptr) {
        return;
    }
    eng::Widget* root = heroes->widget;
    // MoveTo starts from where the widget stands, so the start point is set first. Actions still
    // running are stopped before the slide, or an older move would pull against it.
    root->setPosition(Doc().getDataPointValue(DataTable::Position, "Tutorial_Hero_Pos"));
    root->setEnabled(true);
    root->stopAllActions();
    root->runAction(eng::MoveTo::create(
        kHeroSlideSeconds, Doc().getDataPointValue(DataTable::Position, "Tutorial_Hero_Ori_Pos")));
    // A non-null heroes pointer was read through battle, so battle needs no further test here.
    battle->mainCharacter->ChangeStateDeploy(0);
}

namespace {

using Heroes = BattleUILayer::MainCharacter;

Heroes::InvPanel* Individual(BattleUILayer* battle) {
    return battle != nullptr && battle->mainCharacter != nullptr ? battle->mainCharacter->invPanel
                                                                 : nullptr;
}

// The first row of the empty slot's reserve list, or null.
Heroes::InvPanel::EmptyPanel::CharacterList* FirstReserveRow(BattleUILayer* battle) {
    Heroes::InvPanel* view = Individual(battle);
    auto* empty =
        view != nullptr
            ? dynamic_cast<Heroes::InvPanel::EmptyPanel*>(view->panels[Heroes::InvPanel::Empty])
            : nullptr;
    // A view whose Empty entry is null or of another type gives null here, just as an empty list
    // does.
    return empty != nullptr && !empty->rows.empty() ? empty->rows.front() : nullptr;
}

// The first mastery row of the placed hero's panel, or null.
Heroes::InvPanel::PlacePanel::MasteryList* FirstMasteryRow(BattleUILayer* battle) {
    Heroes::InvPanel* view = Individual(battle);
    auto* placed =
        view != nullptr
            ? dynamic_cast<Heroes::InvPanel::PlacePanel*>(view->panels[Heroes::InvPanel::Hero])
            : nullptr;
    return placed != nullptr && !placed->masteryRows.empty() ? placed->masteryRows.front()
                                                             : nullptr;
}

}  // namespace

// This selects the tab directly instead of pressing a button, so no brightness is tested.
void BattleUILayer::TutorialRoot::SelectFirstHeroTab() {
    if (MainCharacter::InvPanel* view = Individual(Battle())) {
        view->SelectTap(0);
    }
}

bool BattleUILayer::TutorialRoot::PressPlaceHero() {
    auto* row = FirstReserveRow(Battle());
    if (row == nullptr || !IsBright(row->placeButton)) {
        return false;
    }
    // Asks "Is_Character_Place" in the common dialog.
    row->ButtonCallback(row->placeButton, kEnded,
                        MainCharacter::InvPanel::EmptyPanel::CharacterList::Place);
    return true;
}

// The row is looked up afresh, and its place button must still be bright. The answer goes straight
// to the row's handler as PlaceConfirmed, and the dialog that asked is then closed from here.
bool BattleUILayer::TutorialRoot::PressConfirmPlacement() {
    BattleUILayer* battle = Battle();
    auto* row = FirstReserveRow(battle);
    if (row == nullptr || !IsBright(row->placeButton)) {
        return false;
    }
    row->ButtonCallback(row->placeButton, kEnded,
                        MainCharacter::InvPanel::EmptyPanel::CharacterList::PlaceConfirmed);
    // FirstReserveRow returns null for a null battle, so a row found above proves that battle is
    // set.
    battle->CloseCommonPopup();
    return true;
}

// Money is not tested here; ButtonCallback has compared it with the price before calling.
bool BattleUILayer::TutorialRoot::PressMasteryUpgrade() {
    auto* row = FirstMasteryRow(Battle());
    eng::Button* button = row != nullptr ? row->upgradeButton.button : nullptr;
    if (!IsBright(button)) {
        return false;
    }
    row->ButtonCallback(button, kEnded, MainCharacter::InvPanel::PlacePanel::MasteryList::Upgrade);
    return true;
}
