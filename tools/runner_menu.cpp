// The runner's "menu" step: the returning player, in the battle, slides the
// bottom menu open and shut with its slide button, then presses the back key,
// which opens the exit dialog, and taps its Cancel. It prints where the menu
// went, the exit dialog's text and that the battle goes on.
#include <memory>
#include <string>

#include "app/document.h"
#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "engine/director.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "tools/runner_steps.h"
#include "ui/common_popups.h"

namespace runner {
namespace {

constexpr const char* kSlideButton = "CheckBox_Slide_Menu";

// Drops the fraction toward zero, so an x of 12.9 prints "12". A null panel gives "?" instead of a
// crash in the middle of a report line.
std::string X(const eng::Widget* panel) {
    return panel != nullptr ? std::to_string(static_cast<int>(panel->getPosition().x)) : "?";
}

// Poll is called over and over and does at most one phase per call. Each phase first checks what
// the last input led to, then gives the next input and moves on, so a failure line names the input
// that had no effect.
class MenuStep : public Step {
public:
    Progress Poll(StepSession& session) override;

private:
    // After kOpen, a phase is named for the state it expects to find: kOpened checks the open menu
    // and then taps it shut, and kShut checks that and then presses the back key.
    enum class Phase { kOpen, kOpened, kShut, kExitDialog, kCancelled };

    // Waits the frames, then moves to the phase.
    bool Waited(uint64_t frames) const { return clock_.Waited(frames); }
    // The mark has to go with the phase change: the next phase's Waited counts from here, so the
    // menu or dialog gets its full time to react.
    void Next(Phase phase) {
        phase_ = phase;
        clock_.Mark();
    }
    bool TapSlide(StepSession& session, BattleUILayer* layer);

    Phase phase_ = Phase::kOpen;
    PhaseClock clock_;
};

// Looks the button up again for each tap and only among shown widgets. On false nothing was tapped
// and the reason is already printed, so the caller only has to return kFailed.
bool MenuStep::TapSlide(StepSession& session, BattleUILayer* layer) {
    eng::Widget* slide = FindShown(layer->getRootWidget(), kSlideButton);
    if (slide == nullptr) {
        session.Line(std::string("menu: no ") + kSlideButton + " on the battle screen");
        return false;
    }
    session.Line(std::string("player: taps ") + kSlideButton);
    eng::TapWidget(slide);
    return true;
}

Step::Progress MenuStep::Poll(StepSession& session) {
    // Neither the phase nor the clock is touched here, so the step resumes where it was once the
    // scene stands.
    if (Document::doc == nullptr || eng::Director::Instance().isInTransition()) {
        return Progress::kRunning;
    }
    BattleUILayer* layer = MenuLayer();
    if (layer == nullptr) {
        // Before the first tap the battle may still be on its way, so a missing layer means wait.
        // In a later phase it was there already, and its loss ends the step.
        if (phase_ == Phase::kOpen) {
            return Progress::kRunning;
        }
        session.Line("menu: the battle is gone");
        return Progress::kFailed;
    }
    BattleUILayer::MainMenu* menu = layer->getMainMenu();
    switch (phase_) {
        case Phase::kOpen:
            if (!TapSlide(session, layer)) {
                return Progress::kFailed;
            }
            Next(Phase::kOpened);
            return Progress::kRunning;
        case Phase::kOpened:
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            if (!menu->isSlidOpen()) {
                session.Line("menu: the slide button did not open the menu");
                return Progress::kFailed;
            }
            session.Line("menu: slid open to x " + X(menu->slidePanel) + ", the HUD off");
            // One button toggles the menu, so this second tap may come only after the open state
            // was checked.
            if (!TapSlide(session, layer)) {
                return Progress::kFailed;
            }
            Next(Phase::kShut);
            return Progress::kRunning;
        case Phase::kShut:
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            if (menu->isSlidOpen()) {
                session.Line("menu: the slide button did not shut the menu");
                return Progress::kFailed;
            }
            session.Line("menu: slid shut to x " + X(menu->slidePanel) + ", the HUD on");
            session.Line("player: presses the back key");
            eng::PressBackKey();
            Next(Phase::kExitDialog);
            return Progress::kRunning;
        case Phase::kExitDialog: {
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            UIPopupCommon* exit = layer->getExitPopup();
            if (exit == nullptr || exit->content == nullptr) {
                session.Line("menu: the back key opened no exit dialog");
                return Progress::kFailed;
            }
            session.Line("menu: exit dialog \"" + exit->content->getString() + "\"");
            // The search starts at the dialog's own widget, so a Btn_Cancel elsewhere on the
            // screen is not taken for this one.
            eng::Widget* cancel = FindShown(exit->widget, "Btn_Cancel");
            if (cancel == nullptr) {
                session.Line("menu: the exit dialog has no Btn_Cancel");
                return Progress::kFailed;
            }
            session.Line("player: taps Btn_Cancel");
            eng::TapWidget(cancel);
            Next(Phase::kCancelled);
            return Progress::kRunning;
        }
        case Phase::kCancelled:
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            // The dialog being gone is not enough: its checker slot must be clear and no exit
            // requested, or Cancel acted as a confirm or left the dialog half open.
            if (layer->getExitPopup() != nullptr ||
                layer->GetPopupChecker(PopupCheckerSlot::GameExit) ||
                Network::getInstance()->isExitRequested()) {
                session.Line("menu: Cancel did not keep the player in the game");
                return Progress::kFailed;
            }
            session.Line("menu: the exit dialog closed, the battle goes on");
            return Progress::kDone;
    }
    return Progress::kRunning;
}

}  // namespace

std::unique_ptr<Step> MakeMenuStep() {
    return std::make_unique<MenuStep>();
}

}  // namespace runner
