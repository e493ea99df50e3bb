// Trigger detection on a 1000-unit track: N trigger boxes on kinematic bodies run along z through
// M static boxes, half of them triggers. Each tick moves the movers, then
//   method 0  ours: finds the touching pairs (PhysicsWorld::ComputePairs, the detection part of
//             a step);
//   method 1  Box2D 2.4's dynamic tree, the reference: one tree of every box in x and z; every
//             mover's proxy is moved and the tree is queried once per mover, the hits are tested
//             in 3D, filtered by the pairing rules and sorted into pair order;
//   method 2  ours: a whole physics step (rigid bodies, detection, enter and exit reports);
//   method 3  a whole physics step that tests every pair.
// Before timing, ours, Box2D's tree and the every-pair test must find the same pairs. After the
// table come the ratios, by CPU time, and a pile of 1000 overlapping movers at the finish,
// disabled and enabled.
#include <benchmark/benchmark.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

using namespace engine;
using VolumePairs = std::vector<PhysicsWorld::VolumePair>;

struct Hits : Behaviour<Hits> {
    int enters = 0, exits = 0;
    void OnTriggerEnter(BoxVolume&) override { ++enters; }
    void OnTriggerExit(BoxVolume&) override { ++exits; }
};

constexpr float kTrack = 1000.f;
constexpr float kStep = 0.02f;

enum Method { kOurs = 0, kBox2d = 1, kOurStep = 2, kEveryPairStep = 3 };
const char* const kMethodNames[] = {"ours", "box2d", "our step", "every-pair step"};

struct Track {
    World world;
    std::vector<BoxVolume*> volumes;  // in registration order
    std::vector<Node*> movers;
    std::vector<float> speeds;
    std::vector<BoxVolume*> pile;

    Track(int n, int m) {
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> x(-4.f, 4.f), z(0.f, kTrack), speed(5.f, 15.f);
        for (int i = 0; i < m; ++i) {
            Node* s = world.CreateNode("static");
            s->SetPosition({x(rng), 0.5f, z(rng)});
            auto* v = s->AddComponent<BoxVolume>();
            v->isTrigger = i % 2 == 0;  // gates and pick-ups are triggers, obstacles are not
            s->AddComponent<Hits>();
            volumes.push_back(v);
        }
        for (int i = 0; i < n; ++i) {
            Node* mv = world.CreateNode("mover");
            mv->SetPosition({x(rng), 0.5f, z(rng)});
            mv->AddComponent<Rigidbody>()->isKinematic = true;
            auto* v = mv->AddComponent<BoxVolume>();
            v->isTrigger = true;
            v->SetSize({0.8f, 0.8f, 0.8f});
            mv->AddComponent<Hits>();
            volumes.push_back(v);
            movers.push_back(mv);
            speeds.push_back(speed(rng));
        }
    }

    // Scored donuts at the finish: 1000 trigger boxes on kinematic bodies that all overlap.
    void AddPile(bool enabled) {
        std::mt19937 rng(777);
        std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
        for (int i = 0; i < 1000; ++i) {
            Node* d = world.CreateNode("scored");
            d->SetPosition({jitter(rng), 0.5f + jitter(rng), kTrack + 5.f + jitter(rng)});
            d->AddComponent<Rigidbody>()->isKinematic = true;
            auto* v = d->AddComponent<BoxVolume>();
            v->isTrigger = true;
            v->SetSize({0.8f, 0.8f, 0.8f});
            v->SetEnabled(enabled);
            d->AddComponent<Hits>();
            pile.push_back(v);
        }
    }

    void Move() {
        for (size_t i = 0; i < movers.size(); ++i) {
            Vector3 p = movers[i]->position();
            p.z += speeds[i] * kStep;
            if (p.z > kTrack) p.z -= kTrack;
            movers[i]->SetPosition(p);
        }
    }
};

// Box2D's dynamic tree over every volume of the track, in x and z.
class TreeReference {
  public:
    explicit TreeReference(const Track& t) : volumes_(t.volumes) {
        const size_t n = volumes_.size();
        box_.resize(n);
        proxy_.resize(n);
        trigger_.resize(n);
        body_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            box_[i] = volumes_[i]->bounds();
            trigger_[i] = volumes_[i]->isTrigger;
            body_[i] = volumes_[i]->attachedRigidbody();
            if (body_[i]) movers_.push_back(static_cast<uint32_t>(i));
            proxy_[i] = tree_.CreateProxy(Aabb(box_[i]), reinterpret_cast<void*>(i));
        }
        pairs_.reserve(4096);
    }

    // After the movers moved: their proxies follow, then one query per mover.
    void Tick() {
        for (uint32_t k : movers_) {
            Bounds b = volumes_[k]->bounds();
            b2Vec2 d{b.center.x - box_[k].center.x, b.center.z - box_[k].center.z};
            box_[k] = b;
            tree_.MoveProxy(proxy_[k], Aabb(b), d);
        }
        pairs_.clear();
        for (uint32_t k : movers_) {
            self_ = k;
            tree_.Query(this, Aabb(box_[k]));
        }
        std::sort(pairs_.begin(), pairs_.end());
    }

    bool QueryCallback(int32 id) {
        auto j = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree_.GetUserData(id)));
        const uint32_t k = self_;
        if (j == k || (body_[j] && j < k)) return true;  // a pair of movers is kept once
        if (!(trigger_[k] || trigger_[j]) || body_[k] == body_[j]) return true;
        if (!box_[k].Intersects(box_[j])) return true;
        pairs_.emplace_back(std::min(j, k), std::max(j, k));
        return true;
    }

    VolumePairs Pairs() const {
        VolumePairs out;
        for (auto [a, b] : pairs_) out.emplace_back(volumes_[a], volumes_[b]);
        return out;
    }
    size_t pairCount() const { return pairs_.size(); }

  private:
    static b2AABB Aabb(const Bounds& b) {
        b2AABB a;
        a.lowerBound = {b.min().x, b.min().z};
        a.upperBound = {b.max().x, b.max().z};
        return a;
    }

    const std::vector<BoxVolume*>& volumes_;
    b2DynamicTree tree_;
    std::vector<Bounds> box_;
    std::vector<int32> proxy_;
    std::vector<uint8_t> trigger_;
    std::vector<Rigidbody*> body_;
    std::vector<uint32_t> movers_;
    std::vector<std::pair<uint32_t, uint32_t>> pairs_;
    uint32_t self_ = 0;
};

void Detection(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int m = static_cast<int>(state.range(1));
    const auto method = static_cast<Method>(state.range(2));
    Track track(n, m);
    PhysicsWorld& physics = track.world.physics();
    physics.SetBroadPhase(method != kEveryPairStep);
    TreeReference tree(track);

    // Let the buffers grow to the scene's size; the every-pair test is too slow for long.
    const int warmUp = method == kEveryPairStep ? 3 : 500;
    for (int i = 0; i < warmUp; ++i) {
        track.Move();
        if (method == kBox2d)
            tree.Tick();
        else
            physics.Step(kStep);
    }
    if (method != kBox2d) tree.Tick();  // catch up with where the movers are
    VolumePairs ours, everyPair;
    ours.reserve(16384);
    physics.ComputePairs(ours, true);
    physics.ComputePairs(everyPair, false);
    if (ours != everyPair || tree.Pairs() != everyPair) {
        state.SkipWithError("ours, Box2D's tree and the every-pair test found different pairs");
        return;
    }

    alloc_counter::Counting counting;
    if (method == kBox2d) {
        for (auto _ : state) {
            track.Move();
            tree.Tick();
        }
    } else if (method == kOurs) {
        for (auto _ : state) {
            track.Move();
            physics.ComputePairs(ours, true);
        }
    } else {
        for (auto _ : state) {
            track.Move();
            physics.Step(kStep);
        }
    }
    const uint64_t allocations = counting.Stop();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs/tick"] = static_cast<double>(allocations) / iterations;
    state.counters["pairs"] = static_cast<double>(everyPair.size());
    state.SetLabel(kMethodNames[method]);
}

void DetectionCells(benchmark::internal::Benchmark* b) {
    for (int n : {50, 200, 1000})
        for (int m : {500, 2000, 10000})
            for (int method : {kOurs, kBox2d, kOurStep, kEveryPairStep})
                if (method != kEveryPairStep || m <= 2000) b->Args({n, m, method});
}

BENCHMARK(Detection)
    ->ArgNames({"N", "M", "method"})
    ->Apply(DetectionCells)
    ->Unit(benchmark::kMicrosecond);

// The track with 200 movers and 2000 statics, and 1000 overlapping movers piled past the end:
// none, disabled, or enabled.
void Pile(benchmark::State& state) {
    const int pile = static_cast<int>(state.range(0));
    Track track(200, 2000);
    if (pile > 0) track.AddPile(pile == 2);
    PhysicsWorld& physics = track.world.physics();
    for (int i = 0; i < 50; ++i) {
        track.Move();
        physics.Step(kStep);
    }
    VolumePairs touching;
    physics.TouchingPairs(touching);
    for (auto _ : state) {
        track.Move();
        physics.Step(kStep);
    }
    state.counters["pairs"] = static_cast<double>(touching.size());
    state.SetLabel(pile == 0 ? "no pile" : pile == 1 ? "pile disabled" : "pile enabled");
}

BENCHMARK(Pile)->ArgName("pile")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Prints, after the table, how many times faster ours is than the others.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times_[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nBy CPU time, how many times faster ours is\n");
        std::printf("%-16s %18s %18s %24s\n", "", "detection: box2d", "our step: box2d",
                    "our step: every pair");
        for (int n : {50, 200, 1000})
            for (int m : {500, 2000, 10000}) {
                std::string cell = "N:" + std::to_string(n) + "/M:" + std::to_string(m);
                auto ratio = [&](int ours, int other) -> std::string {
                    auto a = times_.find("Detection/" + cell + "/method:" + std::to_string(ours));
                    auto b = times_.find("Detection/" + cell + "/method:" + std::to_string(other));
                    if (a == times_.end() || b == times_.end()) return "-";
                    char text[32];
                    std::snprintf(text, sizeof text, "%.1f", b->second / a->second);
                    return text;
                };
                std::printf("%-16s %18s %18s %24s\n", cell.c_str(), ratio(kOurs, kBox2d).c_str(),
                            ratio(kOurStep, kBox2d).c_str(),
                            ratio(kOurStep, kEveryPairStep).c_str());
            }
        auto none = times_.find("Pile/pile:0"), disabled = times_.find("Pile/pile:1"),
             enabled = times_.find("Pile/pile:2");
        if (none != times_.end() && disabled != times_.end() && enabled != times_.end())
            std::printf("\nA disabled pile costs %.2f times no pile; an enabled one %.1f times.\n",
                        disabled->second / none->second, enabled->second / none->second);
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
