// sugarloop: the game in a window. Simulated time advances 1/60 s per frame, whatever the wall
// clock does, so a run with the same flags is the same run.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/autoplay/autoplayer.hpp"
#include "app/autoplay/input_recorder.hpp"
#include "content/content.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "front/demo_scene.hpp"
#include "front/input_bridge.hpp"
#include "front/window_app.hpp"

namespace {

struct Args {
    bool autoplay = false;
    std::string screenshot;
    double at = 2.0;
    std::optional<double> quitAfter;
    bool stats = false;
    std::optional<int> levelNumber;
    uint64_t seed = 1;
    std::optional<std::string> saveDir;
    bool demo = false;
    bool sound = true;
    bool vsync = true;
    std::optional<std::string> recordInput;
};

// The game's scenes from the boot scene on, or the engine demo scene with --demo.
void BuildScenes(engine::World& world, const Args& args) {
    if (args.demo) {
        front::BuildDemoScene(world);
        return;
    }
    if (args.levelNumber) world.prefs().SetInt("Level", *args.levelNumber);
    sugarloop::content::RegisterScenes(world);
    world.scenes().LoadNow(sugarloop::content::kBootScene);
}

// What --autoplay runs before each frame.
std::function<void(engine::World&, front::InputBridge&, double)> Autoplay(const Args& args) {
    if (!args.autoplay) return nullptr;
    if (args.demo) return front::DemoAutoplay;
    auto player = std::make_shared<sim::Autoplayer>();
    return
        [player](engine::World& world, front::InputBridge&, double) { player->BeforeFrame(world); };
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write (EFBIG), the save retries
    Args args;
    CLI::App cli{"Sugarloop: decorate donuts on the run"};
    cli.add_flag("--autoplay", args.autoplay, "A bot steers and answers the screens");
    cli.add_option("--screenshot", args.screenshot, "Save a PNG screenshot to FILE")
        ->type_name("FILE");
    cli.add_option("--at", args.at, "Simulated second at which the screenshot is taken")
        ->type_name("SECONDS");
    cli.add_option("--quit-after", args.quitAfter, "Quit after this many simulated seconds")
        ->type_name("SECONDS");
    cli.add_flag("--stats", args.stats, "Print the median and 95th percentile frame time at exit");
    cli.add_option("--level-number", args.levelNumber, "Start at level K")->type_name("K");
    cli.add_option("--seed", args.seed, "Seed of the random source");
    cli.add_option("--save", args.saveDir, "Directory of the saved progress")->type_name("DIR");
    cli.add_flag("--demo", args.demo, "Show the engine demo scene");
    cli.add_flag("!--no-sound", args.sound, "Play no sound");
    cli.add_flag("!--no-vsync", args.vsync, "Do not wait for the display between frames");
    cli.add_option("--record-input", args.recordInput,
                   "Save the game as played to FILE, a script sugarloop-sim --script replays")
        ->type_name("FILE");
    CLI11_PARSE(cli, argc, argv);

    engine::World world(engine::WorldConfig{.seed = args.seed});
    world.MakeCurrent();
    try {
        world.AttachPreferences(engine::Preferences::OpenDefault(
            args.saveDir ? std::optional<std::filesystem::path>(*args.saveDir) : std::nullopt));
    } catch (const std::exception& e) {
        engine::Log::Warn("Saved progress unavailable ({}): playing without saving", e.what());
    }

    std::unique_ptr<sim::InputRecorder> recorder;
    try {
        if (args.recordInput) {
            recorder = std::make_unique<sim::InputRecorder>(*args.recordInput, args.seed, world);
            world.SetObserver(recorder.get());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sugarloop: %s\n", e.what());
        return 2;
    }
    // The world stops reporting before the recorder goes.
    struct Unobserve {
        engine::World& w;
        ~Unobserve() { w.SetObserver(nullptr); }
    } unobserve{world};

    front::RunOptions run;
    run.window.vsync = args.vsync;
    run.autoplay = Autoplay(args);
    run.screenshotFile = args.screenshot;
    run.screenshotAt = args.at;
    run.quitAfter = args.quitAfter;
    run.printStats = args.stats;
    run.sound = args.sound;
    // A scripted run (autoplay with an end) goes as fast as frames are drawn.
    run.paceToWallClock = !(args.autoplay && args.quitAfter);
    try {
        front::WindowApp app(world, run);
        BuildScenes(world, args);
        const int status = app.Run();
        if (recorder) recorder->Finish(world);
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sugarloop: %s\n", e.what());
        return 2;
    }
}
