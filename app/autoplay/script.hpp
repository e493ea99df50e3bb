#pragma once
// The script format a player's session is written in, by hand or by the window's
// --record-input: one command a line, "TIME COMMAND ARGS...". TIME is simulated seconds since the
// process started, or "+SECONDS" after the previous line's time. '#' starts a comment. See
// app/sim/README.md for the commands.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/input.hpp"

namespace sim {

// A session lasts at most a day of simulated time and a frame at least a millisecond: a script
// (or a flag) asking for more would make a run that never ends.
inline constexpr double kLongestSession = 86400;
inline constexpr double kShortestFrame = 0.001;

enum class ScriptVerb {
    Steer,         // a: target x
    Release,       // lifts the finger
    Press,         // text: button name; whenVisible
    Back,          // the back key
    Pause,         // the app goes to the background
    Resume,        // and comes back
    AdvanceClock,  // a: hours on the wall clock
    Quit,          // the session ends before this frame
    Snapshot,      // prints the state of the game
    Frame,         // a: seconds each frame lasts from now on
    Pointer,       // text: "down", "move" or "up"; a, b: screen pixels (origin bottom-left)
    Key,           // key; down
    Axis,          // a: the steering axis (a gamepad's stick), -1 … 1
    Screen,        // a, b: screen size in pixels
};

struct ScriptLine {
    double time = 0;
    ScriptVerb verb = ScriptVerb::Release;
    double a = 0, b = 0;
    std::string text;
    bool whenVisible = false;
    engine::Key key = engine::Key::Escape;
    bool down = false;
    int number = 0;  // line number in the file
};

struct Script {
    std::string file;
    std::optional<uint64_t> seed;   // "seed N"
    std::vector<ScriptLine> lines;  // in time order
};

// A malformed line, with the file, line number and reason in what().
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

Script ParseScript(const std::string& text, const std::string& file);
Script LoadScript(const std::string& path);  // throws ScriptError

// Writing lines: times and numbers with all their digits, so a replay lands on the same frames.
std::string FormatNumber(double v);
const char* KeyName(engine::Key k);

}  // namespace sim
