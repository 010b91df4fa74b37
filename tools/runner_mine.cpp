// The runner's "mine" step, played as a person would through the bottom menu:
// the menu slid open, the mine tab (its read of the mines), mine 1's crew
// button, reserve hero 4 picked in the crew popup and confirmed; then the
// row must show the crew's DPS and a digging animation ("Idle1" to
// "Idle3"), and the page is closed by its exit. It prints the crew, the
// DPS, the animation and what mine 1 pays, and ends once the placement has
// left for the server.
#include <memory>
#include <string>

#include "app/document.h"
#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_mine.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "tools/runner_steps.h"

namespace runner {
namespace {

using MenuMine = BattleUILayer::MenuMine;
using Menu = BattleUILayer::MainMenu;

// The mine crewed and the reserve hero put in it.
constexpr int kMine = 1;
constexpr int kHero = 4;
// Frames a slide (0.1 s), a page switch or a popup's opening and closing
// (0.3 s) is given.
constexpr uint64_t kSlideFrames = 6;
constexpr uint64_t kPageFrames = 15;
// Frames a banner is given to pass, and the exit taps tried.
constexpr uint64_t kBannerFrames = 60;
constexpr int kExitTries = 5;
// Frames the row is given to show its crew digging.
constexpr uint64_t kDigFrames = 90;

class MineStep : public Step {
public:
    Progress Poll(StepSession& session) override;
    bool Idle() const override { return waiting_; }

private:
    enum class Phase { kSlide, kMineTab, kMineOpen, kPopup, kPicked, kPlaced, kClosed };

    static BattleUILayer* Layer() {
        Document* doc = Document::doc;
        BattleScene* battle = doc != nullptr ? doc->getBattleScene() : nullptr;
        BattleUILayer* layer = battle != nullptr ? battle->uiLayer : nullptr;
        return layer != nullptr && layer->getMainMenu() != nullptr ? layer : nullptr;
    }
    bool Waited(uint64_t frames) const {
        return eng::Director::Instance().getFrameCount() >= phaseFrame_ + frames;
    }
    void Mark() { phaseFrame_ = eng::Director::Instance().getFrameCount(); }
    static bool TapNamed(StepSession& session, eng::Node* root, const std::string& name) {
        eng::Widget* widget = FindShown(root, name);
        if (widget == nullptr) {
            session.Line("mine: no " + name + " shown");
            return false;
        }
        session.Line("player: taps " + name);
        eng::TapWidget(widget);
        return true;
    }
    static std::string Pays(const Resource::Mine& mine) {
        return mine.share != nullptr && mine.share->type == MenuMine::MineList::kGemMine ? "gems"
                                                                                         : "coins";
    }

    Phase phase_ = Phase::kSlide;
    uint64_t phaseFrame_ = 0;
    bool waiting_ = false;
    int exitTaps_ = 0;
};

Step::Progress MineStep::Poll(StepSession& session) {
    if (eng::Director::Instance().isInTransition()) {
        return Progress::kRunning;
    }
    BattleUILayer* layer = Layer();
    if (layer == nullptr) {
        if (phase_ == Phase::kSlide) {
            return Progress::kRunning;
        }
        session.Line("mine: the battle is gone");
        return Progress::kFailed;
    }
    waiting_ = layer->getPendingAction() != BattleUILayer::kNoPendingAction;
    Menu* menu = layer->getMainMenu();
    auto* page = dynamic_cast<MenuMine*>(menu->getOpenPage());
    MenuMine::MineList* row = page != nullptr ? page->FindRow(kMine) : nullptr;
    GameData& data = *GameData::getInstance();
    switch (phase_) {
        case Phase::kSlide:
            if (!menu->isSlidOpen() &&
                !TapNamed(session, layer->getRootWidget(), "CheckBox_Slide_Menu")) {
                return Progress::kFailed;
            }
            phase_ = Phase::kMineTab;
            Mark();
            return Progress::kRunning;
        case Phase::kMineTab:
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            if (!TapNamed(session, layer->getRootWidget(), "CheckBox_Mine")) {
                return Progress::kFailed;
            }
            phase_ = Phase::kMineOpen;
            Mark();
            return Progress::kRunning;
        case Phase::kMineOpen: {
            if (waiting_ || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            if (page == nullptr || page->widget == nullptr) {
                session.Line("mine: the mine tab opened no mine page");
                return Progress::kFailed;
            }
            const Resource::Mine* mine = data.getRMineData(kMine);
            if (row == nullptr || mine == nullptr || !mine->isOpen) {
                session.Line("mine: mine 1 is not open on the page");
                return Progress::kFailed;
            }
            session.Line("mine: page open with " + std::to_string(page->rows.size()) +
                         " mines; mine 1 \"" + row->getName() + "\" at level " +
                         std::to_string(mine->lv) + ", " + std::to_string(mine->crew.size()) +
                         " in its crew, pays " + Pays(*mine));
            if (!TapNamed(session, row->widget, "Btn_Placement")) {
                return Progress::kFailed;
            }
            phase_ = Phase::kPopup;
            Mark();
            return Progress::kRunning;
        }
        case Phase::kPopup: {
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            BattleUILayer::PopupMinePlace* popup = layer->popupMinePlace;
            if (popup == nullptr || popup->heroSelect == nullptr) {
                session.Line("mine: the crew button opened no crew popup");
                return Progress::kFailed;
            }
            eng::Widget* pick = nullptr;
            for (CommonHeroSelect::HeroButton* button : popup->heroSelect->heroButtons) {
                if (button->hero != nullptr && button->hero->share_character_index == kHero) {
                    pick = button->widget;
                }
            }
            if (pick == nullptr) {
                session.Line("mine: reserve hero 4 is not listed in the crew popup");
                return Progress::kFailed;
            }
            session.Line("player: picks reserve hero 4");
            eng::TapWidget(pick);
            phase_ = Phase::kPicked;
            Mark();
            return Progress::kRunning;
        }
        case Phase::kPicked: {
            if (!Waited(1)) {
                return Progress::kRunning;
            }
            BattleUILayer::PopupMinePlace* popup = layer->popupMinePlace;
            if (popup == nullptr || popup->heroSelect == nullptr ||
                popup->heroSelect->PlaceOf(data.resourceData.characters.count(kHero) != 0
                                               ? data.resourceData.characters.at(kHero).get()
                                               : nullptr) == 0) {
                session.Line("mine: hero 4 took no seat");
                return Progress::kFailed;
            }
            if (!TapNamed(session, popup->widget, "Btn_GotoStage")) {
                return Progress::kFailed;
            }
            phase_ = Phase::kPlaced;
            Mark();
            return Progress::kRunning;
        }
        case Phase::kPlaced: {
            if (!Waited(kPageFrames) || layer->popupMinePlace != nullptr) {
                return Progress::kRunning;
            }
            const Resource::Mine* mine = data.getRMineData(kMine);
            if (row == nullptr || mine == nullptr) {
                session.Line("mine: mine 1's row is gone");
                return Progress::kFailed;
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
                return Progress::kRunning;
            }
            const std::string dps =
                row->damageText != nullptr ? row->damageText->getString() : std::string();
            session.Line("mine: mine 1 crew [" + crew + "], DPS " + dps + ", " + movement +
                         ", level " + std::to_string(mine->lv) + ", pays " + Pays(*mine));
            if (mine->crew.empty() || !(mine->dps > 0) || !digging) {
                session.Line("mine: mine 1 does not dig with its crew");
                return Progress::kFailed;
            }
            if (!TapNamed(session, page->widget, "Btn_Exit")) {
                return Progress::kFailed;
            }
            phase_ = Phase::kClosed;
            Mark();
            return Progress::kRunning;
        }
        case Phase::kClosed: {
            const Network* net = Network::getInstance();
            waiting_ = !net->getQueue().empty() || !net->isReady();
            if (!Waited(kSlideFrames) || waiting_) {
                return Progress::kRunning;
            }
            if (menu->isSlidOpen()) {
                // A banner sliding over the page's top edge takes the tap;
                // the player taps the exit again once it has passed.
                if (!Waited(kSlideFrames + kBannerFrames)) {
                    return Progress::kRunning;
                }
                if (++exitTaps_ > kExitTries || page == nullptr) {
                    session.Line("mine: the exit left the menu open");
                    return Progress::kFailed;
                }
                if (!TapNamed(session, page->widget, "Btn_Exit")) {
                    return Progress::kFailed;
                }
                Mark();
                return Progress::kRunning;
            }
            session.Line("mine: page closed, the placement sent");
            return Progress::kDone;
        }
    }
    return Progress::kRunning;
}

}  // namespace

std::unique_ptr<Step> MakeMineStep() {
    return std::make_unique<MineStep>();
}

}  // namespace runner
