// A game played in the window and saved with --record-input replays in the simulator to the same
// end, frame for frame: the same chain, the same money, the same saved progress.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "display.hpp"

namespace fs = std::filesystem;

namespace {

// What the command prints is appended to `output`, not stored in its place, so a caller that
// reuses the string has to clear it first. The result is the exit code, or -1 when the pipe could
// not be opened or the program was ended by a signal. The pipe carries standard output alone,
// which is why the commands below end in "2>&1".
int RunCommand(const std::string& command, std::string& output) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(WindowReplayTest, AWindowGameReplaysInTheSimulatorToTheSameEnd) {
#if !defined(SUGARLOOP_BIN) || !defined(SUGARLOOP_SIM_BIN)
    GTEST_SKIP() << "the sugarloop programs are not built";
#else
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("sl-replay-" + std::to_string(getpid()));
    // Process ids come round again, so a directory of this name may be left from an earlier run;
    // an old save in it would change where the game starts.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "input.script", result = dir / "replay.json";

    std::string out;
    // Long enough for the bot to finish level 1 and the game to save the next one.
    ASSERT_EQ(
        RunCommand("LSAN_OPTIONS=suppressions=" SL_LSAN_SUPPRESSIONS
                   ":print_suppressions=0 " SUGARLOOP_BIN
                   " --autoplay --quit-after 30 --no-sound --seed 4 --save " +
                       (dir / "window").string() + " --record-input " + script.string() + " 2>&1",
                   out),
        0)
        << out;
    const std::string recorded = Read(script);
    EXPECT_NE(recorded.find("seed 4\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" pointer down "), std::string::npos) << "the bot's finger is saved";
    const size_t at = recorded.find("# result ");
    ASSERT_NE(at, std::string::npos) << recorded;
    // The marker "# result " is nine characters long, so the text starts at `at` + 9 and its
    // length is the distance to the line's end less the same nine.
    const std::string expected = recorded.substr(at + 9, recorded.find('\n', at) - at - 9);
    EXPECT_NE(expected.find("\"Level\":2"), std::string::npos)
        << "level 1 was finished and saved: " << expected;

    out.clear();
    // The simulator gets a save path of its own, so it does not start from the progress the window
    // game has just written.
    ASSERT_EQ(RunCommand(SUGARLOOP_SIM_BIN " --script " + script.string() + " --save " +
                             (dir / "sim").string() + " --result " + result.string() + " 2>&1",
                         out),
              0)
        << out;
    // `expected` was cut off before its line end, so the line ends closing the result file have to
    // go before the two can be equal.
    std::string replayed = Read(result);
    while (!replayed.empty() && replayed.back() == '\n') replayed.pop_back();
    EXPECT_EQ(replayed, expected);
    fs::remove_all(dir);
#endif
}
