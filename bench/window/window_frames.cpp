// Frame times of the window with a long donut chain: the bench level gathers its donuts in the
// first seconds, then every measured iteration is one whole frame of the window (events, game
// frame, drawing, buffer swap) at the size asked for. Run it under Xvfb with software GL (see
// bench/README.md). Heap allocations made through operator new inside the measured frames are
// counted; the GL driver's own mallocs are not.
//
//   window_frames [--size WxH] [--level FILE] [--chain N] [--screenshot PNG] [benchmark flags]
//
// The defaults are the phone's full HD portrait (1080 x 1920) and chain1000.json (998 donuts,
// the most a level file can hold beside its end line and cake); the goal is a median frame of
// 8 ms and a 95th percentile of 16.7 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/autoplay/bot.hpp"
#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "front/renderer.hpp"
#include "front/screenshot.hpp"
#include "front/window_app.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

constexpr double kGoalMedianMs = 8.0, kGoalP95Ms = 16.7;

struct Setup {
    int width = 1080, height = 1920;
    std::string level = SL_BENCH_DIR "/chain1000.json";
    size_t chain = 998;      // donuts gathered before the timing starts
    std::string screenshot;  // a PNG of one more frame after the timed ones
};

struct Result {
    double median = 0, p95 = 0, draw = 0, cpu = 0, mainCpu = 0;
    size_t chain = 0;
    bool done = false;
};

Setup g_setup;
Result g_result;

// CPU seconds of the whole process (the game's thread and the GL driver's rasteriser threads)
// or of the calling thread. Under load these are the steadier figures: the wall time also holds
// the waits for a core.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

size_t ChainLength() {
    auto* gm = sugarloop::GameManager::inst.get();
    auto* snake = gm ? gm->PlayerController.get() : nullptr;
    return snake ? snake->BodyParts.size() : 0;
}

void BM_WindowFrameChain(benchmark::State& state) {
    engine::World world(engine::WorldConfig{.seed = 1});
    world.MakeCurrent();
    world.AttachPreferences(engine::Preferences::InMemory());
    front::RunOptions run;
    run.sound = false;
    run.window.vsync = false;
    run.window.width = g_setup.width;
    run.window.height = g_setup.height;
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
    if (app.window().drawableWidth() != g_setup.width ||
        app.window().drawableHeight() != g_setup.height) {
        state.SkipWithError(
            "the window did not get the size asked for (is the X screen big enough?)");
        return;
    }

    sugarloop::content::ContentOptions content;
    auto plan =
        sugarloop::content::LoadLevelFile(g_setup.level, sugarloop::content::SceneLevelRules());
    content.regular.assign(2, plan);
    content.bonus = {plan};
    sugarloop::content::RegisterScenes(world, std::move(content));
    world.scenes().LoadNow(sugarloop::content::kBootScene);

    // Gather the chain, then let it settle for a second.
    int frames = 0;
    while (ChainLength() < g_setup.chain && frames < 60 * 120 && app.Step()) ++frames;
    for (int i = 0; i < 30; ++i) app.Step();
    if (ChainLength() < g_setup.chain) {
        state.SkipWithError("the chain did not grow to the length asked for");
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
    const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID),
                 mainStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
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
    const double perFrame = 1000.0 / static_cast<double>(ms.size());
    const double cpuMs = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) * perFrame,
                 mainMs = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainStart) * perFrame;
    // The chain unrolls ahead of the head; the frames count only while all of it is on the
    // track, its front short of the end line (past it the finish begins).
    float endLine = 0;
    for (const auto& item : plan.items)
        if (item.kind == sugarloop::content::ItemKind::EndLine) endLine = item.z;
    auto* snake = sugarloop::GameManager::inst->PlayerController.get();
    if (ChainLength() < g_setup.chain || !snake->BodyParts.back() ||
        snake->BodyParts.back()->position().z >= endLine) {
        state.SkipWithError("the chain reached the end line while frames were timed");
        return;
    }
    if (!g_setup.screenshot.empty()) {
        world.onRender = [&] {
            draw();
            if (!front::SaveScreenshot(g_setup.screenshot, app.window().drawableWidth(),
                                       app.window().drawableHeight()))
                std::fprintf(stderr, "window_frames: could not save %s\n",
                             g_setup.screenshot.c_str());
        };
        app.Step();
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
        size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(ms.size())));
        return ms[std::min(ms.size() - 1, i > 0 ? i - 1 : 0)];
    };
    g_result = {.median = pct(0.5),
                .p95 = pct(0.95),
                .draw = renderSeconds * perFrame,
                .cpu = cpuMs,
                .mainCpu = mainMs,
                .chain = ChainLength(),
                .done = true};
    state.counters["chain"] = static_cast<double>(ChainLength());
    state.counters["median_ms"] = g_result.median;
    state.counters["p95_ms"] = g_result.p95;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(ms.size());
    state.counters["draw_ms"] = g_result.draw;
    state.counters["cpu_ms"] = g_result.cpu;
    state.counters["main_cpu_ms"] = g_result.mainCpu;
    state.counters["meshes"] = app.renderer().stats().meshes;
    state.counters["draw_calls"] = app.renderer().stats().drawCalls;
}

BENCHMARK(BM_WindowFrameChain)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// Takes the bench's own flags out of argv; false with a message on a bad one.
bool ReadFlags(int& argc, char** argv) {
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            size_t n = std::strlen(name);
            if (a.compare(0, n, name) != 0) return nullptr;
            if (a.size() > n && a[n] == '=') return argv[i] + n + 1;
            if (a.size() == n && i + 1 < argc) return argv[++i];
            return nullptr;
        };
        if (const char* v = value("--size")) {
            int w = 0, h = 0;
            char end = 0;
            if (std::sscanf(v, "%dx%d%c", &w, &h, &end) != 2 || w < 64 || h < 64 || w > 8192 ||
                h > 8192) {
                std::fprintf(stderr, "window_frames: --size wants WIDTHxHEIGHT, not %s\n", v);
                return false;
            }
            g_setup.width = w;
            g_setup.height = h;
        } else if (const char* v = value("--screenshot")) {
            g_setup.screenshot = v;
        } else if (const char* v = value("--level")) {
            g_setup.level = v;
        } else if (const char* v = value("--chain")) {
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!end || *end || n < 1 || n > 100000) {
                std::fprintf(stderr, "window_frames: --chain wants a number of donuts, not %s\n",
                             v);
                return false;
            }
            g_setup.chain = static_cast<size_t>(n);
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!ReadFlags(argc, argv)) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_result.done) {
        const bool met = g_result.median <= kGoalMedianMs && g_result.p95 <= kGoalP95Ms;
        std::printf(
            "%d x %d, %zu-donut chain: median %.2f ms (goal %.1f), p95 %.2f ms (goal %.1f), "
            "drawing %.2f ms, CPU a frame %.2f ms (main thread %.2f): %s\n",
            g_setup.width, g_setup.height, g_result.chain, g_result.median, kGoalMedianMs,
            g_result.p95, kGoalP95Ms, g_result.draw, g_result.cpu, g_result.mainCpu,
            met ? "goal met" : "goal not met");
    }
    return 0;
}
