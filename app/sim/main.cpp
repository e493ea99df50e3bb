// sugarloop-sim: plays the game headless and prints what happened as JSON, one object per level
// played and a final one with the saved preferences.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>

#include "app/autoplay/script.hpp"
#include "app/cli/flags.hpp"
#include "content/content.hpp"
#include "session.hpp"

namespace {

// bot, straight, or a steering file that exists.
const CLI::Validator kSteering(
    [](std::string& text) -> std::string {
        // The error_code overload makes a failed lookup answer false instead of throwing, so a
        // path that cannot be examined ends in the message below like a missing one.
        std::error_code ec;
        // The two words are tested first, so a steering file that is itself named bot has to be
        // given as ./bot. Character devices pass, so /dev/null works as an empty file; a directory
        // does not. CLI11 takes the empty string as "accepted" and other text as the error to
        // print.
        if (text == "bot" || text == "straight" || std::filesystem::is_regular_file(text, ec) ||
            std::filesystem::is_character_file(text, ec))
            return {};
        return "must be bot, straight or a file of lines \"seconds x\", not \"" + text +
               "\" (no such file)";
    },
    "");

}  // namespace

// Options given here go straight into `o`; those handled by SharedCommandLine land in `shared` and
// are copied over after parsing. Then either the engine demo or a session runs, and its return
// value becomes the exit code. A bad --clock or an exception from the run gives 2.
int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write (EFBIG), the save retries
    sim::SessionOptions o;
    cli::SharedFlags shared;
    std::optional<int> scene;
    int frames = 600;
    bool quiet = false;
    // --levels stops one below this, so levels + 1 still fits an int.
    constexpr int kMostCount = std::numeric_limits<int>::max();
    const double kDay = sim::kLongestSession;

    CLI::App cli{"Sugarloop simulator: plays levels headless and prints JSON summaries"};
    cli::SharedCommandLine common(cli, cli::Program::Simulator, shared);
    cli.add_flag("--bonus", o.bonus, "Ask for a bonus level for the first level");
    // The option is kept because o.steer has a default: its value cannot tell whether the user
    // typed --steer, but count() can.
    auto* steerOpt =
        cli.add_option("--steer", o.steer, "bot, straight, or a file of lines \"seconds x\"")
            ->type_name("bot|straight|FILE")
            ->capture_default_str()
            ->check(kSteering);
    cli.add_option("--max-seconds", o.maxSeconds, "Give a run up after this many simulated seconds")
        ->capture_default_str()
        ->check(cli::Seconds(kDay, true));
    cli.add_option("--levels", o.levels, "Play this many levels in a row")
        ->capture_default_str()
        ->check(cli::WholeNumber(1, kMostCount - 1));
    cli.add_flag("--quiet", quiet, "Print no summary for people on stderr (the JSON stays)");
    cli.add_flag("--pretty", o.pretty, "Indent the JSON objects on stdout");
    cli.add_flag("--trace", o.trace, "Print every change of the chain to stderr");
    cli.add_flag("--frame-times", o.frameTimes,
                 "Print the wall time of the game's frames while running, finishing and between");
    cli.add_option("--app-version", o.appVersion, "Version the application reports")
        ->type_name("TEXT");
    cli.add_flag("--offline", o.offline, "The device has no internet connection");
    cli.add_option("--memory-mb", o.memoryMb, "Memory of the device in megabytes")
        ->type_name("N")
        ->check(cli::WholeNumber(1, kMostCount));
    cli.add_option("--back-at", o.backAt, "Press the back key at this simulated time")
        ->type_name("SECONDS")
        ->check(cli::Seconds(kDay));
    cli.add_option("--pause-at", o.pauseAt, "Send the app to the background at this time")
        ->type_name("SECONDS")
        ->check(cli::Seconds(kDay));
    cli.add_option("--resume-at", o.resumeAt, "Bring the app back at this time")
        ->type_name("SECONDS")
        ->check(cli::Seconds(kDay));
    cli.add_option("--script", o.script,
                   "Play the player's actions in FILE (see app/sim/README.md)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    cli.add_option("--record", o.record,
                   "Write every observable change as JSON lines to FILE (- for stdout)")
        ->type_name("FILE");
    // take_all gathers the values of repeated options, so --snapshot-at 5 --snapshot-at 9 gives
    // two times.
    cli.add_option("--snapshot-at", o.snapshotAt,
                   "Print the state of the game at this time (repeatable)")
        ->type_name("SECONDS")
        ->check(cli::Seconds(kDay))
        ->take_all();
    cli.add_option("--result", o.result,
                   "Write the end state (chain, money, saved progress) to FILE")
        ->type_name("FILE");
    cli.add_option("--memory-log", o.memoryLog,
                   "Write the resident set and the heap in use after every level to FILE")
        ->type_name("FILE");
    cli.add_option("--summary-keep", o.summaryKeep,
                   "Keep only the latest N advert records, analytics events and service log "
                   "lines for the final summary (default: all), as the game does on a device")
        ->type_name("N")
        ->check(cli::WholeNumber(1, kMostCount));
    // Kept as text and parsed by hand after CLI11 is done, so a wrong date is reported in this
    // program's own words.
    std::string clock;
    cli.add_option("--clock", clock, "The device clock at the start, e.g. 2024-01-15T09:00:00Z")
        ->type_name("DATETIME");
    // No check here: MakeServices parses the name and throws for an unknown one, which ends in the
    // catch below.
    cli.add_option("--services", o.services,
                   "What the service platform's dependency check reports: ok, fail or a status "
                   "name such as unavailable_missing")
        ->type_name("ok|fail|STATUS")
        ->capture_default_str();
    cli.add_option("--services-after", o.servicesAfter,
                   "Seconds from the start of the dependency check to its completion")
        ->type_name("SECONDS")
        ->capture_default_str()
        ->check(cli::Seconds(kDay));
    // `scene` is an optional because what selects the demo is its presence, not its value: an
    // index of 0 would still count as given.
    cli.add_option("--scene", scene, "Engine demo: load this scene and run frames")
        ->type_name("INDEX")
        ->check(
            cli::WholeNumber(sugarloop::content::kBootScene, sugarloop::content::kRestartScene));
    cli.add_option("--frames", frames, "Frames for --scene")
        ->capture_default_str()
        ->check(cli::WholeNumber(0, kMostCount));
    // On a parse error or --help this macro returns from main with CLI11's exit code, so the code
    // below sees checked values.
    CLI11_PARSE(cli, argc, argv);
    // Has to come after parsing and before the copies below, which read the finished `shared`.
    common.Finish();
    o.seed = shared.seed;
    o.seedGiven = shared.seedGiven;
    o.levelNumber = shared.levelNumber;
    o.levelFile = shared.levelFile;
    o.saveDir = shared.saveDir;
    o.adsScript = shared.adsScript;
    o.remoteConfig = shared.remoteConfig;
    o.taps = shared.taps;
    o.quitAfter = shared.quitAfter;
    // The bot always plays, unless a script plays alone: --autoplay, like --steer, makes it play
    // next to the script.
    o.steerGiven = steerOpt->count() > 0 || shared.autoplay;
    o.screens = sim::ParseScreenPolicy(shared.screens);
    o.humanSummary = !quiet;
    // Empty means the option was left out, and o.clockStart keeps its default.
    if (!clock.empty()) {
        auto start = engine::ParseRoundTrip(clock);
        if (!start) {
            std::fprintf(stderr, "sugarloop-sim: --clock: \"%s\" is not a date and time\n",
                         clock.c_str());
            return 2;
        }
        o.clockStart = *start;
    }

    try {
        // --scene wins over a session; the options that concern levels do not stop it.
        if (scene) return sim::RunScene(o, *scene, frames, std::cout);
        return sim::RunSession(o, std::cout);
    } catch (const std::exception& e) {
        // Errors go to stderr so that they do not mix with the JSON on stdout.
        std::fprintf(stderr, "sugarloop-sim: %s\n", e.what());
        return 2;
    }
}
