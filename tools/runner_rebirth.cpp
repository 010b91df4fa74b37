// The runner's "rebirth" and "artifacts" steps, the last two of the
// returning player's session: a rebirth resets the stage, so every other
// step runs before them, and the artifact box is opened with the stones this
// rebirth gave.
//
// - "rebirth": the tap HUD's "Btn_Rebirth", the popup's rebirth button, OK in
//   the "RebirthConfirm" dialog, the result's OK. It prints the preview and
//   the stones before and after.
// - "artifacts": the tap HUD's "Btn_Artifact", the box ("Btn_ArtifactGacha"),
//   the announcement's OK, the popup's "Btn_Exit". It prints the artifact.
//
// Before its time either button shows the common dialog ("RebirthCommonPopup"
// or "ActifactCommonPopup"): the step prints "not yet", closes it and is done.
// Each popup is given kOpenFrames to open before its button is tapped.
#include <memory>
#include <string>

#include "app/document.h"
#include "battle_ui/artifact_popups.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/rebirth_popups.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "tools/runner_steps.h"
#include "ui/common_popups.h"

namespace runner {
namespace {

constexpr uint64_t kOpenFrames = 15;
// Frames a phase may wait for what it expects (60 s).
constexpr uint64_t kPhaseFrames = 1800;

int Stones() {
    return GameData::getInstance()->getRebirthStone();
}

// The layer's part of that layout, shown, or null.
eng::Widget* OnLayer(BattleUILayer* layer, const std::string& layout) {
    for (eng::Node* child : layer->getRootWidget()->getChildren()) {
        auto* widget = dynamic_cast<eng::Widget*>(child);
        if (widget != nullptr && widget->getName() == layout && widget->isShownInTree()) {
            return widget;
        }
    }
    return nullptr;
}

// A step of numbered phases: each waits for what it needs, lets a popup open
// and taps; a phase that waits too long fails the step.
class PopupStep : public Step {
public:
    explicit PopupStep(std::string name) : name_(std::move(name)) {}

    Progress Poll(StepSession& session) override {
        eng::Director& director = eng::Director::Instance();
        if (director.isInTransition()) {
            return Progress::kRunning;
        }
        BattleUILayer* layer = BattleLayer();
        if (layer == nullptr) {
            return Progress::kRunning;  // not yet back in the battle
        }
        const uint64_t frame = director.getFrameCount();
        if (phaseFrame_ == 0) {
            phaseFrame_ = frame;
        }
        if (frame > phaseFrame_ + kPhaseFrames) {
            session.Line(name_ + ": waited too long in phase " + std::to_string(phase_));
            return Progress::kFailed;
        }
        return Phase(session, layer, frame - phaseFrame_);
    }

protected:
    virtual Progress Phase(StepSession& session, BattleUILayer* layer, uint64_t frames) = 0;

    void Next() {
        ++phase_;
        phaseFrame_ = 0;
    }
    // Taps the shown button under the node; false (with a line) when there is
    // none.
    bool Tap(StepSession& session, eng::Node* node, const std::string& button) {
        eng::Widget* widget = node != nullptr ? FindShown(node, button) : nullptr;
        if (widget == nullptr) {
            session.Line(name_ + ": no " + button + " to tap");
            return false;
        }
        session.Line("player: taps " + button);
        eng::TapWidget(widget);
        return true;
    }
    // The refusal dialog when its text is the one of that key: printed,
    // closed, and the step is done.
    bool NotYet(StepSession& session, BattleUILayer* layer, const std::string& key,
                const std::string& text) {
        UIPopupCommon* dialog = layer->getCommonPopup();
        if (dialog == nullptr || dialog->content == nullptr ||
            dialog->content->getString() != text) {
            return false;
        }
        session.Line(name_ + ": not yet (" + key + "): " + text);
        eng::TapWidget(dialog->okButton);
        return true;
    }

    // Before the first tap the screen is cleared as a player would: a dialog
    // already open (the notice before the first tutorial) is answered, and
    // whatever else is open (the stage popup the world stage reopens, a
    // menu page) goes with the back key. True while something was open.
    bool ClearScreen(StepSession& session, BattleUILayer* layer, uint64_t frames) {
        UIPopupCommon* dialog = layer->getCommonPopup();
        BattleUILayer::MainMenu* menu = layer->getMainMenu();
        const bool open =
            dialog != nullptr || !layer->getRegistry().empty() || layer->GetAllPopupChecker() ||
            (menu != nullptr && (menu->getOpenPage() != nullptr || menu->isSlidOpen()));
        if (!open) {
            return false;
        }
        if (frames >= kOpenFrames) {
            if (dialog != nullptr && dialog->okButton != nullptr) {
                session.Line("player: answers the open dialog");
                eng::TapWidget(dialog->okButton);
            } else {
                session.Line("player: presses back");
                layer->ClosePopupAll();
            }
            phaseFrame_ = 0;
        }
        return true;
    }

    std::string name_;
    int phase_ = 0;
    uint64_t phaseFrame_ = 0;
};

class RebirthStep : public PopupStep {
public:
    RebirthStep() : PopupStep("rebirth") {}

protected:
    Progress Phase(StepSession& session, BattleUILayer* layer, uint64_t frames) override {
        Document* doc = Document::doc;
        auto* popup =
            dynamic_cast<BattleUILayer::PopupRebirth*>(layer->getRegistryPopup(PopupType::Rebirth));
        switch (phase_) {
            case 0:  // the HUD's button, once the screen takes input
                if (ClearScreen(session, layer, frames)) {
                    return Progress::kRunning;
                }
                if (!layer->isTouchEnabled() || frames < kOpenFrames ||
                    layer->mainTouch == nullptr) {
                    return Progress::kRunning;
                }
                stonesBefore_ = Stones();
                if (!Tap(session, layer->mainTouch->widget, "Btn_Rebirth")) {
                    return Progress::kFailed;
                }
                Next();
                return Progress::kRunning;
            case 1: {
                const int needed = GameData::getInstance()->levelData.rebirth_click_lv;
                std::string refusal = doc->getDataDialogString("RebirthCommonPopup");
                const size_t at = refusal.find("%d");
                if (at != std::string::npos) {
                    refusal.replace(at, 2, std::to_string(needed));
                }
                if (NotYet(session, layer, "RebirthCommonPopup", refusal)) {
                    return Progress::kDone;
                }
                if (popup == nullptr || frames < kOpenFrames) {
                    return Progress::kRunning;
                }
                preview_ = popup->total;
                session.Line("rebirth: preview " + preview_.getString() + " stones, holding " +
                             std::to_string(stonesBefore_));
                if (!Tap(session, popup->widget, "Btn_Rebirth")) {
                    return Progress::kFailed;
                }
                Next();
                return Progress::kRunning;
            }
            case 2: {  // the confirmation
                UIPopupCommon* dialog = layer->getCommonPopup();
                if (dialog == nullptr || frames < kOpenFrames) {
                    return Progress::kRunning;
                }
                session.Line("popup: RebirthConfirm");
                eng::TapWidget(dialog->okButton);
                session.Line("player: taps Btn_Ok");
                Next();
                return Progress::kRunning;
            }
            case 3: {  // the effect, then the result
                eng::Widget* result = OnLayer(layer, "Popup_Rebirth_Result");
                if (result == nullptr || frames < kOpenFrames) {
                    return Progress::kRunning;
                }
                const int after = Stones();
                session.Line(
                    "rebirth: stones " + std::to_string(stonesBefore_) + " -> " +
                    std::to_string(after) + " (the server added " +
                    std::to_string(after - stonesBefore_) + "), rebirth " +
                    std::to_string(GameData::getInstance()->resourceData.account->rebirth_num));
                if (!Tap(session, result, "Btn_Ok")) {
                    return Progress::kFailed;
                }
                Next();
                return Progress::kRunning;
            }
            default:
                return OnLayer(layer, "Popup_Rebirth_Result") == nullptr ? Progress::kDone
                                                                         : Progress::kRunning;
        }
    }

private:
    int stonesBefore_ = 0;
    Number preview_;
};

class ArtifactsStep : public PopupStep {
public:
    ArtifactsStep() : PopupStep("artifacts") {}

protected:
    Progress Phase(StepSession& session, BattleUILayer* layer, uint64_t frames) override {
        auto* popup = dynamic_cast<BattleUILayer::PopupActifact*>(
            layer->getRegistryPopup(PopupType::Actifact));
        GameData* data = GameData::getInstance();
        switch (phase_) {
            case 0:
                if (ClearScreen(session, layer, frames)) {
                    return Progress::kRunning;
                }
                if (!layer->isTouchEnabled() || frames < kOpenFrames ||
                    layer->mainTouch == nullptr) {
                    return Progress::kRunning;
                }
                if (!Tap(session, layer->mainTouch->widget, "Btn_Artifact")) {
                    return Progress::kFailed;
                }
                Next();
                return Progress::kRunning;
            case 1:
                if (NotYet(session, layer, "ActifactCommonPopup",
                           Document::doc->getDataDialogString("ActifactCommonPopup"))) {
                    return Progress::kDone;
                }
                if (popup == nullptr || frames < kOpenFrames) {
                    return Progress::kRunning;
                }
                session.Line("artifacts: " + std::to_string(data->getStatueOwnNum()) +
                             " owned, box price " + std::to_string(data->CalStatueBoxPrice()) +
                             ", stones " + std::to_string(Stones()));
                if (popup->gachaButton == nullptr || !popup->gachaButton->isBright()) {
                    session.Line("artifacts: the box is dark");
                    return Progress::kFailed;
                }
                if (!Tap(session, popup->widget, "Btn_ArtifactGacha")) {
                    return Progress::kFailed;
                }
                Next();
                return Progress::kRunning;
            case 2: {  // the box's effect, the server, the announcement
                eng::Widget* event =
                    layer->eventGetStatue != nullptr ? layer->eventGetStatue->widget : nullptr;
                if (event == nullptr || frames < kOpenFrames) {
                    return Progress::kRunning;
                }
                const Resource::Statue* statue = data->getRStatueData(data->randomStatue);
                session.Line("artifacts: got " +
                             (statue != nullptr && statue->share != nullptr ? statue->share->name
                                                                            : std::string("?")) +
                             ", " + std::to_string(data->getStatueOwnNum()) + " owned, stones " +
                             std::to_string(Stones()));
                if (!Tap(session, event, "Btn_Confirm")) {
                    return Progress::kFailed;
                }
                Next();
                return Progress::kRunning;
            }
            case 3:
                if (layer->GetPopupChecker(PopupCheckerSlot::EventGetStatue) || popup == nullptr ||
                    frames < kOpenFrames) {
                    return popup == nullptr ? Progress::kDone : Progress::kRunning;
                }
                if (!Tap(session, popup->widget, "Btn_Exit")) {
                    return Progress::kFailed;
                }
                Next();
                return Progress::kRunning;
            default:
                return popup == nullptr ? Progress::kDone : Progress::kRunning;
        }
    }
};

}  // namespace

std::unique_ptr<Step> MakeRebirthStep() {
    return std::make_unique<RebirthStep>();
}

std::unique_ptr<Step> MakeArtifactsStep() {
    return std::make_unique<ArtifactsStep>();
}

}  // namespace runner
