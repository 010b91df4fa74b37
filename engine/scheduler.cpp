/*
 * Holds scheduled functions in a priority-sorted update list and a callback list, and runs both
 * from update(). While a step runs, neither list changes length: add() parks new entries in added_
 * and markRemoved() just sets a flag. compact() then drops the flagged entries and merges the
 * parked ones once updating_ is false again. A node's scheduleCount_ follows its entries that are
 * not flagged, parked ones included, so add() and markRemoved() must stay paired.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"

namespace eng {

void Scheduler::scheduleUpdate(const void* owner, int priority, UpdateFn fn) {
    unscheduleUpdate(owner);
    // A null node marks a plain owner: the entry is never paused and counts towards no node.
    add(Entry{Kind::kUpdate, owner, nullptr, std::string(), priority, std::move(fn), 0, 0, false});
}

void Scheduler::scheduleUpdate(Node* owner, int priority, UpdateFn fn) {
    unscheduleUpdate(owner);
    add(Entry{Kind::kUpdate, owner, owner, std::string(), priority, std::move(fn), 0, 0, false});
}

void Scheduler::unscheduleUpdate(const void* owner) {
    if (Entry* e = find(owner, Kind::kUpdate, std::string())) {
        markRemoved(*e);
        compact();
    }
}

void Scheduler::schedule(const void* owner, const std::string& key, UpdateFn fn, float interval) {
    unschedule(owner, key);
    add(Entry{Kind::kInterval, owner, nullptr, key, 0, std::move(fn), SecondsToTicks(interval), 0,
              false});
}

void Scheduler::schedule(Node* owner, const std::string& key, UpdateFn fn, float interval) {
    unschedule(owner, key);
    add(Entry{Kind::kInterval, owner, owner, key, 0, std::move(fn), SecondsToTicks(interval), 0,
              false});
}

void Scheduler::scheduleOnce(const void* owner, const std::string& key, UpdateFn fn, float delay) {
    unschedule(owner, key);
    add(Entry{Kind::kOnce, owner, nullptr, key, 0, std::move(fn), SecondsToTicks(delay), 0, false});
}

void Scheduler::scheduleOnce(Node* owner, const std::string& key, UpdateFn fn, float delay) {
    unschedule(owner, key);
    add(Entry{Kind::kOnce, owner, owner, key, 0, std::move(fn), SecondsToTicks(delay), 0, false});
}

void Scheduler::unschedule(const void* owner, const std::string& key) {
    // A key names one callback, interval or one-shot.
    for (Kind kind : {Kind::kInterval, Kind::kOnce}) {
        if (Entry* e = find(owner, kind, key)) {
            markRemoved(*e);
        }
    }
    compact();
}

bool Scheduler::isScheduled(const void* owner, const std::string& key) const {
    return find(owner, Kind::kInterval, key) != nullptr || find(owner, Kind::kOnce, key) != nullptr;
}

bool Scheduler::isUpdateScheduled(const void* owner) const {
    return find(owner, Kind::kUpdate, std::string()) != nullptr;
}

void Scheduler::unscheduleAll(const void* owner) {
    // added_ is searched too, so a function scheduled and cancelled within one step never runs.
    for (auto* list : {&updates_, &callbacks_, &added_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            Entry& e = (*list)[i];
            if (e.owner == owner && !e.removed) {
                markRemoved(e);
            }
        }
    }
    compact();
}

void Scheduler::unscheduleEverything() {
    for (auto* list : {&updates_, &callbacks_, &added_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            markRemoved((*list)[i]);
        }
    }
    // During a step this empties just the queue for the next one; update() has already moved the
    // current batch out.
    nextFrame_.clear();
    compact();
}

void Scheduler::runNextFrame(std::function<void()> fn) {
    if (fn) {
        nextFrame_.push_back(std::move(fn));
    }
}

void Scheduler::add(Entry entry) {
    if (!entry.fn) {
        return;
    }
    // Counted before the entry is parked or inserted, so the count is right even in the middle of
    // a step.
    if (entry.node != nullptr) {
        ++entry.node->scheduleCount_;
    }
    if (updating_) {
        added_.push_back(std::move(entry));
        return;
    }
    if (entry.kind == Kind::kUpdate) {
        // upper_bound() places the entry behind those of equal priority: with priorities 0, 0, 5 a
        // new 0 goes in at index 2.
        auto pos = std::upper_bound(
            updates_.begin(), updates_.end(), entry.priority,
            [](int priority, const Entry& other) { return priority < other.priority; });
        updates_.insert(pos, std::move(entry));
    } else {
        callbacks_.push_back(std::move(entry));
    }
}

Scheduler::Entry* Scheduler::find(const void* owner, Kind kind, const std::string& key) {
    for (auto* list : {&updates_, &callbacks_, &added_}) {
        for (Entry& e : *list) {
            // Flagged entries must be skipped: during a step a replaced entry stays in its list
            // while its successor waits in added_ under the same owner and key.
            if (!e.removed && e.owner == owner && e.kind == kind && e.key == key) {
                return &e;
            }
        }
    }
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const void* owner, Kind kind,
                                        const std::string& key) const {
    return const_cast<Scheduler*>(this)->find(owner, kind, key);
}

void Scheduler::markRemoved(Entry& entry) {
    // Removing twice must not lower the node's count twice.
    if (entry.removed) {
        return;
    }
    entry.removed = true;
    if (entry.node != nullptr) {
        --entry.node->scheduleCount_;
    }
}

void Scheduler::compact() {
    // Erasing now would shift the indexes update() is using and could destroy the function that is
    // running.
    if (updating_) {
        return;
    }
    auto removed = [](const Entry& e) { return e.removed; };
    // Functions are destroyed after the lists are consistent again: a
    // destroyed lambda may own an object whose destructor unschedules.
    std::vector<Entry> dropped;
    for (auto* list : {&updates_, &callbacks_, &added_}) {
        // The stable partition keeps the survivors in order, which add() relies on when it
        // searches updates_ by priority.
        auto it = std::stable_partition(list->begin(), list->end(),
                                        [&](const Entry& e) { return !removed(e); });
        std::move(it, list->end(), std::back_inserter(dropped));
        list->erase(it, list->end());
    }
    std::vector<Entry> added;
    // updating_ is false here, so add() puts each parked entry into its real list, in the order
    // they were scheduled.
    added.swap(added_);
    for (Entry& e : added) {
        // add() counts node entries; they were counted when first added.
        if (e.node != nullptr) {
            --e.node->scheduleCount_;
        }
        add(std::move(e));
    }
}

void Scheduler::run(Entry& entry, float arg) {
    Node* node = entry.node;
    if (node != nullptr) {
        // The callback may drop the last outside reference to its node; this one keeps the node
        // alive until the call returns.
        node->retain();
    }
    // The function stays alive even if the callback unschedules or replaces
    // its own entry: removed entries are only dropped after the step.
    entry.fn(arg);
    if (node != nullptr) {
        node->release();
    }
}

void Scheduler::update(Ticks dt) {
    // A callback that calls update() again gets no nested step.
    if (updating_) {
        return;
    }
    updating_ = true;
    std::vector<std::function<void()>> batch;
    // Swapping the queue out first means a function that queues another, or itself, has it run in
    // the next step and cannot keep this loop going.
    batch.swap(nextFrame_);
    for (auto& fn : batch) {
        fn();
    }
    const float seconds = static_cast<float>(TicksToSeconds(dt));
    auto paused = [](const Entry& e) { return e.node != nullptr && !e.node->isRunning(); };
    // The lists are not resized while updating (new entries go to added_),
    // so indexes stay valid whatever the callbacks schedule or remove.
    for (size_t i = 0; i < updates_.size(); ++i) {
        // Both conditions are read when the entry's turn comes, so an earlier callback can still
        // remove a later one or stop its node within the same step.
        if (updates_[i].removed || paused(updates_[i])) {
            continue;
        }
        run(updates_[i], seconds);
    }
    for (size_t i = 0; i < callbacks_.size(); ++i) {
        Entry& e = callbacks_[i];
        if (e.removed || paused(e)) {
            continue;
        }
        // Interval 0 needs its own branch: in the loop below, subtracting 0 would never bring
        // accumulated under the interval.
        if (e.kind == Kind::kInterval && e.interval == 0) {
            run(e, seconds);
            continue;
        }
        e.accumulated += dt;
        // With an interval of 100 ticks, 30 accumulated and a dt of 250, the total of 280 gives
        // two calls and leaves 80 for the next step. The flag is tested again before each call, so
        // a callback that unschedules itself ends the catch-up.
        while (!e.removed && e.accumulated >= e.interval) {
            if (e.kind == Kind::kOnce) {
                // Flagged before the call, so inside it the key already counts as free and the
                // callback can schedule itself again. It receives the time really elapsed: a delay
                // of 100 ticks reached in steps of 60 passes 120, converted to seconds.
                markRemoved(e);
                run(e, static_cast<float>(TicksToSeconds(e.accumulated)));
                break;
            }
            e.accumulated -= e.interval;
            run(e, static_cast<float>(TicksToSeconds(e.interval)));
        }
    }
    updating_ = false;
    // Has to follow the reset of updating_, or compact() would return at once and the parked
    // entries would stay parked.
    compact();
}

}  // namespace eng
