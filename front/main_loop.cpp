/*
 * Runs step until it returns false, then finish once for the exit status. In a browser the
 * platform calls Pass repeatedly; elsewhere a plain loop blocks until done.
 */
#include "front/main_loop.hpp"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace front {

#ifdef __EMSCRIPTEN__

namespace {

// Lives on the heap because the passes run after RunMainLoop has been left; Pass deletes it.
struct BrowserLoop {
    std::function<bool()> step;
    std::function<int()> finish;
};

void Pass(void* arg) {
    auto* loop = static_cast<BrowserLoop*>(arg);
    if (loop->step()) return;
    emscripten_cancel_main_loop();
    const int status = loop->finish();
    delete loop;
    emscripten_force_exit(status);
}

}  // namespace

bool LoopIsPacedByPlatform() {
    return true;
}

int RunMainLoop(std::function<bool()> step, std::function<int()> finish) {
    auto* loop = new BrowserLoop{std::move(step), std::move(finish)};
    // 0: at the display's rate (requestAnimationFrame); true: main stops here for good.
    emscripten_set_main_loop_arg(Pass, loop, 0, true);
    return 0;  // never reached
}

#else

// Nothing here waits between steps, so any pacing must come from elsewhere.
bool LoopIsPacedByPlatform() {
    return false;
}

int RunMainLoop(std::function<bool()> step, std::function<int()> finish) {
    while (step()) {
    }
    return finish();
}

#endif

}  // namespace front
