/*
 * Keeps posted tasks in one vector under a mutex; draining takes the whole vector out and runs it
 * without the lock.
 */
#include "game/services/main_thread_queue.hpp"

#include <utility>

namespace sugarloop {

void MainThreadQueue::Post(std::function<void()> task) {
    // Calling an empty function would throw in Drain, so it is never queued.
    if (!task) return;
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

int MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        // Held for the swap only: a task that calls Post would otherwise lock a mutex its own
        // thread already holds.
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
    return static_cast<int>(batch.size());
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

sdk::Poster MainThreadQueue::poster() {
    // The poster captures a bare this, so the queue must outlive every copy of it.
    return [this](std::function<void()> task) { Post(std::move(task)); };
}

}  // namespace sugarloop
