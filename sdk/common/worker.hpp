#pragma once
// One piece of work run away from its caller.
// With threads: on a thread of its own, started at once; Join waits for it.
// Without threads (the browser build: a threaded page needs cross-origin isolation): on the main
// thread, as a task of its own after the caller's current one (the next turn of the browser's
// event loop), or inside Join if that comes first. Such work must not wait for its caller.
#include <functional>
#include <memory>
#include <thread>

namespace sdk {

class Worker {
  public:
    Worker() = default;
    ~Worker();
    Worker(Worker&&) = default;
    Worker& operator=(Worker&&) = delete;
    Worker(const Worker&) = delete;

    void Start(std::function<void()> work);
    // Returns once the work has run (or never will: not started).
    void Join();

    struct Task;

  private:
    std::thread thread_;
    std::shared_ptr<Task> task_;  // the work waiting for its turn, without threads
};

}  // namespace sdk
