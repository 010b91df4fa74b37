// The runner's "heroes" step: the returning player, in the battle, works the
// hero panel as a person would. On slot 1's tab it removes the hero there, if
// any ("Btn_Displace", then OK on the dialog), places reserve hero 3 into the
// emptied slot from the empty slot's list ("Btn_Hero_Placement", then OK),
// and raises the placed hero's first mastery by one level ("Btn_Train_Upgrade")
// as soon as the gold allows, tapping the monster meanwhile. It prints a line
// for each; a button that is missing or stays dim, a dialog that does not
// open, or a tap that changes nothing fails the step. A popup the battle
// opened by itself is answered first, a closing one waited for and an open
// menu shut (by its page's exit, or its slide button), since each takes the
// taps meant for the panel. At the end it waits for the
// server's answers.
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/main_menu.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "tools/runner_steps.h"
#include "ui/common_popups.h"

namespace runner {
namespace {

using MainCharacter = BattleUILayer::MainCharacter;
using InvPanel = MainCharacter::InvPanel;
using MainMenu = BattleUILayer::MainMenu;
using MenuRoot = BattleUILayer::MenuRoot;

// The slot the step works on (index 0 on the panel) and the hero it places.
constexpr int kSlot = 1;
constexpr int kReserveHero = 3;
// Frames a dialog is given to open before its OK is tapped, and to close
// (its blocker takes every touch until then) while the panel follows.
constexpr uint64_t kOpenFrames = 15;
constexpr uint64_t kFollowFrames = 15;
// How long the upgrade may stay dim, or another popup cover the screen,
// before the step gives up: 60 game s.
constexpr uint64_t kBrightWaitFrames = 1800;
// The finger of the taps on the monster.
constexpr int kMonsterFinger = 7;

GameData& Data() {
    return *GameData::getInstance();
}

std::string Name(const Resource::Character* hero) {
    return hero != nullptr && hero->share != nullptr ? hero->share->name : "?";
}

class HeroesStep : public Step {
public:
    Progress Poll(StepSession& session) override;
    bool Idle() const override { return phase_ == Phase::kSettle; }

private:
    enum class Phase {
        kStart,
        kDisplaceOk,
        kDisplaced,
        kPlace,
        kPlaceOk,
        kPlaced,
        kUpgrade,
        kSettle,
    };

    uint64_t Frames() const { return clock_.Frames(); }
    void Next(Phase phase) {
        phase_ = phase;
        clock_.Mark();
    }
    Progress Fail(StepSession& session, const std::string& why) {
        session.Line("heroes: " + why);
        return Progress::kFailed;
    }
    bool Tap(StepSession& session, eng::Widget* widget, const std::string& name) {
        if (widget == nullptr || !widget->isShownInTree()) {
            return false;
        }
        session.Line("player: taps " + name);
        return eng::TapWidget(widget);
    }
    // OK on the common dialog once it has opened; false (after a line) when
    // there is none.
    Progress TapOk(StepSession& session, BattleUILayer* layer, Phase next);
    // True while a popup covers the screen: one the battle opened by itself
    // is confirmed once it has opened, any other (a closing dialog, a
    // banner) waited for.
    bool CoveredByPopup(StepSession& session);
    Progress Start(StepSession& session, MainCharacter* panel);
    Progress Place(StepSession& session, MainCharacter* panel);
    Progress Upgrade(StepSession& session, MainCharacter* panel);

    Phase phase_ = Phase::kStart;
    PhaseClock clock_;
    bool started_ = false;
    Resource::Character* removed_ = nullptr;
    Resource::Mastery* mastery_ = nullptr;
    int levelBefore_ = 0;
    eng::Vec2 monsterPoint_;
    uint64_t tapFrame_ = 0;
    const eng::Widget* popup_ = nullptr;
    const eng::Widget* confirmed_ = nullptr;
    uint64_t popupFrame_ = 0;
};

bool HeroesStep::CoveredByPopup(StepSession& session) {
    std::vector<eng::Widget*> popups;
    FindPopups(eng::Director::Instance().getRunningScene(), &popups);
    if (popups.empty()) {
        popup_ = nullptr;
        confirmed_ = nullptr;
        return false;
    }
    eng::Widget* popup = popups.back();
    const uint64_t frame = eng::Director::Instance().getFrameCount();
    if (popup != popup_) {
        popup_ = popup;
        popupFrame_ = frame;
    }
    const char* button = BattlePopupButton(popup->getName());
    if (button == nullptr || popup == confirmed_) {
        return true;
    }
    eng::Widget* shown = FindShown(popup, button);
    if (frame < popupFrame_ + kOpenFrames || shown == nullptr) {
        return true;  // still opening
    }
    session.Line("popup: " + popup->getName());
    session.Line(std::string("player: confirms with ") + button);
    eng::TapWidget(shown);
    confirmed_ = popup;
    return true;
}

Step::Progress HeroesStep::Poll(StepSession& session) {
    Document* doc = Document::doc;
    if (doc == nullptr || eng::Director::Instance().isInTransition()) {
        return Progress::kRunning;
    }
    BattleUILayer* layer = BattleLayer();
    MainCharacter* panel = layer != nullptr ? layer->mainCharacter : nullptr;
    if (panel == nullptr || panel->invPanel == nullptr) {
        if (!started_) {
            return Progress::kRunning;
        }
        return Fail(session, "the battle's hero panel is gone");
    }
    if (!started_) {
        started_ = true;
        monsterPoint_ = doc->getDataPointValue(DataTable::Position, "Battle_Monster");
        Next(Phase::kStart);
    }
    const bool acting =
        phase_ == Phase::kStart || phase_ == Phase::kPlace || phase_ == Phase::kUpgrade;
    MainMenu* menu = layer->getMainMenu();
    if (acting && menu != nullptr && menu->isSlidOpen()) {
        if (Frames() >= kOpenFrames) {
            MenuRoot* page = menu->getOpenPage();
            eng::Widget* exit = page != nullptr ? FindShown(page->widget, "Btn_Exit") : nullptr;
            const char* name = exit != nullptr ? "Btn_Exit" : "CheckBox_Slide_Menu";
            if (!Tap(session, exit != nullptr ? exit : FindShown(layer->getRootWidget(), name),
                     name)) {
                return Fail(session, "the open menu has no Btn_Exit or CheckBox_Slide_Menu");
            }
            Next(phase_);
        }
        return Progress::kRunning;
    }
    if (acting && CoveredByPopup(session)) {
        if (eng::Director::Instance().getFrameCount() - popupFrame_ >= kBrightWaitFrames) {
            return Fail(session, "the popup " + popup_->getName() + " stayed open for 60 s");
        }
        Next(phase_);  // the panel gets its frames once the screen is clear
        return Progress::kRunning;
    }
    switch (phase_) {
        case Phase::kStart:
            return Start(session, panel);
        case Phase::kDisplaceOk:
            return TapOk(session, layer, Phase::kDisplaced);
        case Phase::kDisplaced:
            if (Frames() < kFollowFrames) {
                return Progress::kRunning;
            }
            if (Data().getRCharacterDataWSlot(kSlot) != nullptr) {
                return Fail(session,
                            "slot 1 still holds " + Name(Data().getRCharacterDataWSlot(kSlot)));
            }
            session.Line("heroes: slot 1 emptied, " + Name(removed_) + " back in reserve");
            Next(Phase::kPlace);
            return Progress::kRunning;
        case Phase::kPlace:
            return Place(session, panel);
        case Phase::kPlaceOk:
            return TapOk(session, layer, Phase::kPlaced);
        case Phase::kPlaced: {
            if (Frames() < kFollowFrames) {
                return Progress::kRunning;
            }
            const Resource::Character* placed = Data().getRCharacterDataWSlot(kSlot);
            if (placed == nullptr || placed->share_character_index != kReserveHero) {
                return Fail(session, "slot 1 holds " + Name(placed) + " after the placement");
            }
            session.Line("heroes: " + Name(placed) + " (hero " + std::to_string(kReserveHero) +
                         ") placed in slot 1");
            Next(Phase::kUpgrade);
            return Progress::kRunning;
        }
        case Phase::kUpgrade:
            return Upgrade(session, panel);
        case Phase::kSettle: {
            if (RequestsOutstanding()) {
                return Progress::kRunning;
            }
            session.Line("heroes: the server has the placements and the mastery level");
            return Progress::kDone;
        }
    }
    return Progress::kRunning;
}

Step::Progress HeroesStep::Start(StepSession& session, MainCharacter* panel) {
    if (!panel->isEnabled()) {
        return Fail(session, "the hero panel is switched off");
    }
    InvPanel* view = panel->invPanel;
    if (panel->state != MainCharacter::Individual) {
        if (!Tap(session, FindShown(panel->widget, "CheckBox_Individual_View"),
                 "CheckBox_Individual_View")) {
            return Fail(session, "no CheckBox_Individual_View on the hero panel");
        }
        return Progress::kRunning;
    }
    if (view->slotIndex != kSlot - 1) {
        const std::string tab = "CheckBox_Hero_Slot_" + std::to_string(kSlot);
        if (!Tap(session, FindShown(view->widget, tab), tab)) {
            return Fail(session, "no " + tab + " on the hero panel");
        }
        return Progress::kRunning;
    }
    removed_ = Data().getRCharacterDataWSlot(kSlot);
    if (removed_ == nullptr) {
        session.Line("heroes: slot 1 is empty");
        Next(Phase::kPlace);
        return Progress::kRunning;
    }
    if (Frames() < kFollowFrames) {
        return Progress::kRunning;  // the placed panel follows the tab
    }
    session.Line("heroes: slot 1 holds " + Name(removed_));
    InvPanel::Panel* placed = view->panels[InvPanel::Hero];
    if (!Tap(session, placed != nullptr ? FindShown(placed->widget, "Btn_Displace") : nullptr,
             "Btn_Displace")) {
        return Fail(session, "no Btn_Displace on slot 1's panel");
    }
    Next(Phase::kDisplaceOk);
    return Progress::kRunning;
}

Step::Progress HeroesStep::TapOk(StepSession& session, BattleUILayer* layer, Phase next) {
    UIPopupCommon* dialog = layer != nullptr ? layer->getCommonPopup() : nullptr;
    if (dialog == nullptr) {
        return Fail(session, "the confirm dialog did not open");
    }
    if (Frames() < kOpenFrames) {
        return Progress::kRunning;
    }
    const std::string text = dialog->content != nullptr ? dialog->content->getString() : "";
    session.Line("heroes: the dialog asks \"" + text + "\"");
    if (!Tap(session, dialog->okButton, "Btn_Ok")) {
        return Fail(session, "the confirm dialog has no OK button");
    }
    Next(next);
    return Progress::kRunning;
}

Step::Progress HeroesStep::Place(StepSession& session, MainCharacter* panel) {
    InvPanel* view = panel->invPanel;
    if (Frames() < kFollowFrames) {
        return Progress::kRunning;
    }
    if (view->panelState != InvPanel::Empty) {
        return Fail(session, "slot 1's tab does not show the empty slot's list");
    }
    auto* empty = static_cast<InvPanel::EmptyPanel*>(view->panels[InvPanel::Empty]);
    for (InvPanel::EmptyPanel::CharacterList* row : empty->rows) {
        if (row->hero == nullptr || row->hero->share_character_index != kReserveHero) {
            continue;
        }
        // A row below the list's window is scrolled into view first.
        const float listBottom = empty->list->convertToWorldSpace(eng::Vec2(0, 0)).y;
        const float rowBottom = row->widget->convertToWorldSpace(eng::Vec2(0, 0)).y;
        if (rowBottom < listBottom) {
            session.Line("player: scrolls the reserve list");
            eng::DragList(empty->widget, "ListView", listBottom - rowBottom + 10.0f);
            return Progress::kRunning;
        }
        session.Line("heroes: " + Name(row->hero) + " is in the reserve list");
        if (!Tap(session, row->placeButton, "Btn_Hero_Placement")) {
            return Fail(session, "the reserve row of hero 3 has no Btn_Hero_Placement shown");
        }
        Next(Phase::kPlaceOk);
        return Progress::kRunning;
    }
    return Fail(session, "hero 3 is not in the reserve list");
}

Step::Progress HeroesStep::Upgrade(StepSession& session, MainCharacter* panel) {
    InvPanel* view = panel->invPanel;
    auto* placed = static_cast<InvPanel::PlacePanel*>(view->panels[InvPanel::Hero]);
    if (view->panelState != InvPanel::Hero || placed->masteryRows.empty()) {
        return Fail(session, "slot 1's tab shows no mastery rows");
    }
    InvPanel::PlacePanel::MasteryList* row = placed->masteryRows.front();
    eng::Button* button = row->upgradeButton.button;
    if (mastery_ == nullptr) {
        mastery_ = row->mastery;
        if (mastery_ == nullptr || mastery_->share == nullptr) {
            return Fail(session, "the first mastery row shows no mastery");
        }
        levelBefore_ = mastery_->lv;
        session.Line("heroes: first mastery " + mastery_->share->name + " at level " +
                     std::to_string(levelBefore_));
    }
    if (!Bright(button)) {
        if (Frames() >= kBrightWaitFrames) {
            return Fail(session, "Btn_Train_Upgrade stayed dim for 60 s");
        }
        if (tapFrame_++ % kTapFrames == 0) {
            eng::InputDispatcher::Instance().tap(monsterPoint_, kMonsterFinger);
        }
        return Progress::kRunning;
    }
    if (!Tap(session, button, "Btn_Train_Upgrade")) {
        return Fail(session, "no Btn_Train_Upgrade shown");
    }
    if (mastery_->lv != levelBefore_ + 1) {
        return Fail(session, "the upgrade left " + mastery_->share->name + " at level " +
                                 std::to_string(mastery_->lv));
    }
    session.Line("heroes: mastery " + mastery_->share->name + " level " +
                 std::to_string(mastery_->lv));
    Next(Phase::kSettle);
    return Progress::kRunning;
}

}  // namespace

std::unique_ptr<Step> MakeHeroesStep() {
    return std::make_unique<HeroesStep>();
}

}  // namespace runner
