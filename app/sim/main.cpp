// sugarloop-sim: plays the game headless and prints what happened as JSON, one object per level
// played and a final one with the saved preferences.
#include <CLI/CLI.hpp>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "session.hpp"

namespace {

// Seconds must be ordinary numbers: "nan" or "inf" would make a run that never ends.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || !std::isfinite(v)) return "must be a finite number";
        return {};
    },
    "FINITE");

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write (EFBIG), the save retries
    sim::SessionOptions o;
    bool memory = false;
    std::optional<int> scene;
    int frames = 600;

    CLI::App cli{"Sugarloop simulator: plays levels headless and prints JSON summaries"};
    cli.add_option("--seed", o.seed, "Seed of the random source")->capture_default_str();
    cli.add_option("--level-number", o.levelNumber, "Saved level number before the game starts")
        ->type_name("K")
        ->check(CLI::PositiveNumber);
    cli.add_option("--level", o.levelFile, "Play this level file instead of the built-in levels")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    cli.add_flag("--bonus", o.bonus, "Ask for a bonus level for the first level");
    auto* save =
        cli.add_option("--save", o.saveDir, "Keep the saved progress in DIR")->type_name("DIR");
    cli.add_flag("--memory", memory, "Keep the saved progress in memory only (the default)")
        ->excludes(save);
    auto* seedOpt = cli.get_option("--seed");
    auto* steerOpt =
        cli.add_option("--steer", o.steer, "bot, straight, or a file of lines \"seconds x\"")
            ->type_name("bot|straight|FILE")
            ->capture_default_str();
    cli.add_option("--max-seconds", o.maxSeconds, "Give a run up after this many simulated seconds")
        ->capture_default_str()
        ->check(kFinite)
        ->check(CLI::PositiveNumber);
    cli.add_option("--levels", o.levels, "Play this many levels in a row")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    cli.add_flag("--trace", o.trace, "Print every change of the chain to stderr");
    cli.add_flag("--frame-times", o.frameTimes,
                 "Print the wall time of the game's frames while running, finishing and between");
    cli.add_option("--app-version", o.appVersion, "Version the application reports")
        ->type_name("TEXT");
    cli.add_flag("--offline", o.offline, "The device has no internet connection");
    cli.add_option("--memory-mb", o.memoryMb, "Memory of the device in megabytes")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    cli.add_option("--back-at", o.backAt, "Press the back key at this simulated time")
        ->type_name("SECONDS")
        ->check(kFinite)
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--pause-at", o.pauseAt, "Send the app to the background at this time")
        ->type_name("SECONDS")
        ->check(kFinite)
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--resume-at", o.resumeAt, "Bring the app back at this time")
        ->type_name("SECONDS")
        ->check(kFinite)
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--script", o.script,
                   "Play the player's actions in FILE (see app/sim/README.md)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    cli.add_option("--record", o.record,
                   "Write every observable change as JSON lines to FILE (- for stdout)")
        ->type_name("FILE");
    cli.add_option("--snapshot-at", o.snapshotAt,
                   "Print the state of the game at this time (repeatable)")
        ->type_name("SECONDS")
        ->check(kFinite)
        ->check(CLI::NonNegativeNumber)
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
        ->check(CLI::PositiveNumber);
    std::string screens = "plain", clock;
    cli.add_option("--screens", screens,
                   "plain: collect, leave and skip every offer; player: a seeded player who "
                   "sometimes watches adverts, shops, claims the daily prize and revives")
        ->capture_default_str()
        ->check(CLI::IsMember({"plain", "player"}));
    cli.add_option("--clock", clock, "The device clock at the start, e.g. 2024-01-15T09:00:00Z")
        ->type_name("DATETIME");
    cli.add_option("--ads", o.adsScript, "The ad network's script (see sdk/ads/README.md)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    cli.add_option("--remote-config", o.remoteConfig,
                   "The remote configuration server's document (see sdk/remote_config/README.md)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    cli.add_option("--services", o.services,
                   "What the service platform's dependency check reports: ok, fail or a status "
                   "name such as unavailable_missing")
        ->type_name("ok|fail|STATUS")
        ->capture_default_str();
    cli.add_option("--services-after", o.servicesAfter,
                   "Seconds from the start of the dependency check to its completion")
        ->type_name("SECONDS")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--tap", o.taps,
                   "Press the button on the node NAME once, as soon as it can be pressed at or "
                   "after SECONDS (repeatable)")
        ->type_name("NAME[@SECONDS]");
    cli.add_option("--scene", scene, "Engine demo: load this scene and run frames")
        ->type_name("INDEX");
    cli.add_option("--frames", frames, "Frames for --scene")->capture_default_str();
    CLI11_PARSE(cli, argc, argv);
    o.seedGiven = seedOpt->count() > 0;
    o.steerGiven = steerOpt->count() > 0;
    o.screens = sim::ParseScreenPolicy(screens);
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
        if (scene) return sim::RunScene(o, *scene, frames, std::cout);
        return sim::RunSession(o, std::cout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sugarloop-sim: %s\n", e.what());
        return 2;
    }
}
