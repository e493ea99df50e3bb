// The cost of one whole frame of the loop (starts, physics steps with fixed ticks, frame ticks,
// routines, delayed calls, tweens, late ticks, end of frame) against the number of active nodes,
// and against the number of inactive nodes beside a fixed active scene. Every node carries a
// ticking component and a passive one, like a track item with its renderer; one node in eight
// also runs a routine. In the moving scenes the ticking component moves its node every frame, so
// each tick also writes the node's transform. Heap allocations inside the measured frames are
// counted. At the end the cost per active node at the largest size is set against the smallest.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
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

// Drifts and turns its node a little every frame, and eases on every physics step.
struct Drifter : Behaviour<Drifter> {
    Vector3 velocity{0.5f, 0.f, 1.f};
    float settle = 0;
    void Update() override {
        Node& n = node();
        const float dt = world().deltaTime();
        n.SetLocalPosition(n.localPosition() + velocity * dt);
        n.SetLocalRotation(n.localRotation() * Quaternion(0.f, 0.0087f, 0.f, 0.99996f));
    }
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
template <class Ticking = Spinner>
void AddGroups(World& w, int nodes, bool active) {
    for (int made = 0; made < nodes; made += kNodesPerGroup) {
        Node* root = w.CreateNode("group");
        for (int i = 0; i < kNodesPerGroup && made + i < nodes; ++i) {
            Node* n = w.CreateNode("item", root);
            n->AddComponent<Ticking>();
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

// Every node active, and moved by its ticking component every frame.
void MovingNodes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World w;
    AddGroups<Drifter>(w, n, true);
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
void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 3000, 10000, 30000, 100000, 300000}) b->Arg(n);
}
BENCHMARK(ActiveNodes)->ArgName("active")->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(MovingNodes)->ArgName("active")->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(InactiveNodes)
    ->ArgName("inactive")
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The goal: the cost per active node at the largest scene within this factor of the smallest.
constexpr double kGoal = 1.3;

// Prints as the console does, and keeps each scene's cost per active node: the median when there
// are repetitions, else the last run.
class GrowthReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            auto it = r.counters.find("per active node");
            if (it == r.counters.end()) continue;
            Cost& cost = costs_[r.run_name.function_name][r.run_name.args];
            if (median || !cost.median) cost = {it->second.value, median};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "MovingNodes: per active node 300000 / 1000 = 2.05x (goal 1.3x)"
    void PrintGrowth() const {
        for (const auto& [family, bySize] : costs_) {
            auto small = bySize.find("active:1000"), large = bySize.find("active:300000");
            if (small == bySize.end() || large == bySize.end() || small->second.seconds <= 0)
                continue;
            const double ratio = large->second.seconds / small->second.seconds;
            std::printf(
                "%s: per active node 300000 / 1000 = %.1f / %.1f ns = %.2fx (goal %.1fx: %s)\n",
                family.c_str(), large->second.seconds * 1e9, small->second.seconds * 1e9, ratio,
                kGoal, ratio <= kGoal ? "met" : "not met");
        }
    }

  private:
    struct Cost {
        double seconds = 0;
        bool median = false;
    };
    std::map<std::string, std::map<std::string, Cost>> costs_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintGrowth();
    return 0;
}
