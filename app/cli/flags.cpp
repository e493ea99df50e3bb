/*
 * Builds the command line that the window and the simulator share and turns wrong arguments into
 * messages that say what would be right. The SharedCommandLine constructor registers the options
 * on a CLI11 app, bound straight to the caller's SharedFlags, so parsing fills that struct and it
 * has to outlive the parse. Each validator sees the raw text and returns an empty string to accept
 * it. The order is constructor, app.parse, then Finish, which reads what only the parsed options
 * know.
 */
#include "app/cli/flags.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/autoplay/script.hpp"
#include "app/autoplay/seed.hpp"

#ifndef SUGARLOOP_VERSION
#define SUGARLOOP_VERSION "unknown"
#endif

namespace cli {

namespace {

// A flag of one program only, as the other program answers it.
struct OwnFlag {
    // A name must not be registered on the same app elsewhere: CLI11 throws OptionAlreadyAdded for
    // a second one, so a flag that becomes shared has to leave these tables.
    const char* name;
    // Picks between an option and a flag in RefuseOwnFlags, so that the X in "--levels X" is taken
    // as its value and not as a stray argument.
    bool takesValue;
    const char* instead;  // what to do in the program that does not have it
};

// The window's own flags, as the simulator answers them.
constexpr OwnFlag kWindowOnly[] = {
    {"--screenshot", true,
     "the simulator draws nothing; run sugarloop (under xvfb-run without a display)"},
    {"--at", true, "it times --screenshot; --snapshot-at SECONDS prints the game's state here"},
    {"--stats", false, "--frame-times prints the simulator's frame times"},
    {"--demo", false, "--scene INDEX runs a scene of the engine headless"},
    {"--no-sound", false, "the simulator plays no sound: leave it out"},
    {"--no-vsync", false, "the simulator waits for no display: leave it out"},
    {"--record-input", true,
     "--record FILE writes every observable change here; --script FILE replays a recorded input"},
};

// The simulator's own flags, as the window answers them.
constexpr OwnFlag kSimulatorOnly[] = {
    {"--levels", true, "the window plays on from level to level; --level-number K picks the first"},
    {"--steer", true, "--autoplay lets the bot steer"},
    {"--bonus", false, "run sugarloop-sim --level FILE --bonus"},
    {"--trace", false, "run sugarloop-sim with it"},
    {"--frame-times", false, "--stats prints the window's frame times"},
    {"--max-seconds", true, "--quit-after SECONDS ends the window's session"},
    {"--app-version", true, "run sugarloop-sim with it"},
    {"--offline", false, "run sugarloop-sim with it"},
    {"--memory-mb", true, "run sugarloop-sim with it"},
    {"--back-at", true, "press Escape, or run sugarloop-sim with it"},
    {"--pause-at", true, "run sugarloop-sim with it"},
    {"--resume-at", true, "run sugarloop-sim with it"},
    {"--script", true,
     "the window records one with --record-input; sugarloop-sim --script replays it"},
    {"--record", true, "--record-input FILE saves the game as played"},
    {"--snapshot-at", true, "--screenshot FILE --at SECONDS saves a picture"},
    {"--result", true, "run sugarloop-sim with it"},
    {"--memory-log", true, "run sugarloop-sim with it"},
    {"--summary-keep", true, "run sugarloop-sim with it"},
    {"--clock", true, "the window uses the real clock"},
    {"--services", true, "run sugarloop-sim with it"},
    {"--services-after", true, "run sugarloop-sim with it"},
    {"--scene", true, "--demo shows the engine demo scene"},
    {"--frames", true, "--demo shows the engine demo scene"},
    {"--quiet", false, "the window prints no summary: leave it out"},
    {"--pretty", false, "the window prints no JSON: leave it out"},
};

// The other program's flags are known, hidden from --help, and refused with what to do.
template <size_t N>
void RefuseOwnFlags(CLI::App& app, const OwnFlag (&flags)[N], Program owner) {
    // The owner is the program that has the flag, not the one being run: the window passes
    // Program::Simulator with the simulator's table.
    const std::string where = owner == Program::Window ? "only in the window (sugarloop)"
                                                       : "only in the simulator (sugarloop-sim)";
    for (const OwnFlag& f : flags) {
        // The lambdas below run during parsing, after this loop has ended, so they hold their own
        // copy of the message.
        const std::string name = f.name, message = name + " is " + where + ": " + f.instead;
        if (f.takesValue) {
            // Zero or one value is accepted, so --script alone gets the hint too and not a
            // complaint about a missing argument.
            app.add_option(name,
                           [message](const CLI::results_t&) -> bool {
                               throw CLI::ValidationError(message);
                           })
                ->expected(0, 1)
                ->group("");
        } else {
            app.add_flag_callback(name, [message] { throw CLI::ValidationError(message); })
                ->group("");
        }
    }
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

const char* ProgramName(Program p) {
    return p == Program::Window ? "sugarloop" : "sugarloop-sim";
}

const char* Version() {
    return SUGARLOOP_VERSION;
}

void AddVersion(CLI::App& app, const char* program) {
    app.set_version_flag("--version", std::string(program) + " " + Version(),
                         "Print the program's version and exit");
}

// Builds the message once and captures everything by value, because the validator outlives this
// call. The limit itself is allowed: with most at 86400, 86400 passes and 86400.5 is refused.
CLI::Validator Seconds(double most, bool positive) {
    char range[64];
    std::snprintf(range, sizeof range, "%s %g", positive ? "more than 0 and at most" : "from 0 to",
                  most);
    const std::string expect = std::string("must be a finite number of seconds ") + range;
    return CLI::Validator(
        [most, positive, expect](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // An empty text needs its own test: strtod leaves end at its start, which is also its
            // end, and yields 0. Comparing end refuses trailing text such as "5s", and isfinite
            // refuses nan, which would pass the comparisons that follow.
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0 ||
                (positive && v == 0) || v > most)
                return expect + ", not " + Quoted(text);
            return {};
        },
        "");
}

// Both bounds are allowed. They are compared as 64-bit numbers, so with an int's limit as hi a
// larger value is refused with this message.
CLI::Validator WholeNumber(int64_t lo, int64_t hi) {
    const std::string expect =
        "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [lo, hi, expect](std::string& text) -> std::string {
            int64_t v = 0;
            const char* first = text.data();
            const char* last = first + text.size();
            // from_chars takes no plus sign, so one is skipped; a lone "+" leaves nothing to read
            // and fails with invalid_argument.
            if (first != last && *first == '+') ++first;
            const auto [end, ec] = std::from_chars(first, last, v);
            if (text.empty() || ec != std::errc() || end != last || v < lo || v > hi)
                return expect + ", not " + Quoted(text);
            return {};
        },
        "");
}

// Only judges the text; the parsed value is dropped and CLI11 converts the text into the flag's
// field itself.
CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!sim::ParseSeed(text))
                return std::string("must be ") + sim::kSeedRange + ", not " + Quoted(text);
            return {};
        },
        "");
}

// The match is exact, case included. The list reads "a, b or c" for three words and "plain or
// player" for the two given to --screens.
CLI::Validator OneOf(std::vector<std::string> words) {
    std::string list;
    for (size_t i = 0; i < words.size(); ++i)
        list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return CLI::Validator(
        [words, list](std::string& text) -> std::string {
            for (const std::string& w : words)
                if (text == w) return {};
            return "must be " + list + ", not " + Quoted(text);
        },
        "");
}

// The options hold references into f, and seed_ points at an option the app owns, so both app and
// f must live until Finish has run.
SharedCommandLine::SharedCommandLine(CLI::App& app, Program program, SharedFlags& f) : flags_(f) {
    AddVersion(app, ProgramName(program));
    const bool window = program == Program::Window;
    seed_ = app.add_option("--seed", f.seed, "Seed of the random source")
                ->type_name("SEED")
                ->check(Seed())
                ->capture_default_str();
    // The largest number leaves room for the level after it.
    app.add_option("--level-number", f.levelNumber,
                   window ? "Start at level K (the saved level number)"
                          : "Saved level number before the game starts")
        ->type_name("K")
        ->check(WholeNumber(1, std::numeric_limits<int>::max() - 1));
    app.add_option("--level", f.levelFile,
                   window ? "Play this level file (reloaded when it changes on disk)"
                          : "Play this level file instead of the built-in levels")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    // Kept in a variable because --memory excludes it: CLI11 refuses a command line that gives
    // both.
    auto* save =
        app.add_option("--save", f.saveDir, "Keep the saved progress in DIR")->type_name("DIR");
    app.add_flag("--memory", f.memory,
                 window ? "Keep the saved progress in memory only: nothing is saved"
                        : "Keep the saved progress in memory only (the default)")
        ->excludes(save);
    app.add_flag("--autoplay", f.autoplay,
                 window ? "A bot steers and answers the screens"
                        : "The bot steers and answers the screens (always, unless --script "
                          "plays alone)");
    app.add_option("--screens", f.screens,
                   "How the bot answers the screens: plain (collect, leave and skip every "
                   "offer), or player (a seeded player who now and then watches adverts, shops, "
                   "claims the daily prize and revives)")
        ->capture_default_str()
        ->check(OneOf({"plain", "player"}));
    app.add_option("--quit-after", f.quitAfter,
                   "End the session after this many simulated seconds (up to a day)")
        ->type_name("SECONDS")
        ->check(Seconds(sim::kLongestSession));
    app.add_option("--ads", f.adsScript, "The ad network's script (see sdk/ads/README.md)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--remote-config", f.remoteConfig,
                   "The remote configuration server's document (see sdk/remote_config/README.md)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    // Repeated flags gather in the vector as typed; the part after @ is not checked here.
    app.add_option("--tap", f.taps,
                   "Press the button on the node NAME once, as soon as it can be pressed at or "
                   "after SECONDS (repeatable)")
        ->type_name("NAME[@SECONDS]");
    if (window)
        RefuseOwnFlags(app, kSimulatorOnly, Program::Simulator);
    else
        RefuseOwnFlags(app, kWindowOnly, Program::Window);
}

// count() tells an explicit "--seed 1" from the default of 1, which look the same in flags_.seed.
// Before the parse it is still 0, so seedGiven would come out false.
void SharedCommandLine::Finish() {
    flags_.seedGiven = seed_->count() > 0;
}

}  // namespace cli
