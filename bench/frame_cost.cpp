// The cost of one whole frame of the loop (starts, physics steps with fixed ticks, frame ticks,
// routines, delayed calls, tweens, late ticks, end of frame) against the number of active nodes,
// and against the number of inactive nodes beside a fixed active scene. Every node carries a
// ticking component and a passive one, like a track item with its renderer; one node in eight
// also runs a routine. Heap allocations inside the measured frames are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/world.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

using namespace engine;

constexpr float kFrame = 1.f / 60.f;
constexpr int kNodesPerGroup = 100;

// Turns a little every frame and eases on every physics step.
struct Spinner : Behaviour<Spinner> {
    float angle = 0, settle = 0;
    void Update() override { angle += 90.f * world().deltaTime(); }
    void FixedUpdate() override { settle *= 0.9f; }
};

// No ticks at all: data that front-ends read.
struct Paint : Behaviour<Paint> {
    float shade = 0.5f;
};

// Pulses forever, one frame at a time.
struct Pulse : Behaviour<Pulse> {
    int beats = 0;
    void Start() override { StartRoutine(Beat()); }
    Routine Beat() {
        for (;;) {
            ++beats;
            co_await NextFrame{};
        }
    }
};

// Groups of nodes under one root each, so that deactivating a group is one flag.
void AddGroups(World& w, int nodes, bool active) {
    for (int made = 0; made < nodes; made += kNodesPerGroup) {
        Node* root = w.CreateNode("group");
        for (int i = 0; i < kNodesPerGroup && made + i < nodes; ++i) {
            Node* n = w.CreateNode("item", root);
            n->AddComponent<Spinner>();
            n->AddComponent<Paint>();
            if (i % 8 == 0) n->AddComponent<Pulse>();
        }
        // Half the inactive nodes hang under an inactive root, half are switched off one by one.
        if (!active) {
            if ((made / kNodesPerGroup) % 2 == 0)
                root->SetActive(false);
            else
                for (Node* child : root->children()) child->SetActive(false);
        }
    }
}

void Measure(benchmark::State& state, World& w, int activeNodes) {
    w.RunFrames(120, kFrame);  // starts done, buffers grown
    alloc_counter::Counting counting;
    for (auto _ : state) w.Frame(kFrame);
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(counting.Stop()) / frames;
    // Seconds per active node and frame (shown with an SI prefix).
    state.counters["per active node"] = benchmark::Counter(
        activeNodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every node active.
void ActiveNodes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w;
    AddGroups(w, n, true);
    Measure(state, w, n);
}

// A thousand active nodes beside a growing number of inactive ones.
void InactiveNodes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w;
    AddGroups(w, 1000, true);
    AddGroups(w, n, false);
    Measure(state, w, 1000);
}

// Enough points to see the curve of the cost per active node.
BENCHMARK(ActiveNodes)
    ->ArgName("active")
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(InactiveNodes)
    ->ArgName("inactive")
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
