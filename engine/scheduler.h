#pragma once
// Per-frame updates and interval callbacks. The director runs one scheduler
// step per frame, before the action step:
//   1. functions queued with runNextFrame(), in queueing order;
//   2. per-frame updates, lowest priority value first, ties in scheduling order;
//   3. interval and one-shot callbacks, in scheduling order.
// Entries owned by a node run only while the node is running (in the running
// scene's tree); their clocks stand still meanwhile. Any other owner (a plain
// pointer, such as the request queue) runs for as long as it is scheduled.
// What is scheduled during a step first runs in the next step.
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_time.h"

namespace eng {

class Node;

using UpdateFn = std::function<void(float dt)>;

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update with the frame's scaled delta. One per owner:
    // scheduling again replaces the function and the priority.
    void scheduleUpdate(const void* owner, int priority, UpdateFn fn);
    void scheduleUpdate(Node* owner, int priority, UpdateFn fn);
    void unscheduleUpdate(const void* owner);

    // Calls fn every interval seconds of scaled time (0: every frame) under a
    // key; a step longer than the interval calls it once per interval owed.
    // The argument is the interval (or the frame's delta for interval 0).
    // Scheduling the same owner and key again replaces it.
    void schedule(const void* owner, const std::string& key, UpdateFn fn, float interval);
    void schedule(Node* owner, const std::string& key, UpdateFn fn, float interval);
    // Calls fn once after delay seconds of scaled time, then forgets it.
    void scheduleOnce(const void* owner, const std::string& key, UpdateFn fn, float delay);
    void scheduleOnce(Node* owner, const std::string& key, UpdateFn fn, float delay);
    void unschedule(const void* owner, const std::string& key);
    bool isScheduled(const void* owner, const std::string& key) const;
    bool isUpdateScheduled(const void* owner) const;

    // Everything the owner scheduled: its update and all its callbacks.
    void unscheduleAll(const void* owner);
    // Everything of every owner, and the next-frame queue.
    void unscheduleEverything();

    // Node owners are always keyed by their Node address, also when a
    // derived pointer is passed.
    void unscheduleUpdate(Node* owner) { unscheduleUpdate(static_cast<const void*>(owner)); }
    void unschedule(Node* owner, const std::string& key) {
        unschedule(static_cast<const void*>(owner), key);
    }
    bool isScheduled(const Node* owner, const std::string& key) const {
        return isScheduled(static_cast<const void*>(owner), key);
    }
    bool isUpdateScheduled(const Node* owner) const {
        return isUpdateScheduled(static_cast<const void*>(owner));
    }
    void unscheduleAll(Node* owner) { unscheduleAll(static_cast<const void*>(owner)); }

    // Runs fn once at the start of the next scheduler step (main thread only;
    // other threads use MainThreadQueue).
    void runNextFrame(std::function<void()> fn);

    // One scheduler step; dt is scaled engine time.
    void update(Ticks dt);

private:
    enum class Kind { kUpdate, kInterval, kOnce };
    struct Entry {
        Kind kind;
        const void* owner;
        Node* node;
        std::string key;
        int priority;
        UpdateFn fn;
        Ticks interval;
        Ticks accumulated;
        bool removed;
    };

    void add(Entry entry);
    Entry* find(const void* owner, Kind kind, const std::string& key);
    const Entry* find(const void* owner, Kind kind, const std::string& key) const;
    void markRemoved(Entry& entry);
    void compact();
    void run(Entry& entry, float arg);

    std::vector<Entry> updates_;    // sorted by priority, then order of scheduling
    std::vector<Entry> callbacks_;  // order of scheduling
    std::vector<Entry> added_;
    std::vector<std::function<void()>> nextFrame_;
    bool updating_ = false;
};

}  // namespace eng
