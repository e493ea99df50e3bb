/*
 * Changes a real file in a temporary directory and asks the watch about it at times the test makes
 * up, so seconds pass without waiting.
 */
#include "front/file_watch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// the watch looks at it.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::trunc) << text;
}

TEST(FileWatchTest, ReportsEachChangeOnceAndLooksAtMostOncePerInterval) {
    // The process id keeps test programs running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("sl-watch-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "level.json";
    Write(file, "{}");
    front::FileWatch watch(file, 1000ms);
    auto t = front::FileWatch::Clock::now();
    EXPECT_FALSE(watch.Changed(t)) << "nothing changed since the watch began";

    Write(file, "{\"length\": 100}");
    EXPECT_FALSE(watch.Changed(t + 500ms)) << "not looked at again within the interval";
    EXPECT_TRUE(watch.Changed(t + 1000ms));
    EXPECT_FALSE(watch.Changed(t + 2000ms)) << "one change is reported once";

    // Same size, new time.
    fs::last_write_time(file, fs::last_write_time(file) + 2s);
    EXPECT_TRUE(watch.Changed(t + 3000ms));

    // Replaced by way of a missing file: the return counts, the gap does not.
    fs::remove(file);
    EXPECT_FALSE(watch.Changed(t + 4000ms));
    Write(file, "{\"length\": 200}");
    EXPECT_TRUE(watch.Changed(t + 5000ms));
    fs::remove_all(dir);
}

}  // namespace
