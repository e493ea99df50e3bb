// Frame times of the window with a 200-donut chain: the bench level gathers 200 donuts in its
// first seconds, then every measured iteration is one whole frame of the window (events, game
// frame, drawing, buffer swap) at 540 x 960. Run it under Xvfb with software GL (see
// bench/README.md). Heap allocations made through operator new inside the measured frames are
// counted; the GL driver's own mallocs are not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/autoplay/bot.hpp"
#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "front/renderer.hpp"
#include "front/window_app.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

size_t ChainLength() {
    auto* gm = sugarloop::GameManager::inst.get();
    auto* snake = gm ? gm->PlayerController.get() : nullptr;
    return snake ? snake->BodyParts.size() : 0;
}

void BM_WindowFrameChain200(benchmark::State& state) {
    engine::World world(engine::WorldConfig{.seed = 1});
    world.MakeCurrent();
    world.AttachPreferences(engine::Preferences::InMemory());
    front::RunOptions run;
    run.sound = false;
    run.window.vsync = false;
    run.paceToWallClock = false;
    run.framing = front::ChainFraming();  // as the game is drawn
    // The player taps the start panel and then lets the head run straight through the donuts.
    auto steering = std::make_shared<sim::StraightSteering>();
    auto started = std::make_shared<bool>(false);
    run.autoplay = [steering, started](engine::World& w, front::InputBridge&, double) {
        auto* gm = sugarloop::GameManager::inst.get();
        auto* snake = gm ? gm->PlayerController.get() : nullptr;
        if (!snake || *started) return;
        if (snake->IsWaitingForStart() && gm->ui_swipe && gm->ui_swipe->activeInHierarchy()) {
            steering->StartRun(w);
            *started = true;
        }
    };
    front::WindowApp app(world, run);

    sugarloop::content::ContentOptions content;
    auto plan =
        sugarloop::content::LoadLevelFile(SL_BENCH_LEVEL, sugarloop::content::SceneLevelRules());
    content.regular.assign(2, plan);
    content.bonus = {plan};
    sugarloop::content::RegisterScenes(world, std::move(content));
    world.scenes().LoadNow(sugarloop::content::kBootScene);

    // Gather the chain, then let it settle for a second.
    int frames = 0;
    while (ChainLength() < 200 && frames < 60 * 60 && app.Step()) ++frames;
    for (int i = 0; i < 60; ++i) app.Step();
    if (ChainLength() < 200) {
        state.SkipWithError("the chain did not reach 200 donuts");
        return;
    }

    // The drawing inside each frame, timed on its own.
    double renderSeconds = 0;
    auto draw = world.onRender;
    world.onRender = [&] {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        renderSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    renderSeconds = 0;
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(state.max_iterations));
    uint64_t allocations = 0;
    for (auto _ : state) {
        alloc_counter::Counting counting(alloc_counter::Threads::This);
        auto start = std::chrono::steady_clock::now();
        app.Step();
        auto done = std::chrono::steady_clock::now();
        allocations += counting.Stop();
        double t = std::chrono::duration<double>(done - start).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
        size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(ms.size())));
        return ms[std::min(ms.size() - 1, i > 0 ? i - 1 : 0)];
    };
    state.counters["chain"] = static_cast<double>(ChainLength());
    state.counters["median_ms"] = pct(0.5);
    state.counters["p95_ms"] = pct(0.95);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(ms.size());
    state.counters["draw_ms"] = renderSeconds * 1000.0 / static_cast<double>(ms.size());
    state.counters["meshes"] = app.renderer().stats().meshes;
    state.counters["draw_calls"] = app.renderer().stats().drawCalls;
}

BENCHMARK(BM_WindowFrameChain200)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
