#pragma once
// Functions posted from any thread (HTTP worker, platform callbacks) to run on
// the main thread at the start of the next frame.
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
public:
    static MainThreadQueue& Instance();

    // Safe from any thread.
    void Post(std::function<void()> fn);

    // Runs what was posted before this call, in posting order; what those
    // functions post runs on the next call. Main thread only.
    void RunPending();

    bool Empty() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace eng
