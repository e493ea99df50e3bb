// Heap allocations per frame of the window while the bot plays the built-in levels through the
// game's own level cycle, the seeded player answering the screens (tweens, popups, the screens
// after a win, the fail panel, advert overlays over the game). Counted on the main thread, in
// our own code: operator new is replaced, which the GL driver's mallocs do not go through.
// Frames in which a scene loads are counted apart. With --where, the callers of the
// allocations are printed, most frequent first. Run it under Xvfb with software GL:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bin/window_play [SIMULATED_SECONDS]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/autoplay/autoplayer.hpp"
#include "app/window/ad_presenter.hpp"
#include "content/content.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "front/framing.hpp"
#include "front/window_app.hpp"
#include "game/services/game_services.hpp"
#include "tests/support/alloc_callers.hpp"
#include "tests/support/alloc_counter.hpp"

int main(int argc, char** argv) {
    double seconds = 600.0;
    bool where = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--where")
            where = true;
        else
            seconds = std::atof(argv[i]);
    }
    if (where) playframes::TraceCallers(true);
    engine::World world(engine::WorldConfig{.seed = 1});
    world.MakeCurrent();
    world.AttachPreferences(engine::Preferences::InMemory());
    sugarloop::GameServices services(world, sugarloop::GameServicesOptions{});
    window::AdPresenter adverts(services);

    front::RunOptions run;
    run.sound = false;
    run.window.vsync = false;
    run.paceToWallClock = false;
    run.framing = front::ChainFraming();
    auto player = std::make_shared<sim::Autoplayer>(sim::ScreenPolicy::Player, 1);
    run.autoplay = [player](engine::World& w, front::InputBridge&, double) {
        player->BeforeFrame(w);
    };
    run.beforeFrame = [&adverts](front::WindowApp& app) { adverts.BeforeFrame(app); };
    run.interceptEvent = [&adverts](front::WindowApp& app, const SDL_Event& e) {
        return adverts.Intercept(app, e);
    };
    run.drawOver = [&adverts](front::WindowApp& app, const front::ViewRect& view) {
        adverts.Draw(app, view);
    };
    front::WindowApp app(world, run);
    sugarloop::content::RegisterScenes(world);
    bool loaded = false;
    world.scenes().onLoaded.Add([&loaded](int) { loaded = true; });
    world.scenes().LoadNow(sugarloop::content::kBootScene);

    uint64_t frames = 0, allocating = 0, allocations = 0, most = 0, loadFrames = 0;
    const auto total = static_cast<uint64_t>(seconds * 60.0);
    for (uint64_t i = 0; i < total; ++i) {
        loaded = false;
        alloc_counter::Counting counting(alloc_counter::Threads::This);
        playframes::TheCallers().inFrame = where;
        const bool more = app.Step();
        const uint64_t n = counting.Stop();
        playframes::TheCallers().inFrame = false;
        playframes::TheCallers().Keep(!loaded && i >= 2);
        if (!more) break;
        if (loaded || i < 2) {
            ++loadFrames;
            continue;
        }
        ++frames;
        allocations += n;
        allocating += n > 0;
        most = std::max(most, n);
    }
    std::printf(
        "window, %.0f simulated s: frames %llu  allocating %llu  allocations %llu  most %llu"
        "  load frames %llu (level %lld reached)\n",
        seconds, (unsigned long long)frames, (unsigned long long)allocating,
        (unsigned long long)allocations, (unsigned long long)most, (unsigned long long)loadFrames,
        (long long)world.prefs().GetInt("Level", 1));
    std::printf(
        "goal: 0 frames that allocate on the main thread; now: %llu of %llu (%.2f per "
        "frame)\n",
        (unsigned long long)allocating, (unsigned long long)frames,
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
    if (where) playframes::PrintCallers(1000);
    return 0;
}
