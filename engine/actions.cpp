/*
 * Implements the concrete actions: property changes, instants, frame animation, and wrappers that
 * drive other actions. A property action reads its start value from the target in
 * startWithTarget() and then writes absolute values computed from progress, so rounding does not
 * build up from step to step. Sequence, Spawn and Repeat work in whole ticks: they seek() their
 * children to local times, and stop() a child when it reaches its end. An ease instead passes a
 * reshaped progress straight to the inner update(). Wrappers retain their children and release
 * them on destruction, while create() hands out autoreleased objects that the caller must retain
 * to keep.
 */
#include "engine/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"

namespace eng {
namespace {

// A value between a and b; the end value itself at t == 1, so no rounding
// error is left once an action finishes.
float Lerp(float a, float b, double t) {
    if (t == 1.0) {
        return b;
    }
    return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

// Takes one reference per list element, so an action listed twice is retained twice; the
// composite's destructor releases the same elements. Nulls are dropped here, which lets the
// composites use their children unchecked.
std::vector<TimedAction*> RetainAll(std::vector<TimedAction*> actions, const char* who) {
    std::vector<TimedAction*> kept;
    for (TimedAction* a : actions) {
        if (a == nullptr) {
            Log("%s: a null action is skipped", who);
            continue;
        }
        a->retain();
        kept.push_back(a);
    }
    return kept;
}

// Converts progress back to whole ticks for actions that work in ticks but are driven through
// update(), as under an ease. Progress outside 0..1 is clamped: with total 6, t 0.4 gives 2.4 and
// so tick 2, while t 1.1 gives 6.
Ticks ClampTicks(double t, Ticks total) {
    double e = std::round(t * static_cast<double>(total));
    if (e <= 0.0) {
        return 0;
    }
    if (e >= static_cast<double>(total)) {
        return total;
    }
    return static_cast<Ticks>(e);
}

}  // namespace

// ---- Delay, moves, scale, fade ----

Delay* Delay::create(float seconds) {
    return Autorelease(new Delay(SecondsToTicks(seconds)));
}

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    return Autorelease(new MoveTo(SecondsToTicks(seconds), position));
}

void MoveTo::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(double t) {
    target_->setPosition(Vec2(Lerp(start_.x, end_.x, t), Lerp(start_.y, end_.y, t)));
}

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    return Autorelease(new MoveBy(SecondsToTicks(seconds), delta));
}

void MoveBy::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    start_ = target->getPosition();
    // The end is fixed once per start, so a repeated move continues from where the last run ended:
    // a delta of 5 from x 0 ends at 5, then at 10. Position changes made by others during the run
    // are overwritten by the next update.
    end_ = start_ + delta_;
}

void MoveBy::update(double t) {
    target_->setPosition(Vec2(Lerp(start_.x, end_.x, t), Lerp(start_.y, end_.y, t)));
}

BezierBy* BezierBy::create(float seconds, const BezierPath& path) {
    return Autorelease(new BezierBy(SecondsToTicks(seconds), path));
}

void BezierBy::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    start_ = target->getPosition();
    // path_ stays untouched and relative_ is rebuilt on every start, so BezierTo can convert its
    // absolute points again when it is restarted from another position.
    relative_ = path_;
}

void BezierBy::update(double t) {
    Vec2 pos;
    if (t == 1.0) {
        pos = start_ + relative_.end;
    } else {
        // Cubic Bezier weights. The first point is the start itself, offset zero, so its term is
        // left out. At t 0.5 the weights are 0.375, 0.375 and 0.125.
        double u = 1.0 - t;
        double b1 = 3.0 * u * u * t;
        double b2 = 3.0 * u * t * t;
        double b3 = t * t * t;
        pos.x = static_cast<float>(start_.x + b1 * relative_.control1.x +
                                   b2 * relative_.control2.x + b3 * relative_.end.x);
        pos.y = static_cast<float>(start_.y + b1 * relative_.control1.y +
                                   b2 * relative_.control2.y + b3 * relative_.end.y);
    }
    target_->setPosition(pos);
}

BezierTo* BezierTo::create(float seconds, const BezierPath& path) {
    return Autorelease(new BezierTo(SecondsToTicks(seconds), path));
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Needs start_, which the base call above has just read from the target.
    relative_.control1 = path_.control1 - start_;
    relative_.control2 = path_.control2 - start_;
    relative_.end = path_.end - start_;
}

ScaleTo* ScaleTo::create(float seconds, float scale) {
    return Autorelease(new ScaleTo(SecondsToTicks(seconds), scale, scale));
}

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    return Autorelease(new ScaleTo(SecondsToTicks(seconds), scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(double t) {
    target_->setScaleX(Lerp(startX_, endX_, t));
    target_->setScaleY(Lerp(startY_, endY_, t));
}

FadeOut* FadeOut::create(float seconds) {
    return Autorelease(new FadeOut(SecondsToTicks(seconds)));
}

void FadeOut::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    start_ = static_cast<float>(target->getOpacity());
}

void FadeOut::update(double t) {
    double value = std::round(Lerp(start_, 0.0f, t));
    // An ease may push t past 1: from opacity 200, t 1.1 gives -20, which becomes 0 here. Casting
    // a value outside the range of uint8_t would be undefined.
    value = std::min(255.0, std::max(0.0, value));
    target_->setOpacity(static_cast<uint8_t>(value));
}

// ---- Instants ----

Show* Show::create() {
    return Autorelease(new Show());
}
void Show::execute() {
    target_->setVisible(true);
}

Hide* Hide::create() {
    return Autorelease(new Hide());
}
void Hide::execute() {
    target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create() {
    return Autorelease(new RemoveSelf());
}
void RemoveSelf::execute() {
    target_->removeFromParentAndCleanup(true);
}

CallFunction* CallFunction::create(std::function<void()> fn) {
    return Autorelease(new CallFunction(std::move(fn)));
}

void CallFunction::execute() {
    // Calling an empty std::function would throw.
    if (fn_) {
        fn_();
    }
}

// ---- Frames ----

FrameAnimation* FrameAnimation::create(std::vector<std::string> frameNames, float delayPerFrame) {
    return Autorelease(new FrameAnimation(std::move(frameNames), SecondsToTicks(delayPerFrame)));
}

void FrameAnimation::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    // No frame has index -1, so the first update after a start calls showFrame() even if the node
    // already shows that frame.
    shown_ = -1;
}

void FrameAnimation::update(double t) {
    advanceTo(ClampTicks(t, duration_));
}

void FrameAnimation::advanceTo(Ticks e) {
    if (frames_.empty()) {
        return;
    }
    long last = static_cast<long>(frames_.size()) - 1;
    // With three frames of 6 ticks, tick 13 gives index 2, and tick 18 gives 3, which the next
    // line limits to 2. A zero frame time goes straight to the last frame and avoids a division by
    // zero.
    long index = perFrame_ > 0 ? static_cast<long>(e / perFrame_) : last;
    index = std::min(index, last);
    if (index != shown_) {
        shown_ = index;
        target_->showFrame(frames_[static_cast<size_t>(index)]);
    }
}

// ---- Sequence ----

Sequence* Sequence::create(std::vector<TimedAction*> actions) {
    std::vector<TimedAction*> kept = RetainAll(std::move(actions), "Sequence");
    Ticks total = 0;
    for (TimedAction* a : kept) {
        total += a->getDurationTicks();
    }
    return Autorelease(new Sequence(std::move(kept), total));
}

Sequence::Sequence(std::vector<TimedAction*> actions, Ticks total)
    : TimedAction(total), actions_(std::move(actions)) {
    // Each start is the sum of the durations before it: children of 5, 0 and 10 ticks start at 0,
    // 5 and 5.
    Ticks start = 0;
    for (TimedAction* a : actions_) {
        starts_.push_back(start);
        start += a->getDurationTicks();
    }
}

Sequence::~Sequence() {
    for (TimedAction* a : actions_) {
        a->release();
    }
}

void Sequence::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only the child in progress needs stopping, since advanceTo() stops the finished ones. current_
// is left alone, so when a child's effect triggers this call, the loop in advanceTo() still
// completes the step.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) {
        actions_[current_]->stop();
    }
}

void Sequence::update(double t) {
    advanceTo(ClampTicks(t, duration_));
}

// One call may finish several children. With durations 5, 0 and 10, e 7 seeks the first to its end
// at 5, starts and finishes the zero-length second, then starts the third and seeks it to 2. A
// child starts only when its turn comes, so it reads the values its predecessors left on the
// target.
void Sequence::advanceTo(Ticks e) {
    while (current_ < actions_.size()) {
        TimedAction* a = actions_[current_];
        Ticks local = e - starts_[current_];
        // Happens when an ease moves time back before the current child's start. Finished children
        // are not reopened; the sequence waits until time catches up.
        if (local < 0) {
            break;
        }
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        Ticks d = a->getDurationTicks();
        a->seek(std::min(local, d));
        if (local < d) {
            break;
        }
        a->stop();
        ++current_;
        currentStarted_ = false;
    }
}

// ---- Spawn ----

Spawn* Spawn::create(std::vector<TimedAction*> actions) {
    std::vector<TimedAction*> kept = RetainAll(std::move(actions), "Spawn");
    Ticks total = 0;
    for (TimedAction* a : kept) {
        total = std::max(total, a->getDurationTicks());
    }
    return Autorelease(new Spawn(std::move(kept), total));
}

// finished_ is sized from actions_, not from the moved-from parameter, so actions_ must be
// declared before it in the class.
Spawn::Spawn(std::vector<TimedAction*> actions, Ticks total)
    : TimedAction(total), actions_(std::move(actions)), finished_(actions_.size(), false) {}

Spawn::~Spawn() {
    for (TimedAction* a : actions_) {
        a->release();
    }
}

void Spawn::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    for (size_t i = 0; i < actions_.size(); ++i) {
        finished_[i] = false;
        actions_[i]->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            actions_[i]->stop();
        }
    }
}

void Spawn::update(double t) {
    advanceTo(ClampTicks(t, duration_));
}

void Spawn::advanceTo(Ticks e) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) {
            continue;
        }
        Ticks d = actions_[i]->getDurationTicks();
        actions_[i]->seek(std::min(e, d));
        if (e >= d) {
            // Marked before stop(), so a stop() of the whole spawn from within that call skips
            // this child.
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

// ---- Repeat ----

Repeat* Repeat::create(TimedAction* action, unsigned times) {
    if (action == nullptr) {
        Log("Repeat: null action");
        return nullptr;
    }
    return Autorelease(new Repeat(action, times));
}

Repeat::Repeat(TimedAction* action, unsigned times)
    : TimedAction(action->getDurationTicks() * static_cast<Ticks>(times)),
      inner_(action),
      times_(times) {
    inner_->retain();
}

Repeat::~Repeat() {
    inner_->release();
}

void Repeat::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    completed_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_) {
        inner_->stop();
    }
}

void Repeat::update(double t) {
    advanceTo(ClampTicks(t, duration_));
}

void Repeat::advanceTo(Ticks e) {
    Ticks d = inner_->getDurationTicks();
    // Number of runs that should be complete by tick e. With d 10, three runs and e 25, two runs
    // are finished in the loop and the third is sought to 5. A zero-length inner action does all
    // its runs in the first step.
    Ticks done = d > 0 ? std::min<Ticks>(e / d, times_) : times_;
    while (completed_ < done) {
        if (!innerStarted_) {
            inner_->startWithTarget(target_);
        }
        inner_->seek(d);
        inner_->stop();
        innerStarted_ = false;
        ++completed_;
    }
    // At the very end no run is left, so the inner action is not started again and its end value
    // stays.
    if (completed_ < times_) {
        if (!innerStarted_) {
            inner_->startWithTarget(target_);
            innerStarted_ = true;
        }
        inner_->seek(e - static_cast<Ticks>(completed_) * d);
    }
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(TimedAction* action) {
    if (action == nullptr) {
        Log("RepeatForever: null action");
        return nullptr;
    }
    return Autorelease(new RepeatForever(action));
}

RepeatForever::RepeatForever(TimedAction* action) : inner_(action) {
    inner_->retain();
}

RepeatForever::~RepeatForever() {
    inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    local_ = 0;
    innerStarted_ = false;
}

void RepeatForever::stop() {
    if (innerStarted_) {
        inner_->stop();
    }
}

void RepeatForever::step(Ticks dt) {
    Ticks d = inner_->getDurationTicks();
    // A zero-length action runs once per step. The loop below would never end with d 0, as local_
    // would not shrink.
    if (d <= 0) {
        inner_->startWithTarget(target_);
        inner_->seek(0);
        inner_->stop();
        return;
    }
    if (!innerStarted_) {
        inner_->startWithTarget(target_);
        innerStarted_ = true;
    }
    local_ += dt > 0 ? dt : 0;
    // Time left over from a finished run carries into the next: with d 10, local_ 8 and dt 15, the
    // sum 23 finishes two runs and leaves 3. Seeking to d first applies the exact end value, from
    // which the restarted action reads its new start.
    while (local_ >= d) {
        inner_->seek(d);
        inner_->stop();
        local_ -= d;
        inner_->startWithTarget(target_);
    }
    inner_->seek(local_);
}

// ---- Eases ----

EaseAction::EaseAction(TimedAction* inner) : TimedAction(inner->getDurationTicks()), inner_(inner) {
    inner_->retain();
}

EaseAction::~EaseAction() {
    inner_->release();
}

void EaseAction::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::stop() {
    inner_->stop();
}

void EaseAction::update(double t) {
    // Bypasses seek(), which would clamp to the duration and lose an overshoot. The inner elapsed
    // time therefore does not advance; this action's own clock decides when it is done. ease(1)
    // has to return exactly 1 for the inner action to land on its end value.
    inner_->update(ease(t));
}

EaseQuarticIn* EaseQuarticIn::create(TimedAction* action) {
    if (action == nullptr) {
        Log("EaseQuarticIn: null action");
        return nullptr;
    }
    return Autorelease(new EaseQuarticIn(action));
}

double EaseQuarticIn::ease(double t) const {
    return t * t * t * t;
}

EaseBackOut* EaseBackOut::create(TimedAction* action) {
    if (action == nullptr) {
        Log("EaseBackOut: null action");
        return nullptr;
    }
    return Autorelease(new EaseBackOut(action));
}

// Overshoots the end and returns to it: t 0.5 already gives about 1.088, and t 1 makes u zero and
// the result exactly 1.
double EaseBackOut::ease(double t) const {
    const double overshoot = 1.70158;
    double u = t - 1.0;
    return u * u * ((overshoot + 1.0) * u + overshoot) + 1.0;
}

EaseRateIn* EaseRateIn::create(TimedAction* action, float rate) {
    if (action == nullptr) {
        Log("EaseRateIn: null action");
        return nullptr;
    }
    return Autorelease(new EaseRateIn(action, rate));
}

double EaseRateIn::ease(double t) const {
    // A rate above 1 gives a slow start, for example 0.25 at t 0.5 with rate 2; rate 1 leaves
    // progress unchanged.
    return std::pow(t, static_cast<double>(rate_));
}

}  // namespace eng
