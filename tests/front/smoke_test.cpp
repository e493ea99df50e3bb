// The game program from the outside: it starts in a window, autoplays, saves a screenshot and
// quits cleanly; the picture shows the scene it drew.
#define STB_IMAGE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display.hpp"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

// Skips the first character and reads the rest as base 16: "#ff8000" becomes 255, 128, 0. It needs
// six digits, since red is whatever stands above the low 16 bits; a string with no hex digits
// there makes std::stoul throw.
Rgb ParseHex(const std::string& s) {
    unsigned v = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
    return {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
}

// The status stays -1 when the command could not be started or did not exit normally, so a check
// against 0 fails in those cases too.
struct ProgramRun {
    int status = -1;
    std::string output;
};

// Blocks until the command closes its output. The pipe carries standard output alone, which is why
// the callers end their commands with 2>&1.
ProgramRun RunProgram(const std::string& command) {
    ProgramRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    // pclose returns a wait status, not the exit code, so it has to be taken apart first.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A pixel shows a colour lit by some amount (the renderer scales colours by the light).
bool ShowsLit(const unsigned char* p, Rgb c) {
    // k is the brightness at which c comes closest to the pixel (least squares). For c = (200,
    // 100, 50) and the pixel (100, 50, 25), dot is 26250 and cc 52500, so k is 0.5.
    double dot = p[0] * c.r + p[1] * c.g + p[2] * c.b, cc = c.r * c.r + c.g * c.g + c.b * c.b;
    // Black would divide by zero below, so it matches no pixel.
    if (cc == 0) return false;
    double k = dot / cc;
    if (k < 0.45 || k > 1.05) return false;
    // The hue has to agree as well: with the same c, the pixel (100, 50, 40) gives k of about
    // 0.51, which expects a blue near 26, and being 14 off it is refused.
    return std::abs(p[0] - k * c.r) <= 6 && std::abs(p[1] - k * c.g) <= 6 &&
           std::abs(p[2] - k * c.b) <= 6;
}

TEST(WindowSmokeTest, AutoplaysSavesAScreenshotOfTheSceneAndQuits) {
#ifndef SUGARLOOP_BIN
    GTEST_SKIP() << "the sugarloop program is not built";
#else
    REQUIRE_DISPLAY();
    fs::path dir = fs::temp_directory_path() / ("sl-smoke-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path shot = dir / "shot.png";
    // Both macros must be string literals, as they are joined to their neighbours at compile time.
    // The picture is asked for at 5, ahead of the quit at 6.
    std::string cmd = "LSAN_OPTIONS=suppressions=" SL_LSAN_SUPPRESSIONS
                      ":print_suppressions=0 " SUGARLOOP_BIN " --autoplay --screenshot " +
                      shot.string() + " --at 5 --quit-after 6 --stats --no-sound --save " +
                      (dir / "save").string() + " 2>&1";
    ProgramRun run = RunProgram(cmd);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("frame time: median"), std::string::npos) << run.output;

    // "screenshot: FILE WxH background #rrggbb donuts #rrggbb ..."
    size_t at = run.output.find("screenshot: ");
    // Stops here when the line is missing, because substr would throw on npos.
    ASSERT_NE(at, std::string::npos) << run.output;
    // Cut at the line's end, so that the colour loop below runs out there and does not feed later
    // output to ParseHex.
    std::istringstream line(run.output.substr(at, run.output.find('\n', at) - at));
    std::string word, file, size, bg;
    // word swallows the labels in turn: "screenshot:", "background" and "donuts". What is left on
    // the line is colours.
    line >> word >> file >> size >> word >> bg >> word;
    std::vector<Rgb> donuts;
    while (line >> word) donuts.push_back(ParseHex(word));
    EXPECT_EQ(file, shot.string());
    // With an empty list the loop over donut colours at the end would check nothing and pass.
    ASSERT_FALSE(donuts.empty()) << "the scene shows donuts";

    int w = 0, h = 0, n = 0;
    // The final 3 asks for three bytes per pixel whatever the file holds, which the i * 3 below
    // relies on; n receives the file's own channel count.
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << stbi_failure_reason();
    EXPECT_EQ(std::to_string(w) + "x" + std::to_string(h), size);
    EXPECT_EQ(w, 540) << "the window's default size";
    EXPECT_EQ(h, 960);

    const Rgb back = ParseHex(bg);
    size_t total = static_cast<size_t>(w) * h, background = 0, differentFromFirst = 0;
    std::vector<size_t> donutPixels(donuts.size(), 0);
    for (size_t i = 0; i < total; ++i) {
        const unsigned char* p = px + i * 3;
        if (std::abs(p[0] - back.r) <= 2 && std::abs(p[1] - back.g) <= 2 &&
            std::abs(p[2] - back.b) <= 2)
            ++background;
        if (p[0] != px[0] || p[1] != px[1] || p[2] != px[2]) ++differentFromFirst;
        // No break here: a pixel may count for several donuts whose colours are alike up to
        // brightness.
        for (size_t d = 0; d < donuts.size(); ++d)
            if (ShowsLit(p, donuts[d])) ++donutPixels[d];
    }
    stbi_image_free(px);
    // At 540x960 there are 518400 pixels, so more than 51840 must differ from the first one and
    // more than 25920 must show the background.
    EXPECT_GT(differentFromFirst, total / 10) << "the picture is not one flat colour";
    EXPECT_GT(background, total / 20) << "the camera's background shows";
    for (size_t d = 0; d < donuts.size(); ++d)
        EXPECT_GT(donutPixels[d], 30u) << "donut colour " << d << " shows";
    fs::remove_all(dir);
#endif
}

// The bot's sessions never play into the player's own store: without --save they play on one in
// memory and say so.
TEST(WindowSmokeTest, AutoplayWithoutSavePlaysOnAThrowawayStore) {
#ifndef SUGARLOOP_BIN
    GTEST_SKIP() << "the sugarloop program is not built";
#else
    REQUIRE_DISPLAY();
    fs::path dir = fs::temp_directory_path() / ("sl-throwaway-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Every default place for data leads into the test's directory, so the player's own files stay
    // out of it and a store written by mistake would turn up where the checks below look.
    const std::string env =
        "env -u SUGARLOOP_DATA_DIR XDG_DATA_HOME=" + (dir / "data").string() +
        " XDG_STATE_HOME=" + (dir / "state").string() + " HOME=" + (dir / "home").string() +
        " LSAN_OPTIONS=suppressions=" + SL_LSAN_SUPPRESSIONS + ":print_suppressions=0 ";
    ProgramRun run = RunProgram(env + SUGARLOOP_BIN " --autoplay --quit-after 3 --no-sound 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("--autoplay plays on a throwaway store in memory"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(dir / "data" / "sugarloop" / "prefs.sqlite3"));
    // The place used for data under HOME when XDG_DATA_HOME is not followed.
    EXPECT_FALSE(fs::exists(dir / "home" / ".local" / "share" / "sugarloop" / "prefs.sqlite3"));
    EXPECT_FALSE(fs::exists(dir / "state" / "sugarloop" / "analytics" / "game_analytics.jsonl"));
    fs::remove_all(dir);
#endif
}

// A level file played in the window is played again when it changes on disk; a broken save
// leaves the game running on the last good version.
TEST(WindowSmokeTest, LevelFileIsReloadedWhenItChanges) {
#ifndef SUGARLOOP_BIN
    GTEST_SKIP() << "the sugarloop program is not built";
#else
    REQUIRE_DISPLAY();
    fs::path dir = fs::temp_directory_path() / ("sl-reload-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path level = dir / "mine.json";
    // The broken version is still well-formed JSON; its cake lies at 9999 on a level 200 long. The
    // name tells the versions apart in the program's output.
    auto writeLevel = [&](const std::string& name, bool broken) {
        fs::path tmp = dir / "next.json";
        std::ofstream(tmp)
            << "{\"name\": \"" << name << "\", \"length\": 200, \"items\": ["
            << "{\"kind\": \"donut\", \"z\": 20}, {\"kind\": \"endline\", \"z\": 150},"
            << (broken ? "{\"kind\": \"cake\", \"z\": 9999}" : "{\"kind\": \"cake\", \"z\": 165}")
            << "]}";
        // The stream above is a temporary, closed at the end of its statement, so the text is
        // complete before the rename puts it in place.
        fs::rename(tmp, level);  // a whole file at once, as editors save
    };
    writeLevel("First draft", false);

    // Guards output and done, which the reader thread writes while waitFor reads them.
    std::mutex mutex;
    std::string output;
    bool done = false;
    // Reading the pipe blocks, so it gets its own thread while this one edits the level. Nothing
    // may return before the join, ASSERT included: destroying a running std::thread ends the whole
    // test program.
    std::thread program([&] {
        std::string cmd = "LSAN_OPTIONS=suppressions=" SL_LSAN_SUPPRESSIONS
                          ":print_suppressions=0 " SUGARLOOP_BIN " --level " +
                          level.string() + " --quit-after 7 --no-sound --save " +
                          (dir / "save").string() + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        char buf[512];
        while (p && fgets(buf, sizeof buf, p)) {
            std::lock_guard lock(mutex);
            output += buf;
        }
        if (p) pclose(p);
        // Set even if popen failed, so that waitFor gives up at once instead of sitting out its
        // time.
        std::lock_guard lock(mutex);
        done = true;
    });
    // Searches everything printed since the start, so a text to wait for must not have appeared
    // earlier. The text is looked for before done, so a program's last words still count.
    auto waitFor = [&](const std::string& what, double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            {
                // Held in a block of its own, so the reader can add output during the sleep.
                std::lock_guard lock(mutex);
                if (output.find(what) != std::string::npos) return true;
                if (done) return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    bool started = waitFor("Window 540x960", 60);
    if (started) {
        // Both edits have to fit into the 7 seconds the program runs; the two pauses take 2.4 of
        // them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        writeLevel("Second draft", true);
        // The result is dropped because the checks after the join look at the full output.
        waitFor("Level file not reloaded", 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        writeLevel("Final cut", false);
        waitFor("Final cut", 5);
    }
    // Waits for the program to quit by itself; from here on output is read without the lock.
    program.join();
    EXPECT_TRUE(started) << output;
    EXPECT_NE(output.find("Level file not reloaded"), std::string::npos) << output;
    // In parentheses, as the reload message prints a level's name, so this looks for a reload of
    // the broken version.
    EXPECT_EQ(output.find("(Second draft)"), std::string::npos) << output;
    EXPECT_NE(output.find("Level file reloaded: " + level.string() + " (Final cut)"),
              std::string::npos)
        << output;
    fs::remove_all(dir);
#endif
}

}  // namespace
