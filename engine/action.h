#pragma once
// Actions change a node over engine time (move, scale, fade, frames) or do one
// thing at once (show, hide, remove, call a function). The action manager
// steps every running action once per frame, after the scheduled updates.
//
// Time is counted in whole ticks (engine_time.h): a timed action of 0.1 s
// stepped three times at 1/30 s receives exactly its duration and applies its
// exact end value on the third step.
#include <vector>

#include "engine/engine_time.h"
#include "engine/object.h"

namespace eng {

class Node;

class Action : public Object {
public:
    ~Action() override;

    // Binds the action to its target and rewinds it. The manager calls it
    // from runAction(); composites call it on a child when the child starts.
    virtual void startWithTarget(Node* target);
    // Advances by dt ticks of scaled engine time. The first step of a started
    // action always applies, even with dt 0, so instant actions fire on the
    // first action step after runAction() whatever the time scale.
    virtual void step(Ticks dt) = 0;
    virtual bool isDone() const = 0;
    // Called once when the action leaves the manager, finished or stopped.
    // The target stays readable: a composite stopped by its own child (a
    // remove-self inside a sequence) completes the rest of the current step.
    virtual void stop();

    Node* getTarget() const { return target_; }
    bool isRunning() const { return running_; }

protected:
    Action() = default;

    Node* target_ = nullptr;

private:
    friend class ActionManager;
    bool running_ = false;
};

// An action with a fixed duration; instant actions have duration 0.
class TimedAction : public Action {
public:
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    bool isDone() const override { return stepped_ && elapsed_ >= duration_; }

    Ticks getDurationTicks() const { return duration_; }
    float getDuration() const { return static_cast<float>(TicksToSeconds(duration_)); }
    Ticks getElapsedTicks() const { return elapsed_; }

    // Moves to elapsed time e (clamped to 0..duration) and applies it.
    void seek(Ticks e);
    // Applies progress t: 0 at the start, exactly 1 at the end. Eases may
    // pass values outside 0..1 on the way.
    virtual void update(double t);

protected:
    explicit TimedAction(Ticks duration) : duration_(duration) {}
    // Applies elapsed time e; by default update(e / duration), or update(1)
    // for a zero duration. Composites dispatch whole ticks to their children.
    virtual void advanceTo(Ticks e);

    Ticks duration_ = 0;
    Ticks elapsed_ = 0;
    bool stepped_ = false;
};

// A zero-duration action whose effect runs once per start.
class InstantAction : public TimedAction {
public:
    void startWithTarget(Node* target) override;
    void update(double t) override;

protected:
    InstantAction() : TimedAction(0) {}
    virtual void execute() = 0;

private:
    bool fired_ = false;
};

// Runs the actions of the engine. Actions of a node that is not running (not
// in the running scene's tree) are held, neither stepped nor dropped, until
// the node enters a running tree.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and starts it on the target; its first step comes
    // with the next action step. An action that already runs is refused.
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    // Every running action of the engine.
    void removeAllActions();
    // Every running action except those whose target is `keep` or one of its
    // descendants (a scene built ahead of time keeps what it started).
    void removeAllActionsExcept(const Node* keep);
    size_t getNumberOfRunningActions() const;

    // One action step: every running action in the order it was run.
    // Actions run during the step get their first step in the next one.
    void update(Ticks dt);

private:
    struct Entry {
        Action* action;
        Node* target;
        bool removed;
    };
    void markRemoved(Entry& entry);
    void compact();

    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    bool updating_ = false;
};

}  // namespace eng
