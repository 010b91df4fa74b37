// The runner's "mine" step, played as a person would through the bottom menu:
// the menu slid open, the mine tab (its read of the mines), mine 1's crew
// button, reserve hero 4 picked in the crew popup and confirmed; then the
// row must show the crew's DPS and a digging animation ("Idle1" to
// "Idle3"), and the page is closed by its exit. It prints the crew, the
// DPS, the animation and what mine 1 pays, and ends once the placement has
// left for the server.
#include <memory>
#include <string>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_mine.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "tools/runner_walk.h"

namespace runner {
namespace {

using MenuMine = BattleUILayer::MenuMine;
using Menu = BattleUILayer::MainMenu;

// The mine crewed and the reserve hero put in it.
constexpr int kMine = 1;
constexpr int kHero = 4;
// Frames a banner is given to pass, and the exit taps tried.
constexpr uint64_t kBannerFrames = 60;
constexpr int kExitTries = 5;
// Frames the row is given to show its crew digging.
constexpr uint64_t kDigFrames = 90;

class MineStep : public MenuPageStep {
public:
    MineStep() : MenuPageStep("mine", "CheckBox_Mine") {}

private:
    enum class Phase { kMineOpen, kPopup, kPicked, kPlaced, kClosed };

    Use UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) override;
    // Every poll waits out the layer's server answer.
    void Watch(const BattleUILayer* layer) override { waiting_ = AnswerPending(layer); }
    static std::string Pays(const Resource::Mine& mine) {
        return mine.share != nullptr && mine.share->type == MenuMine::MineList::kGemMine ? "gems"
                                                                                         : "coins";
    }

    Phase phase_ = Phase::kMineOpen;
    int exitTaps_ = 0;
};

MenuPageStep::Use MineStep::UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) {
    auto* page = dynamic_cast<MenuMine*>(menu->getOpenPage());
    MenuMine::MineList* row = page != nullptr ? page->FindRow(kMine) : nullptr;
    GameData& data = *GameData::getInstance();
    switch (phase_) {
        case Phase::kMineOpen: {
            if (page == nullptr || page->widget == nullptr) {
                session.Line("mine: the mine tab opened no mine page");
                return Use::kFailed;
            }
            const Resource::Mine* mine = data.getRMineData(kMine);
            if (row == nullptr || mine == nullptr || !mine->isOpen) {
                session.Line("mine: mine 1 is not open on the page");
                return Use::kFailed;
            }
            session.Line("mine: page open with " + std::to_string(page->rows.size()) +
                         " mines; mine 1 \"" + row->getName() + "\" at level " +
                         std::to_string(mine->lv) + ", " + std::to_string(mine->crew.size()) +
                         " in its crew, pays " + Pays(*mine));
            if (!TapNamed(session, row->widget, "Btn_Placement")) {
                return Use::kFailed;
            }
            phase_ = Phase::kPopup;
            Mark();
            return Use::kRunning;
        }
        case Phase::kPopup: {
            if (!Waited(kPageFrames)) {
                return Use::kRunning;
            }
            BattleUILayer::PopupMinePlace* popup = layer->popupMinePlace;
            if (popup == nullptr || popup->heroSelect == nullptr) {
                session.Line("mine: the crew button opened no crew popup");
                return Use::kFailed;
            }
            eng::Widget* pick = nullptr;
            for (CommonHeroSelect::HeroButton* button : popup->heroSelect->heroButtons) {
                if (button->hero != nullptr && button->hero->share_character_index == kHero) {
                    pick = button->widget;
                }
            }
            if (pick == nullptr) {
                session.Line("mine: reserve hero 4 is not listed in the crew popup");
                return Use::kFailed;
            }
            session.Line("player: picks reserve hero 4");
            eng::TapWidget(pick);
            phase_ = Phase::kPicked;
            Mark();
            return Use::kRunning;
        }
        case Phase::kPicked: {
            if (!Waited(1)) {
                return Use::kRunning;
            }
            BattleUILayer::PopupMinePlace* popup = layer->popupMinePlace;
            if (popup == nullptr || popup->heroSelect == nullptr ||
                popup->heroSelect->PlaceOf(data.resourceData.characters.count(kHero) != 0
                                               ? data.resourceData.characters.at(kHero).get()
                                               : nullptr) == 0) {
                session.Line("mine: hero 4 took no seat");
                return Use::kFailed;
            }
            if (!TapNamed(session, popup->widget, "Btn_GotoStage")) {
                return Use::kFailed;
            }
            phase_ = Phase::kPlaced;
            Mark();
            return Use::kRunning;
        }
        case Phase::kPlaced: {
            if (!Waited(kPageFrames) || layer->popupMinePlace != nullptr) {
                return Use::kRunning;
            }
            const Resource::Mine* mine = data.getRMineData(kMine);
            if (row == nullptr || mine == nullptr) {
                session.Line("mine: mine 1's row is gone");
                return Use::kFailed;
            }
            std::string crew;
            for (const auto& [seat, hero] : mine->crew) {
                crew += (crew.empty() ? "" : ", ") + std::string("seat ") + std::to_string(seat) +
                        " hero " +
                        std::to_string(hero != nullptr ? hero->share_character_index : 0);
            }
            const std::string movement =
                row->armature != nullptr ? row->armature->getCurrentMovementName() : "";
            const bool digging = movement.rfind("Idle", 0) == 0 && movement != "Idle_None";
            // A strong crew clears a small rock within frames: the row shows
            // "Get" and the new rock's "Start1" in between its idles.
            if (!digging && !mine->crew.empty() && !Waited(kPageFrames + kDigFrames)) {
                return Use::kRunning;
            }
            const std::string dps =
                row->damageText != nullptr ? row->damageText->getString() : std::string();
            session.Line("mine: mine 1 crew [" + crew + "], DPS " + dps + ", " + movement +
                         ", level " + std::to_string(mine->lv) + ", pays " + Pays(*mine));
            if (mine->crew.empty() || !(mine->dps > 0) || !digging) {
                session.Line("mine: mine 1 does not dig with its crew");
                return Use::kFailed;
            }
            if (!TapNamed(session, page->widget, "Btn_Exit")) {
                return Use::kFailed;
            }
            phase_ = Phase::kClosed;
            Mark();
            return Use::kRunning;
        }
        case Phase::kClosed: {
            waiting_ = RequestsOutstanding();
            if (!Waited(kSlideFrames) || waiting_) {
                return Use::kRunning;
            }
            if (menu->isSlidOpen()) {
                // A banner sliding over the page's top edge takes the tap;
                // the player taps the exit again once it has passed.
                if (!Waited(kSlideFrames + kBannerFrames)) {
                    return Use::kRunning;
                }
                if (++exitTaps_ > kExitTries || page == nullptr) {
                    session.Line("mine: the exit left the menu open");
                    return Use::kFailed;
                }
                if (!TapNamed(session, page->widget, "Btn_Exit")) {
                    return Use::kFailed;
                }
                Mark();
                return Use::kRunning;
            }
            session.Line("mine: page closed, the placement sent");
            return Use::kDone;
        }
    }
    return Use::kRunning;
}

}  // namespace

std::unique_ptr<Step> MakeMineStep() {
    return std::make_unique<MineStep>();
}

}  // namespace runner
