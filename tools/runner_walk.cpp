// What the play steps share: the battle's layer, named taps, the server
// waits, the account's figures, the phase clock and the bottom menu's walk.
#include "tools/runner_walk.h"

#include "app/document.h"
#include "app/network.h"
#include "battle_ui/main_menu.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "engine/director.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"

namespace runner {

// Meant to be polled until true. The caller's flag keeps the prologue line to one print, however
// many polls the prologue lasts. Without a document the kind is -1, which matches neither scene,
// so the last test reads `doc` only when it exists.
bool ReachedBattle(StepSession& session, const std::string& step, bool* watchingPrologue) {
    Document* doc = Document::doc;
    const int kind = doc != nullptr ? doc->getCurrentSceneType() : -1;
    if (kind == SceneType::Prologue && !*watchingPrologue) {
        *watchingPrologue = true;
        session.Line(step + ": watching the prologue");
    }
    return kind == SceneType::Battle && !eng::Director::Instance().isInTransition() &&
           doc->getBattleScene() != nullptr;
}

BattleUILayer* BattleLayer() {
    Document* doc = Document::doc;
    BattleScene* battle = doc != nullptr ? doc->getBattleScene() : nullptr;
    return battle != nullptr ? battle->uiLayer : nullptr;
}

BattleUILayer* MenuLayer() {
    BattleUILayer* layer = BattleLayer();
    return layer != nullptr && layer->getMainMenu() != nullptr ? layer : nullptr;
}

// True means only that the tap was sent, not that the game acted on it; the steps here wait some
// frames before relying on its effect.
bool TapNamed(StepSession& session, const std::string& step, eng::Node* root,
              const std::string& name) {
    eng::Widget* widget = FindShown(root, name);
    if (widget == nullptr) {
        session.Line(step + ": no " + name + " shown");
        return false;
    }
    session.Line("player: taps " + name);
    eng::TapWidget(widget);
    return true;
}

// Reads the layer without a null test, so the caller must have one in hand.
bool AnswerPending(const BattleUILayer* layer) {
    return layer->getPendingAction() != BattleUILayer::kNoPendingAction;
}

bool RequestsOutstanding() {
    const Network* net = Network::net;
    // Without a network object nothing counts as outstanding, so a wait on this ends at once.
    return net != nullptr && (!net->getQueue().empty() || !net->isReady());
}

int Gems() {
    const Resource::Account* account = GameData::getInstance()->resourceData.account.get();
    return account != nullptr ? account->cash : 0;
}

int Coins() {
    const Resource::Account* account = GameData::getInstance()->resourceData.account.get();
    return account != nullptr ? account->coin : 0;
}

bool Bright(const eng::Widget* button) {
    return button != nullptr && button->isShownInTree() && button->isBright();
}

void PhaseClock::Mark() {
    mark_ = eng::Director::Instance().getFrameCount();
}

bool PhaseClock::Waited(uint64_t frames) const {
    // Marked at frame 100, a wait of 6 holds from frame 106 on. Before the first Mark the count
    // runs from frame 0.
    return eng::Director::Instance().getFrameCount() >= mark_ + frames;
}

uint64_t PhaseClock::Frames() const {
    return eng::Director::Instance().getFrameCount() - mark_;
}

// Takes at most one phase a poll. Each tap marks the clock again, so the next phase measures its
// frames from that tap.
Step::Progress MenuPageStep::WalkToPage(StepSession& session, BattleUILayer* layer) {
    Menu* menu = layer->getMainMenu();
    switch (walk_) {
        case WalkPhase::kSlide:
            // The slide button toggles the menu, so one that is already open is left alone; a tap
            // would shut it.
            if (!menu->isSlidOpen() &&
                !TapNamed(session, layer->getRootWidget(), "CheckBox_Slide_Menu")) {
                return Progress::kFailed;
            }
            walk_ = WalkPhase::kTab;
            Mark();
            return Progress::kRunning;
        case WalkPhase::kTab:
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            if (!TapNamed(session, layer->getRootWidget(), tab_)) {
                return Progress::kFailed;
            }
            walk_ = WalkPhase::kOpen;
            Mark();
            return Progress::kRunning;
        case WalkPhase::kOpen: {
            // Asked before the frames are checked, so each poll in this phase refreshes the flag
            // Idle() reports. Both must be over: with the tab tapped at frame 200 and the answer
            // in by 205, the page counts as open from 215.
            const bool busy = wait_ == OpenWait::kRequests ? Settling(layer) : Waiting(layer);
            if (busy || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            walk_ = WalkPhase::kDone;
            return Progress::kDone;
        }
        case WalkPhase::kDone:
            break;
    }
    return Progress::kDone;
}

MenuPageStep::Use MenuPageStep::UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) {
    (void)session;
    (void)layer;
    (void)menu;
    return Use::kDone;
}

Step::Progress MenuPageStep::Poll(StepSession& session) {
    if (eng::Director::Instance().isInTransition()) {
        return Progress::kRunning;
    }
    BattleUILayer* layer = MenuLayer();
    if (layer == nullptr) {
        // Before the walk's first phase has passed, a missing layer just means the battle is not
        // ready yet; afterwards it means the battle was lost under the step.
        if (!Walking()) {
            return Progress::kRunning;
        }
        session.Line(std::string(step_) + ": the battle is gone");
        return Progress::kFailed;
    }
    Watch(layer);
    Menu* menu = layer->getMainMenu();
    // Tested before the walk, so UsePage is not called again once it has returned kClose.
    if (close_ != Close::kNone) {
        return ClosePage(session, layer, menu);
    }
    // The poll that completes the walk goes straight on to UsePage.
    if (const Progress walk = WalkToPage(session, layer); walk != Progress::kDone) {
        return walk;
    }
    switch (UsePage(session, layer, menu)) {
        case Use::kRunning:
            return Progress::kRunning;
        case Use::kFailed:
            return Progress::kFailed;
        case Use::kDone:
            return Progress::kDone;
        case Use::kClose:
            // The exit button is tapped on the next poll, by ClosePage.
            close_ = Close::kExit;
            return Progress::kRunning;
    }
    return Progress::kRunning;
}

// Runs over several polls: the first taps the exit, the later ones wait and then check the result.
Step::Progress MenuPageStep::ClosePage(StepSession& session, BattleUILayer* layer, Menu* menu) {
    if (close_ == Close::kExit) {
        BattleUILayer::MenuRoot* page = menu->getOpenPage();
        if (page == nullptr || !TapNamed(session, page->widget, "Btn_Exit")) {
            session.Line(std::string(step_) + ": the page is gone before its exit");
            return Progress::kFailed;
        }
        // Records that the exit was tapped; whether the page really closed is checked below.
        close_ = Close::kClosed;
        Mark();
        return Progress::kRunning;
    }
    // Waits for queued requests as well, whichever OpenWait the step was built with.
    if (Settling(layer) || !Waited(kPageFrames)) {
        return Progress::kRunning;
    }
    if (menu->getOpenPage() != nullptr || menu->isSlidOpen()) {
        session.Line(std::string(step_) + ": the exit left the page open");
        return Progress::kFailed;
    }
    session.Line(std::string(step_) + ": the page closed, the menu shut");
    return Progress::kDone;
}

}  // namespace runner
