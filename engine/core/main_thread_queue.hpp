#pragma once
// Work handed to the main thread. Everything in the engine and the game runs on the main thread;
// a worker (the service platform's dependency check, say) that has a result for the game posts
// a closure here instead of touching the scene.
//
// When it runs. The loop drains the queue once per frame, at the start of the frame: the clock
// has already advanced (the closures see the new frame's time and frame count) and the loop is
// in LoopPhase::Start, before any component's Start. Closures run on the main thread in the order
// they were posted, each once. A closure posted while the queue drains (by another thread, or by
// a closure) runs at the next frame's drain, so a drain always ends. A closure that throws is
// logged and the others still run. Closures still queued when the world goes away are dropped
// without running.
//
// Threads. Post may be called from any thread at any time; Drain only from the main thread. A
// mutex guards the queue; the closures run outside it.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
  public:
    void Post(std::function<void()> work);
    // Runs what was posted before the call; returns how many closures ran.
    size_t Drain();
    size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queued_;
    std::vector<std::function<void()>> running_;  // main thread only
    bool draining_ = false;                       // main thread only
};

}  // namespace engine
