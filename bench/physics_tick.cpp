// One physics tick on a 1000-unit track: N trigger boxes on kinematic bodies run along z through
// M static boxes. Each scene is measured with the broad phase and with the every-pair test;
// the ratio is printed at the end. Heap allocations inside the measured ticks are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

using namespace engine;

// The overrides give static boxes and movers a receiver for enter and exit events, so handling
// those events is part of the tick.
struct Hits : Behaviour<Hits> {
    int enters = 0, exits = 0;
    void OnTriggerEnter(BoxVolume&) override { ++enters; }
    void OnTriggerExit(BoxVolume&) override { ++exits; }
};

constexpr float kTrack = 1000.f;
// At 5 to 15 units a second a mover advances 0.1 to 0.3 units a step, less than its own 0.8 box,
// so it cannot jump over a 1-unit box between two steps.
constexpr float kStep = 0.02f;

// movers and speeds are parallel: entry i of one belongs to entry i of the other, so they must
// grow together.
struct Track {
    World world;
    std::vector<Node*> movers;
    std::vector<float> speeds;

    // The fixed seed and unchanging order of draws give the same scene for equal n and m whatever
    // sweep is; without that the printed ratio would compare different layouts.
    Track(int n, int m, bool sweep) {
        world.physics().SetBroadPhase(sweep);
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> x(-4.f, 4.f), z(0.f, kTrack), speed(5.f, 15.f);
        for (int i = 0; i < m; ++i) {
            Node* s = world.CreateNode("static");
            s->SetPosition({x(rng), 0.5f, z(rng)});
            auto* v = s->AddComponent<BoxVolume>();
            v->isTrigger = i % 2 == 0;  // gates and pick-ups are triggers, obstacles are not
            v->SetSize({1.f, 1.f, 1.f});
            s->AddComponent<Hits>();
        }
        for (int i = 0; i < n; ++i) {
            Node* mv = world.CreateNode("mover");
            mv->SetPosition({x(rng), 0.5f, z(rng)});
            mv->AddComponent<Rigidbody>()->isKinematic = true;
            auto* v = mv->AddComponent<BoxVolume>();
            v->isTrigger = true;
            v->SetSize({0.8f, 0.8f, 0.8f});
            mv->AddComponent<Hits>();
            movers.push_back(mv);
            speeds.push_back(speed(rng));
        }
    }

    // Positions are written before Step, so the physics sees this tick's places.
    void Tick() {
        for (size_t i = 0; i < movers.size(); ++i) {
            Vector3 p = movers[i]->position();
            p.z += speeds[i] * kStep;
            // Wrapping keeps the movers among the static boxes however many iterations run. One
            // subtraction is enough, as a step is at most 0.3: 999.9 + 0.3 becomes 0.2.
            if (p.z > kTrack) p.z -= kTrack;
            movers[i]->SetPosition(p);
        }
        world.physics().Step(kStep);
    }
};

void PhysicsTick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    const bool sweep = state.range(2) != 0;
    Track track(n, m, sweep);
    for (int i = 0; i < 2000; ++i) track.Tick();  // let the buffers grow to the scene's size

    std::vector<PhysicsWorld::VolumePair> pairs, reference;
    track.world.physics().ComputePairs(pairs, true);
    track.world.physics().ComputePairs(reference, false);
    // Vector comparison also checks order, so both methods must list the same pairs in the same
    // sequence. A mismatch ends the run before anything is timed.
    if (pairs != reference) {
        state.SkipWithError("the sweep and the every-pair test disagree");
        return;
    }
    uint64_t touching = 0;
    // Counting starts after the warm-up and the check and stops before TouchingPairs, which keeps
    // their allocations out of the figure.
    alloc_counter::Counting counting;
    for (auto _ : state) track.Tick();
    const uint64_t allocations = counting.Stop();
    track.world.physics().TouchingPairs(pairs);
    touching = pairs.size();

    const double iterations = static_cast<double>(state.iterations());
    state.counters["ticks/s"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
    // This is an average: 5 allocations over 1000 ticks show as 0.005.
    state.counters["allocs/tick"] = static_cast<double>(allocations) / iterations;
    state.counters["touching"] = static_cast<double>(touching);
    state.SetLabel(sweep ? "sweep" : "every pair");
}

// The product gives eight runs. The argument names become part of each run's name, as in
// "sweep:1", and RatioReporter finds its partners by that text.
BENCHMARK(PhysicsTick)
    ->ArgNames({"N", "M", "sweep"})
    ->ArgsProduct({{50, 200}, {500, 2000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// Prints, after the table, how many times faster the sweep is than the every-pair test.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Failed runs and aggregates are left out; a repeated name keeps its latest time.
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, t] : times_) {
            auto at = name.find("sweep:1");
            // Starting only from the sweep:1 entries prints each couple once.
            if (at == std::string::npos) continue;
            std::string other = name;
            other.replace(at, 7, "sweep:0");
            auto it = times_.find(other);
            // A command-line filter or a failed run can leave the partner without a time.
            if (it == times_.end()) continue;
            // Cutting at - 1 also drops the slash before "sweep". With 300 us for every pair and
            // 20 us for the sweep it prints 15.0.
            std::printf("%-36s the broad phase is %.1f times faster than every pair\n",
                        name.substr(0, at - 1).c_str(), it->second / t);
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
