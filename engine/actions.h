#pragma once
// The actions and eases the game runs. Every create() returns an
// autoreleased action; runAction() retains it while it runs. Durations are in
// seconds of scaled engine time and are rounded to whole ticks.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/geometry.h"

namespace eng {

class Delay : public TimedAction {
public:
    static Delay* create(float seconds);

private:
    explicit Delay(Ticks d) : TimedAction(d) {}
};

class MoveTo : public TimedAction {
public:
    static MoveTo* create(float seconds, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    MoveTo(Ticks d, const Vec2& end) : TimedAction(d), end_(end) {}
    Vec2 start_;
    Vec2 end_;
};

class MoveBy : public TimedAction {
public:
    static MoveBy* create(float seconds, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    MoveBy(Ticks d, const Vec2& delta) : TimedAction(d), delta_(delta) {}
    Vec2 delta_;
    Vec2 start_;
    Vec2 end_;
};

// Cubic Bezier from the position at start through two control points to an
// end point.
struct BezierPath {
    Vec2 control1;
    Vec2 control2;
    Vec2 end;
};

// Control and end points relative to the position at start.
class BezierBy : public TimedAction {
public:
    static BezierBy* create(float seconds, const BezierPath& path);
    void startWithTarget(Node* target) override;
    void update(double t) override;

protected:
    BezierBy(Ticks d, const BezierPath& path) : TimedAction(d), path_(path) {}
    BezierPath path_;
    BezierPath relative_;
    Vec2 start_;
};

// Control and end points in the parent's space.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float seconds, const BezierPath& path);
    void startWithTarget(Node* target) override;

private:
    BezierTo(Ticks d, const BezierPath& path) : BezierBy(d, path) {}
};

class ScaleTo : public TimedAction {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    ScaleTo(Ticks d, float sx, float sy) : TimedAction(d), endX_(sx), endY_(sy) {}
    float startX_ = 1.0f, startY_ = 1.0f;
    float endX_, endY_;
};

// Opacity from its value at start to 0, on the target alone (children keep
// their own opacity).
class FadeOut : public TimedAction {
public:
    static FadeOut* create(float seconds);
    void startWithTarget(Node* target) override;
    void update(double t) override;

private:
    explicit FadeOut(Ticks d) : TimedAction(d) {}
    float start_ = 255.0f;
};

class Show : public InstantAction {
public:
    static Show* create();

protected:
    void execute() override;
};

class Hide : public InstantAction {
public:
    static Hide* create();

protected:
    void execute() override;
};

// Removes the target from its parent with cleanup.
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create();

protected:
    void execute() override;
};

class CallFunction : public InstantAction {
public:
    static CallFunction* create(std::function<void()> fn);

protected:
    void execute() override;

private:
    explicit CallFunction(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// Shows the named frames one after another, each for the given delay, by
// calling Node::showFrame on the target. The sprite layer resolves the names.
class FrameAnimation : public TimedAction {
public:
    static FrameAnimation* create(std::vector<std::string> frameNames, float delayPerFrame);
    const std::vector<std::string>& getFrameNames() const { return frames_; }
    void startWithTarget(Node* target) override;
    void update(double t) override;

protected:
    void advanceTo(Ticks e) override;

private:
    FrameAnimation(std::vector<std::string> frames, Ticks perFrame)
        : TimedAction(perFrame * static_cast<Ticks>(frames.size())),
          frames_(std::move(frames)),
          perFrame_(perFrame) {}
    std::vector<std::string> frames_;
    Ticks perFrame_;
    long shown_ = -1;
};

// Runs its actions one after another; a step that finishes one carries the
// rest of its time into the next.
class Sequence : public TimedAction {
public:
    static Sequence* create(std::vector<TimedAction*> actions);
    static Sequence* create(std::initializer_list<TimedAction*> actions) {
        return create(std::vector<TimedAction*>(actions));
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

protected:
    void advanceTo(Ticks e) override;

private:
    Sequence(std::vector<TimedAction*> actions, Ticks total);
    std::vector<TimedAction*> actions_;
    std::vector<Ticks> starts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public TimedAction {
public:
    static Spawn* create(std::vector<TimedAction*> actions);
    static Spawn* create(std::initializer_list<TimedAction*> actions) {
        return create(std::vector<TimedAction*>(actions));
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

protected:
    void advanceTo(Ticks e) override;

private:
    Spawn(std::vector<TimedAction*> actions, Ticks total);
    std::vector<TimedAction*> actions_;
    std::vector<bool> finished_;
};

class Repeat : public TimedAction {
public:
    static Repeat* create(TimedAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

protected:
    void advanceTo(Ticks e) override;

private:
    Repeat(TimedAction* action, unsigned times);
    TimedAction* inner_;
    unsigned times_;
    unsigned completed_ = 0;
    bool innerStarted_ = false;
};

// Never finishes; a zero-duration inner action runs once per step.
class RepeatForever : public Action {
public:
    static RepeatForever* create(TimedAction* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    bool isDone() const override { return false; }
    void stop() override;

private:
    explicit RepeatForever(TimedAction* action);
    TimedAction* inner_;
    Ticks local_ = 0;
    bool innerStarted_ = false;
};

// Runs its inner action with eased progress; ease(1) is exactly 1, so the
// inner action still ends exactly at its end value.
class EaseAction : public TimedAction {
public:
    ~EaseAction() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;
    virtual double ease(double t) const = 0;

protected:
    explicit EaseAction(TimedAction* inner);
    TimedAction* inner_;
};

// t^4.
class EaseQuarticIn : public EaseAction {
public:
    static EaseQuarticIn* create(TimedAction* action);
    double ease(double t) const override;

private:
    using EaseAction::EaseAction;
};

// Overshoots past the end and settles back (overshoot factor 1.70158).
class EaseBackOut : public EaseAction {
public:
    static EaseBackOut* create(TimedAction* action);
    double ease(double t) const override;

private:
    using EaseAction::EaseAction;
};

// t^rate.
class EaseRateIn : public EaseAction {
public:
    static EaseRateIn* create(TimedAction* action, float rate);
    double ease(double t) const override;

private:
    EaseRateIn(TimedAction* action, float rate) : EaseAction(action), rate_(rate) {}
    float rate_;
};

}  // namespace eng
