#pragma once
// The command line both game programs share: the window (sugarloop) and the simulator
// (sugarloop-sim) take the same flags for what they both do, say "--version", refuse each other's
// own flags by name with what to do instead, and check every number against the bounds they
// print.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class Program { Window, Simulator };

const char* ProgramName(Program p);  // "sugarloop", "sugarloop-sim"
const char* Version();               // the project's version

// What both programs take.
struct SharedFlags {
    uint64_t seed = 1;
    bool seedGiven = false;
    std::optional<int> levelNumber;
    std::optional<std::string> levelFile;
    std::optional<std::string> saveDir;
    bool memory = false;    // an in-memory store, whatever --save would say
    bool autoplay = false;  // the bot steers and answers the screens
    std::string screens = "plain";
    std::optional<double> quitAfter;  // simulated seconds
    std::optional<std::string> adsScript;
    std::optional<std::string> remoteConfig;
    std::vector<std::string> taps;
};

// Adds the shared flags, "--version" and the other program's own flags (refused with a hint).
// Call Finish after parsing.
class SharedCommandLine {
  public:
    SharedCommandLine(CLI::App& app, Program program, SharedFlags& flags);
    void Finish();  // fills what parsing leaves (seedGiven)

  private:
    CLI::Option* seed_ = nullptr;
    SharedFlags& flags_;
};

// "--version" printing "PROGRAM VERSION".
void AddVersion(CLI::App& app, const char* program);

// Checks, each naming its bounds in its message.
// Simulated seconds, finite, from 0 (above 0 when `positive`) to `most`.
CLI::Validator Seconds(double most, bool positive = false);
// A whole number from lo to hi, written in digits.
CLI::Validator WholeNumber(int64_t lo, int64_t hi);
// A seed as the scripts take it (app/autoplay/seed.hpp).
CLI::Validator Seed();
// One of the words listed; the message lists them all.
CLI::Validator OneOf(std::vector<std::string> words);

}  // namespace cli
