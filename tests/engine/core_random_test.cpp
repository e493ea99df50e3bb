// The seeded random source, and a whole run that must repeat bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <string>

#include "engine/core/world.hpp"

using namespace engine;

TEST(CoreRandom, IntegerRangesExcludeTheMaximum) {
    struct Case {
        int lo, hi, expectMin, expectMax;
    };
    for (Case k : {Case{0, 3, 0, 2}, Case{-5, 5, -5, 4}, Case{7, 8, 7, 7}, Case{4, 4, 4, 4},
                   Case{9, 2, 9, 9}}) {
        Random r(11);
        int lo = INT_MAX, hi = INT_MIN;
        for (int i = 0; i < 5000; ++i) {
            int v = r.Range(k.lo, k.hi);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_EQ(lo, k.expectMin) << k.lo << ".." << k.hi;
        EXPECT_EQ(hi, k.expectMax) << k.lo << ".." << k.hi;
    }
    Random wide(3);
    for (int i = 0; i < 1000; ++i) EXPECT_LT(wide.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(CoreRandom, FloatRangesIncludeTheMaximum) {
    Random r(5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    struct Case {
        float lo, hi;
    };
    for (Case k : {Case{0.f, 1.f}, Case{-3.f, 2.f}, Case{0.1f, 0.7f}, Case{1e-3f, 1e7f}}) {
        float lo = k.hi, hi = k.lo;
        for (int i = 0; i < 20000; ++i) {
            float v = r.Range(k.lo, k.hi);
            ASSERT_GE(v, k.lo);
            ASSERT_LE(v, k.hi);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        float span = k.hi - k.lo;
        EXPECT_LT(lo, k.lo + span * 0.001f);
        EXPECT_GT(hi, k.hi - span * 0.001f);
    }
    for (int i = 0; i < 1000; ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
    }
}

TEST(CoreRandom, TheSameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint64_t x = a.Next();
        EXPECT_EQ(x, b.Next());
        differs |= x != c.Next();
    }
    EXPECT_TRUE(differs);
    a.Seed(42);
    Random d(42);
    EXPECT_EQ(a.Range(0, 1000000), d.Range(0, 1000000));
}

// ---------------------------------------------------------------- a whole run repeats

namespace {

// Spawns sprinkles at random places on a repeating call; each falls for a random time in a routine,
// may spawn a child, and is destroyed after a random delay. Every event goes into one trace.
struct Sprinkle : Behaviour<Sprinkle> {
    std::string* trace = nullptr;
    void Put(const char* what) {
        Vector3 p = node().position();
        char buf[160];
        std::snprintf(buf, sizeof buf, "%llu %s %s %a %a %a|",
                      static_cast<unsigned long long>(world().frameCount()), what,
                      node().name.c_str(), p.x, p.y, p.z);
        *trace += buf;
    }
    void Start() override {
        Put("start");
        StartRoutine(Fall());
        world().Destroy(&node(), Rng().Range(0.2f, 2.f));
    }
    void OnDestroy() override { Put("gone"); }
    Routine Fall() {
        for (int i = 0; i < 4; ++i) {
            co_await WaitSeconds{Rng().Range(0.05f, 0.4f)};
            node().Translate({0, -Rng().value(), 0});
            Put("fell");
            if (Rng().Range(0, 4) == 0) {
                Node* crumb = world().CreateNode(node().name + "c", &node());
                crumb->AddComponent<Sprinkle>()->trace = trace;
            }
        }
        co_await NextPhysicsStep{};
        Put("settled");
    }
};

struct Spawner : Behaviour<Spawner> {
    std::string* trace = nullptr;
    int count = 0;
    void DeclareOperations(Operations& ops) override {
        ops.Call("Spawn", [this] {
            Node* n = world().CreateNode("s" + std::to_string(count++));
            n->SetPosition({Rng().Range(-2.f, 2.f), 5, Rng().Range(0.f, 100.f)});
            n->AddComponent<Sprinkle>()->trace = trace;
            if (Rng().Range(0, 3) == 0) n->SetActive(false);
            if (Rng().Range(0, 5) == 0) world().Instantiate(*n)->SetActive(true);
        });
    }
    void Start() override { InvokeRepeating("Spawn", 0.1f, 0.07f); }
};

std::string PlayRun(uint64_t seed) {
    WorldConfig config;
    config.seed = seed;
    World w(config);
    std::string trace;
    w.CreateNode("spawner")->AddComponent<Spawner>()->trace = &trace;
    w.RunFrames(400);
    trace += "nodes " + std::to_string(w.liveNodes().size());
    return trace;
}

}  // namespace

TEST(CoreDeterminism, TheSameSeedGivesAnIdenticalTraceAnotherSeedAnother) {
    std::string a = PlayRun(7), b = PlayRun(7), c = PlayRun(8);
    EXPECT_GT(a.size(), 5000u) << "the run does enough to mean something";
    EXPECT_NE(a.find("settled"), std::string::npos);
    EXPECT_NE(a.find("c "), std::string::npos) << "some sprinkles spawned crumbs";
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}
