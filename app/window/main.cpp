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
#include "app/autoplay/script.hpp"
#include "app/cli/flags.hpp"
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

// The flags the simulator takes too, and the window's own.
struct Args : cli::SharedFlags {
    std::string screenshot;
    double at = 2.0;
    bool stats = false;
    bool demo = false;
    bool sound = true;
    bool vsync = true;
    std::optional<std::string> recordInput;
};

// Why the session plays on a throwaway store in memory, or nullptr for the player's own (or
// --save DIR): a bot's or a picture's session never changes the player's progress.
const char* ThrowawayReason(const Args& args) {
    if (args.saveDir) return nullptr;
    return args.memory                ? "--memory"
           : args.autoplay            ? "--autoplay"
           : !args.screenshot.empty() ? "--screenshot"
                                      : nullptr;
}

std::unique_ptr<engine::Preferences> OpenStore(const Args& args) {
    if (const char* why = ThrowawayReason(args)) {
        std::fprintf(stderr,
                     "sugarloop: %s plays on a throwaway store in memory and writes no "
                     "analytics; the saved progress is left as it is (--save DIR keeps this "
                     "session's)\n",
                     why);
        return engine::Preferences::InMemory();
    }
    return engine::Preferences::OpenDefault(
        args.saveDir ? std::optional<std::filesystem::path>(*args.saveDir) : std::nullopt,
        front::PlatformStorageSync());
}

// The services of a play session: a real worker for the dependency check, the scripted ad
// network (friendly unless --ads names a script) and the remote configuration document.
std::unique_ptr<sugarloop::GameServices> MakeServices(engine::World& world, const Args& args) {
    sugarloop::GameServicesOptions o;
    // Analytics files go beside a saved progress of its own, or nowhere for a throwaway one.
    if (args.saveDir)
        o.journal.directory = std::filesystem::path(*args.saveDir) / "analytics";
    else if (ThrowawayReason(args))
        o.journal.writeFile = false;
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
    cli::SharedCommandLine common(cli, cli::Program::Window, args);
    cli.add_option("--screenshot", args.screenshot, "Save a PNG screenshot to FILE")
        ->type_name("FILE");
    cli.add_option("--at", args.at, "Simulated second at which the screenshot is taken")
        ->type_name("SECONDS")
        ->capture_default_str()
        ->check(cli::Seconds(sim::kLongestSession));
    cli.add_flag("--stats", args.stats, "Print the median and 95th percentile frame time at exit");
    cli.add_flag("--demo", args.demo, "Show the engine demo scene");
    cli.add_flag("!--no-sound", args.sound, "Play no sound");
    cli.add_flag("!--no-vsync", args.vsync, "Do not wait for the display between frames");
    cli.add_option("--record-input", args.recordInput,
                   "Save the game as played to FILE, a script sugarloop-sim --script replays")
        ->type_name("FILE");
    CLI11_PARSE(cli, argc, argv);
    common.Finish();

    engine::World world(engine::WorldConfig{.seed = args.seed});
    world.MakeCurrent();
    try {
        world.AttachPreferences(OpenStore(args));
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
