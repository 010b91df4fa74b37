/*
 * Keeps a mutex-guarded list of functions that threads add to and that RunPending empties and
 * calls.
 */
#include "engine/main_thread.h"

namespace eng {

MainThreadQueue& MainThreadQueue::Instance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(fn));
}

void MainThreadQueue::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping lets the functions run with the mutex released, so they may call Post
        // themselves.
        batch.swap(pending_);
    }
    for (auto& fn : batch) {
        if (fn) {
            fn();
        }
    }
}

bool MainThreadQueue::Empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty();
}

void MainThreadQueue::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
}

}  // namespace eng
