/*
 * Runs one piece of work on a std::thread or, in a browser build without threads, from the event
 * loop. The destructor joins, so work a Worker still holds is done before it goes.
 */
#include "sdk/common/worker.hpp"

#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten.h>
#endif

namespace sdk {

struct Worker::Task {
    std::function<void()> work;
    // Runs the work once, whoever gets there first.
    void Run() {
        if (!work) return;
        // The member is cleared before the call, so a second Run, even from inside the work, does
        // nothing.
        auto w = std::move(work);
        work = nullptr;
        w();
    }
};

Worker::~Worker() {
    Join();
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)

namespace {
void RunTask(void* arg) {
    auto* held = static_cast<std::shared_ptr<Worker::Task>*>(arg);
    (*held)->Run();
    delete held;
}
}  // namespace

void Worker::Start(std::function<void()> work) {
    task_ = std::make_shared<Task>(Task{std::move(work)});
    // The callback gets a shared_ptr of its own, which keeps the task alive after Join drops
    // task_; RunTask deletes it.
    emscripten_async_call(RunTask, new std::shared_ptr<Task>(task_), 0);
}

void Worker::Join() {
    if (task_) task_->Run();
    task_.reset();
}

#else

void Worker::Start(std::function<void()> work) {
    thread_ = std::thread(std::move(work));
}

void Worker::Join() {
    if (thread_.joinable()) thread_.join();
}

#endif

}  // namespace sdk
