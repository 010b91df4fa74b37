/*
 * Keeps a list of actions with their target nodes and steps them in engine ticks until they finish
 * or are removed. Adding an action retains and starts it; update() then steps the live entries
 * whose node is running, and a timed action turns its clamped elapsed time into progress for its
 * subclass. Removal has two phases: markRemoved() flags the entry and stops the action, then
 * compact() erases flagged entries and releases their actions. While updating_ is set, new entries
 * wait in added_ and erasing waits for the end of the step, so callbacks don't shift entries_
 * under the loop.
 */
#include "engine/action.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"

namespace eng {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {}

void TimedAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void TimedAction::step(Ticks dt) {
    // A negative dt counts as 0. With duration 10 and 8 ticks elapsed, dt 5 gives 13, and seek()
    // receives 10.
    Ticks next = elapsed_ + (dt > 0 ? dt : 0);
    seek(next > duration_ ? duration_ : next);
}

void TimedAction::seek(Ticks e) {
    if (e < 0) {
        e = 0;
    }
    if (e > duration_) {
        e = duration_;
    }
    // Both fields are set before the effect is applied, so a callback run by the last step already
    // sees isDone() as true. stepped_ keeps a zero-duration action from counting as done before
    // its first step.
    elapsed_ = e;
    stepped_ = true;
    advanceTo(e);
}

void TimedAction::update(double) {}

void TimedAction::advanceTo(Ticks e) {
    if (duration_ <= 0 || e >= duration_) {
        update(1.0);
    } else {
        update(static_cast<double>(e) / static_cast<double>(duration_));
    }
}

void InstantAction::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    fired_ = false;
}

void InstantAction::update(double) {
    if (fired_) {
        return;
    }
    // Set before execute(), so an update that comes back in from the effect does not run it twice.
    fired_ = true;
    execute();
}

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target) {
    if (action == nullptr || target == nullptr) {
        Log("ActionManager: runAction with a null %s", action == nullptr ? "action" : "target");
        return;
    }
    if (action->running_) {
        Log("ActionManager: the action already runs; an action runs on one node at a time");
        return;
    }
    // This reference belongs to the entry until compact() releases it. The target is stored
    // without a retain, so its actions must be removed before the node is destroyed.
    action->retain();
    action->running_ = true;
    ++target->actionCount_;
    action->startWithTarget(target);
    Entry entry{action, target, false};
    if (updating_) {
        added_.push_back(entry);
    } else {
        entries_.push_back(entry);
    }
}

void ActionManager::markRemoved(Entry& entry) {
    if (entry.removed) {
        return;
    }
    entry.removed = true;
    --entry.target->actionCount_;
    entry.action->running_ = false;
    // Runs last, when the flag, the count and running_ already show the action as gone, because
    // stop() may call back into the manager.
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr || !action->running_) {
        return;
    }
    for (auto* list : {&entries_, &added_}) {
        for (Entry& entry : *list) {
            if (entry.action == action && !entry.removed) {
                markRemoved(entry);
            }
        }
    }
    if (!updating_) {
        compact();
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    // actionCount_ counts the node's live entries, so a node without any skips both scans.
    if (target == nullptr || target->actionCount_ == 0) {
        return;
    }
    for (auto* list : {&entries_, &added_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            Entry& entry = (*list)[i];
            if (entry.target == target && !entry.removed) {
                markRemoved(entry);
            }
        }
    }
    if (!updating_) {
        compact();
    }
}

void ActionManager::removeAllActions() {
    for (auto* list : {&entries_, &added_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            markRemoved((*list)[i]);
        }
    }
    if (!updating_) {
        compact();
    }
}

namespace {

bool IsInTree(const Node* node, const Node* root) {
    for (; node != nullptr; node = node->getParent()) {
        if (node == root) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ActionManager::removeAllActionsExcept(const Node* keep) {
    if (keep == nullptr) {
        removeAllActions();
        return;
    }
    for (auto* list : {&entries_, &added_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            Entry& entry = (*list)[i];
            if (!entry.removed && !IsInTree(entry.target, keep)) {
                markRemoved(entry);
            }
        }
    }
    if (!updating_) {
        compact();
    }
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t count = 0;
    for (const auto* list : {&entries_, &added_}) {
        for (const Entry& entry : *list) {
            count += entry.removed ? 0 : 1;
        }
    }
    return count;
}

void ActionManager::compact() {
    // Releasing may destroy actions whose destructors touch the manager, so
    // detach the removed entries first.
    std::vector<Action*> dropped;
    // Returns true for an entry to erase and saves its action for the release below.
    auto keep = [&dropped](const Entry& entry) {
        if (entry.removed) {
            dropped.push_back(entry.action);
            return true;
        }
        return false;
    };
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), keep), entries_.end());
    added_.erase(std::remove_if(added_.begin(), added_.end(), keep), added_.end());
    if (!updating_ && !added_.empty()) {
        // Appending behind the older entries preserves the order in which actions were run.
        entries_.insert(entries_.end(), added_.begin(), added_.end());
        added_.clear();
    }
    for (Action* action : dropped) {
        action->release();
    }
}

void ActionManager::update(Ticks dt) {
    if (updating_) {
        return;
    }
    updating_ = true;
    // entries_ is not resized during the loop (new actions go to added_), so
    // indexes stay valid while callbacks stop actions or destroy nodes.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed || !entries_[i].target->isRunning()) {
            continue;
        }
        Node* target = entries_[i].target;
        Action* action = entries_[i].action;
        // Both survive their own callbacks, whatever those remove or release.
        target->retain();
        action->retain();
        action->step(dt);
        // The step may have removed this very entry, so the flag is read again by index.
        if (!entries_[i].removed && action->isDone()) {
            markRemoved(entries_[i]);
        }
        action->release();
        target->release();
    }
    updating_ = false;
    compact();
}

}  // namespace eng
