// sugarloop: the game in a window. Simulated time advances 1/60 s per frame, whatever the wall
// clock does, so a run with the same flags is the same run.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ad_presenter.hpp"
#include "app/autoplay/autoplayer.hpp"
#include "app/autoplay/input_recorder.hpp"
#include "app/sim/taps.hpp"
#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "front/demo_scene.hpp"
#include "front/file_watch.hpp"
#include "front/input_bridge.hpp"
#include "front/storage_sync.hpp"
#include "front/window_app.hpp"
#include "game/services/game_services.hpp"

namespace {

struct Args {
    bool autoplay = false;
    std::string screens = "plain";
    std::string screenshot;
    double at = 2.0;
    std::optional<double> quitAfter;
    bool stats = false;
    std::optional<int> levelNumber;
    std::optional<std::string> levelFile;
    uint64_t seed = 1;
    std::optional<std::string> saveDir;
    bool demo = false;
    bool sound = true;
    bool vsync = true;
    std::optional<std::string> recordInput;
    std::optional<std::string> adsScript;
    std::optional<std::string> remoteConfig;
    std::vector<std::string> taps;
};

// The services of a play session: a real worker for the dependency check, the scripted ad
// network (friendly unless --ads names a script) and the remote configuration document.
std::unique_ptr<sugarloop::GameServices> MakeServices(engine::World& world, const Args& args) {
    sugarloop::GameServicesOptions o;
    if (args.adsScript) o.adScript = sdk::ads::NetworkScript::Load(*args.adsScript);
    if (args.remoteConfig) o.remoteDocument = *args.remoteConfig;
    return std::make_unique<sugarloop::GameServices>(world, std::move(o));
}

// Every regular slot the game can reach holds the file's level (level numbers past the slots
// replay a slot, and a saved restart index may name any of the built-in ones).
sugarloop::content::ContentOptions LevelContent(const sugarloop::content::LevelPlan& plan,
                                                int levelNumber) {
    sugarloop::content::ContentOptions content;
    // At most a hundred slots whatever is stored: past them the replay rule picks one.
    content.regular.assign(
        static_cast<size_t>(std::clamp<int64_t>(int64_t{levelNumber} + 1, 24, 100)), plan);
    content.bonus = {plan};
    return content;
}

// The game's scenes from the boot scene on, or the engine demo scene with --demo. Throws
// LevelError for a bad --level file.
void BuildScenes(engine::World& world, const Args& args) {
    if (args.demo) {
        front::BuildDemoScene(world);
        return;
    }
    if (args.levelNumber) world.prefs().SetInt("Level", *args.levelNumber);
    if (args.levelFile) {
        auto plan = sugarloop::content::LoadLevelFile(*args.levelFile,
                                                      sugarloop::content::SceneLevelRules());
        sugarloop::content::RegisterScenes(world,
                                           LevelContent(plan, world.prefs().GetInt("Level", 1)));
    } else {
        sugarloop::content::RegisterScenes(world);
    }
    world.scenes().LoadNow(sugarloop::content::kBootScene);
}

// Plays the level file again after it changed on disk: the gameplay scene is built anew from
// the new file, which sets the level up again. A file that does not load leaves the game as it
// is, with the reason in the log.
std::function<void(engine::World&)> LevelReloader(const Args& args) {
    if (!args.levelFile || args.demo) return nullptr;
    auto watch = std::make_shared<front::FileWatch>(*args.levelFile);
    return [watch](engine::World& world) {
        if (!watch->Changed(front::FileWatch::Clock::now())) return;
        try {
            auto plan = sugarloop::content::LoadLevelFile(watch->file(),
                                                          sugarloop::content::SceneLevelRules());
            sugarloop::content::RegisterScenes(
                world, LevelContent(plan, world.prefs().GetInt("Level", 1)));
            world.scenes().LoadScene(sugarloop::content::kGameplayScene);
            engine::Log::Info("Level file reloaded: {} ({})", watch->file().string(), plan.name);
        } catch (const std::exception& e) {
            engine::Log::Error("Level file not reloaded, the game goes on: {}", e.what());
        }
    };
}

// What --autoplay and --tap run before each frame. Throws std::invalid_argument for a bad --tap.
std::function<void(engine::World&, front::InputBridge&, double)> Autoplay(const Args& args) {
    if (args.demo) return args.autoplay ? front::DemoAutoplay : nullptr;
    std::shared_ptr<sim::Autoplayer> player;
    if (args.autoplay)
        player = std::make_shared<sim::Autoplayer>(sim::ParseScreenPolicy(args.screens), args.seed);
    std::shared_ptr<sim::Taps> taps;
    if (!args.taps.empty()) {
        std::vector<sim::TapRequest> list;
        for (const std::string& t : args.taps) list.push_back(sim::ParseTap(t));
        taps = std::make_shared<sim::Taps>(std::move(list));
    }
    if (!player && !taps) return nullptr;
    return [player, taps](engine::World& world, front::InputBridge&, double) {
        if (taps) taps->Press(world);
        if (player) player->BeforeFrame(world);
    };
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a file-size limit fails the write (EFBIG), the save retries
    Args args;
    CLI::App cli{"Sugarloop: decorate donuts on the run"};
    cli.add_flag("--autoplay", args.autoplay, "A bot steers and answers the screens");
    cli.add_option("--screens", args.screens,
                   "How the bot answers the screens: plain, or player (now and then it watches "
                   "adverts, shops, claims the daily prize and revives)")
        ->capture_default_str()
        ->check(CLI::IsMember({"plain", "player"}));
    cli.add_option("--screenshot", args.screenshot, "Save a PNG screenshot to FILE")
        ->type_name("FILE");
    cli.add_option("--at", args.at, "Simulated second at which the screenshot is taken")
        ->type_name("SECONDS");
    cli.add_option("--quit-after", args.quitAfter, "Quit after this many simulated seconds")
        ->type_name("SECONDS");
    cli.add_flag("--stats", args.stats, "Print the median and 95th percentile frame time at exit");
    cli.add_option("--level-number", args.levelNumber, "Start at level K")->type_name("K");
    cli.add_option("--level", args.levelFile,
                   "Play this level file (reloaded when it changes on disk)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    cli.add_option("--seed", args.seed, "Seed of the random source");
    cli.add_option("--save", args.saveDir, "Directory of the saved progress")->type_name("DIR");
    cli.add_flag("--demo", args.demo, "Show the engine demo scene");
    cli.add_flag("!--no-sound", args.sound, "Play no sound");
    cli.add_flag("!--no-vsync", args.vsync, "Do not wait for the display between frames");
    cli.add_option("--record-input", args.recordInput,
                   "Save the game as played to FILE, a script sugarloop-sim --script replays")
        ->type_name("FILE");
    cli.add_option("--ads", args.adsScript, "The ad network's script (see sdk/ads/README.md)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    cli.add_option("--remote-config", args.remoteConfig,
                   "The remote configuration server's document")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    cli.add_option("--tap", args.taps,
                   "Press the button on the node NAME once it can be pressed at or after SECONDS "
                   "(repeatable)")
        ->type_name("NAME[@SECONDS]");
    CLI11_PARSE(cli, argc, argv);

    engine::World world(engine::WorldConfig{.seed = args.seed});
    world.MakeCurrent();
    try {
        world.AttachPreferences(engine::Preferences::OpenDefault(
            args.saveDir ? std::optional<std::filesystem::path>(*args.saveDir) : std::nullopt,
            front::PlatformStorageSync()));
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
    std::unique_ptr<sugarloop::GameServices> services;
    std::unique_ptr<window::AdPresenter> adverts;
    if (!args.demo) {
        try {
            services = MakeServices(world, args);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sugarloop: %s\n", e.what());
            return 2;
        }
        adverts = std::make_unique<window::AdPresenter>(*services);
    }

    front::RunOptions run;
    if (adverts) {
        window::AdPresenter* a = adverts.get();
        run.beforeFrame = [a](front::WindowApp& app) { a->BeforeFrame(app); };
        run.interceptEvent = [a](front::WindowApp& app, const SDL_Event& e) {
            return a->Intercept(app, e);
        };
        run.drawOver = [a](front::WindowApp& app, const front::ViewRect& view) {
            a->Draw(app, view);
        };
    }
    run.window.vsync = args.vsync;
    if (!args.demo) run.framing = front::ChainFraming();
    try {
        run.autoplay = Autoplay(args);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "sugarloop: %s\n", e.what());
        return 2;
    }
    run.reload = LevelReloader(args);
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
