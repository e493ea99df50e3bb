#pragma once
// What the services need from their owner: a way to run work on the main thread and the time.
#include <functional>

namespace sdk {

// Runs a task on the main thread, between frames (the engine's main-thread queue). It may be
// called from any thread.
using Poster = std::function<void(std::function<void()>)>;

// Simulated seconds since start (the engine's virtual clock). Read on the main thread only.
using Clock = std::function<double()>;

// A poster that runs the task at once; for owners that are the main thread themselves.
inline Poster RunInline() {
    return [](std::function<void()> task) { task(); };
}

}  // namespace sdk
