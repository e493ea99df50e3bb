#pragma once
// One simulator run: boots the game (scenes 0 -> 1 -> 2), plays levels through the game's own
// level cycle with a steering, answers the screens, and prints the JSON summaries.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/screen_player.hpp"
#include "engine/app/wall_clock.hpp"

namespace engine {
class World;
}

namespace sim {

struct SessionOptions {
    uint64_t seed = 1;
    std::optional<int> levelNumber;        // saved "Level" before the gameplay scene loads
    std::optional<std::string> levelFile;  // play this level file instead of the built-in list
    bool bonus = false;                    // ask for a bonus level for the first level set up
    std::optional<std::string> saveDir;    // a preference file there; otherwise in memory
    std::string steer = "bot";
    double maxSeconds = 120;  // per run
    int levels = 1;
    std::optional<double> quitAfter;  // the session ends at this simulated time at the latest
    bool pretty = false;              // indented JSON objects
    bool humanSummary = false;        // a line per level and one at the end, on stderr
    bool trace = false;               // chain changes on stderr
    bool frameTimes = false;          // wall time of the game's frames by phase, on stderr
    // What the device tells the game.
    std::optional<std::string> appVersion;
    bool offline = false;
    std::optional<int> memoryMb;
    // Simulated seconds (since the start) at which the player presses the back key, or the app
    // goes to the background and comes back.
    std::optional<double> backAt, pauseAt, resumeAt;
    // A script of the player's actions (app/sim/README.md); without one, or with an explicit
    // steering next to it, the bot plays and the script's own actions win.
    std::optional<std::string> script;
    bool seedGiven = false, steerGiven = false;
    std::optional<std::string> record;  // a JSON line per observable change; "-" is stdout
    std::vector<double> snapshotAt;
    std::optional<std::string> result;     // the end state a replay is compared by
    std::optional<std::string> memoryLog;  // memory in use after every level (memory_log.hpp)
    // How many advert records, analytics events and service log lines the final summary keeps
    // (the latest); unset: all of them.
    std::optional<size_t> summaryKeep;
    // How the screens between the runs are answered.
    ScreenPolicy screens = ScreenPolicy::Plain;
    // Where the device's clock starts; it then runs with the simulated time.
    engine::WallClock::TimePoint clockStart = DefaultClockStart();

    static engine::WallClock::TimePoint DefaultClockStart() {
        using namespace std::chrono;
        return sys_days{year{2024} / January / 15} + hours{9};
    }
    // The services: the ad network's script, the remote configuration server's document, what
    // the dependency check reports and how long after its start it completes.
    std::optional<std::string> adsScript;
    std::optional<std::string> remoteConfig;
    std::string services = "ok";
    double servicesAfter = 0.5;
    // Buttons the player presses ("NAME" or "NAME@SECONDS", see taps.hpp).
    std::vector<std::string> taps;
    // Called before every turn of the session's loop (what the player does, the frame, what the
    // player sees after it), with the phase of the run: for the benches and tests that count
    // what a frame costs.
    std::function<void(engine::World&, const char* phase)> beforeFrame;
};

// Returns the process exit code.
int RunSession(const SessionOptions& options, std::ostream& out);

// The engine demo: loads a scene and runs frames, then prints the final object.
int RunScene(const SessionOptions& options, int scene, int frames, std::ostream& out);

}  // namespace sim
