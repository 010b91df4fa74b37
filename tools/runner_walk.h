#pragma once
// The walk through the bottom menu that several play steps share: the menu
// slid open by its slide button, a page's tab tapped, the page's opening (and
// the server's answer to it) waited out; then the step's own use of the page,
// and for some pages their close by the exit button.
//
// Main thread only.
#include <string>

#include "battle_ui/battle_ui_layer.h"
#include "tools/runner_steps.h"

namespace runner {

class MenuPageStep : public Step {
public:
    // What the page's opening waits for besides its frames: the layer's
    // server answer, or that and every queued request too.
    enum class OpenWait { kAnswer, kRequests };

    // `step` names the step in its lines; `tab` is the page's tab button.
    MenuPageStep(const char* step, const char* tab, OpenWait wait = OpenWait::kAnswer)
        : step_(step), tab_(tab), wait_(wait) {}

    // The walk, then UsePage each poll; the battle's layer must stay once
    // the walk has begun.
    Progress Poll(StepSession& session) override;
    bool Idle() const override { return waiting_; }

protected:
    using Menu = BattleUILayer::MainMenu;
    // kClose: the page is closed by its exit button, the menu must be shut
    // after it, and the step is done.
    enum class Use { kRunning, kDone, kFailed, kClose };

    // After the walk, each poll while the page is used (a step with a Poll
    // of its own calls WalkToPage instead and leaves this one be).
    virtual Use UsePage(StepSession& session, BattleUILayer* layer, Menu* menu);
    // Before each poll's walk or use, with the layer there.
    virtual void Watch(const BattleUILayer* layer) { (void)layer; }

    // One poll of the walk to the open page: kDone on the poll its opening
    // is over, and at once on every later call; kFailed after a line.
    Progress WalkToPage(StepSession& session, BattleUILayer* layer);
    // True once the walk has tapped its first button (or found the menu
    // open).
    bool Walking() const { return walk_ != WalkPhase::kSlide; }

    // True, and idle, while the layer waits for a server answer.
    bool Waiting(const BattleUILayer* layer) {
        waiting_ = AnswerPending(layer);
        return waiting_;
    }
    // True, and idle, while the layer waits for a server answer or a request
    // is still queued.
    bool Settling(const BattleUILayer* layer) {
        waiting_ = AnswerPending(layer) || RequestsOutstanding();
        return waiting_;
    }
    bool TapNamed(StepSession& session, eng::Node* root, const std::string& name) const {
        return runner::TapNamed(session, step_, root, name);
    }
    void Mark() { clock_.Mark(); }
    bool Waited(uint64_t frames) const { return clock_.Waited(frames); }

    PhaseClock clock_;
    bool waiting_ = false;

private:
    enum class WalkPhase { kSlide, kTab, kOpen, kDone };
    enum class Close { kNone, kExit, kClosed };

    Progress ClosePage(StepSession& session, BattleUILayer* layer, Menu* menu);

    const char* step_;
    const char* tab_;
    OpenWait wait_;
    WalkPhase walk_ = WalkPhase::kSlide;
    Close close_ = Close::kNone;
};

}  // namespace runner
