// The front-end tests' entry: without a display, the program runs itself again under xvfb-run
// (software GL, silent audio), so that the window tests see a real X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display.hpp"

#if defined(__SANITIZE_ADDRESS__)
// What the display and GL libraries keep until exit is theirs, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libGLdispatch.so\nleak:swrast_dri.so\n"
           "leak:libgallium\nleak:libLLVM\nleak:libX11.so\nleak:libxcb.so\nleak:libSDL2\n"
           "leak:libasound.so\nleak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace {

bool Listing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!Listing(argc, argv) && !fronttest::DisplayReachable() && !std::getenv("SL_UNDER_XVFB") &&
        fronttest::XvfbRunAvailable()) {
        setenv("SL_UNDER_XVFB", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        // Falls through when exec fails: the display tests then skip.
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
