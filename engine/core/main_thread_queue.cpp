#include "engine/core/main_thread_queue.hpp"

#include <exception>
#include <utility>

#include "engine/core/log.hpp"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(work));
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.size();
}

size_t MainThreadQueue::Drain() {
    // A closure that drains again finds nothing of its own drain to run.
    if (draining_) return 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queued_.empty()) return 0;
        // Swapping keeps both buffers' room, so a steady trickle of work allocates nothing here.
        std::swap(queued_, running_);
    }
    draining_ = true;
    size_t ran = 0;
    for (auto& work : running_) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error("work posted to the main thread failed: {}", e.what());
        } catch (...) {
            Log::Error("work posted to the main thread failed");
        }
        ++ran;
    }
    running_.clear();
    draining_ = false;
    return ran;
}

}  // namespace engine
