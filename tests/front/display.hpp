#pragma once
// Whether the window tests can run here.
#include <cstdlib>
#include <string>

namespace fronttest {

inline bool DisplayReachable() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

inline bool XvfbRunAvailable() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

}  // namespace fronttest

// Skips a test that needs a display, saying why.
#define REQUIRE_DISPLAY()                                                                   \
    do {                                                                                    \
        if (!fronttest::DisplayReachable())                                                 \
            GTEST_SKIP()                                                                    \
                << "no display and no xvfb-run (install xvfb): the window test is skipped"; \
    } while (0)
