#pragma once
// The window as the tests open it: no sound device, no vsync, and frames run as fast as they
// come instead of keeping to the wall clock.
#include "front/window_app.hpp"

namespace fronttest {

inline front::RunOptions QuietRunOptions() {
    front::RunOptions o;
    o.sound = false;
    o.window.vsync = false;
    o.paceToWallClock = false;
    return o;
}

}  // namespace fronttest
