#pragma once
// Work handed to the main thread: any thread may post, the main thread drains the queue once per
// frame, between frames. Tasks run in the order they were posted; a task posted while the queue
// drains waits for the next drain, so a task that posts again cannot hold a frame up.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "sdk/common/main_thread.hpp"

namespace sugarloop {

class MainThreadQueue {
  public:
    // Any thread.
    void Post(std::function<void()> task);
    // Main thread: runs what was posted before this call; returns how many ran.
    int Drain();
    size_t pending() const;
    // A poster for the services (any thread may call it).
    sdk::Poster poster();

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace sugarloop
