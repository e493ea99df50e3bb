// Named operations: calls and routines addressed by name, and delayed calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

// Components register operations under string names, and the tests call them at once, start them
// as routines or schedule them against world time. A name is looked up when the request is made,
// and running the world's frames then fires what is due or resumes what is waiting. Counters and
// recorded times inside the components show what ran, while a captured log shows which requests
// were refused. Several tests share a fixture with one world, one node and one component.
constexpr float kFrame = 1.f / 60.f;

struct Magnet : Behaviour<Magnet> {
    std::vector<double> pings;
    int pulses = 0, declared = 0;
    // The count shows whether later lookups by name declare the operations again. Both closures
    // capture this, so they are valid only while the component lives.
    void DeclareOperations(Operations& ops) override {
        ++declared;
        ops.Call("Ping", [this] { pings.push_back(world().time()); });
        ops.Routine("ActivateMagnet", [this] { return Pulse(); });
    }
    // Never finishes by itself: it counts once when started and once for each frame that resumes
    // it, until something stops it.
    Routine Pulse() {
        for (;;) {
            ++pulses;
            co_await NextFrame{};
        }
    }
};

// Members initialise in declaration order, and each initialiser uses the member above it, so w, n
// and m must stay in this order.
struct Fixture {
    World w;
    Node* n = w.CreateNode("Magnet");
    Magnet* m = n->AddComponent<Magnet>();
};

}  // namespace

TEST(CoreNamedOperations, AnUnknownNameLogsAnErrorAndDoesNothing) {
    struct Case {
        const char* how;
        bool (*run)(Fixture&);
    };
    // Each entry returns whether the request was accepted. Besides unknown names, two entries use
    // a known name of the wrong kind: a call started as a routine, and a routine given to Invoke.
    // Where the result of Invoke is not used, IsInvoking tells whether anything was scheduled.
    const Case cases[] = {
        {"SendOperation", [](Fixture& f) { return f.m->SendOperation("Nope"); }},
        {"node SendOperation", [](Fixture& f) { return f.n->SendOperation("Nope"); }},
        {"StartRoutine",
         [](Fixture& f) { return f.m->StartRoutine(std::string_view("Nope")) != 0; }},
        {"StartRoutine of a call",
         [](Fixture& f) { return f.m->StartRoutine(std::string_view("Ping")) != 0; }},
        {"Invoke",
         [](Fixture& f) {
             f.m->Invoke("Nope", 0.1f);
             return f.m->IsInvoking("Nope");
         }},
        {"InvokeRepeating",
         [](Fixture& f) {
             f.m->InvokeRepeating("Nope", 0.f, 0.1f);
             return f.m->IsInvoking("Nope");
         }},
        {"Invoke of a routine",
         [](Fixture& f) {
             f.m->Invoke("ActivateMagnet", 0.f);
             return f.m->IsInvoking("ActivateMagnet");
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        Fixture f;
        Log::Capture log;
        EXPECT_FALSE(k.run(f));
        // The refusal is logged once, at the request itself, before a frame has run.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.Contains("Nope") || log.Contains("Ping") || log.Contains("ActivateMagnet"));
        EXPECT_TRUE(log.Contains("Magnet")) << "the line names the node";
        // Running frames afterwards shows that a refused request left nothing behind to fire
        // later.
        f.w.RunFrames(30);
        EXPECT_TRUE(f.m->pings.empty());
        EXPECT_EQ(f.m->pulses, 0);
        EXPECT_EQ(f.w.RoutineCount(), 0u);
    }
}

TEST(CoreNamedOperations, KnownNamesCallOrStartAndAreDeclaredOnce) {
    Fixture f;
    Log::Capture log;
    EXPECT_TRUE(f.m->SendOperation("Ping"));
    EXPECT_EQ(f.m->pings.size(), 1u);
    EXPECT_TRUE(f.n->SendOperation("ActivateMagnet"));
    // Starting runs the routine up to its first wait, so the count is already 1; three frames then
    // bring it to 4.
    EXPECT_EQ(f.m->pulses, 1);
    f.w.RunFrames(3);
    EXPECT_EQ(f.m->pulses, 4);
    f.m->StopRoutine(std::string_view("ActivateMagnet"));
    f.w.RunFrames(3);
    EXPECT_EQ(f.m->pulses, 4);
    RoutineId id = f.m->StartRoutine(std::string_view("ActivateMagnet"));
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(f.w.IsRoutineRunning(id));
    // Two sends, a stop and a start by name have all used the same single declaration.
    EXPECT_EQ(f.m->declared, 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST(CoreNamedOperations, NodeSendOperationReachesEveryComponentThatHasIt) {
    Fixture f;
    auto* second = f.n->AddComponent<Magnet>();
    EXPECT_TRUE(f.n->SendOperation("Ping"));
    EXPECT_EQ(f.m->pings.size(), 1u);
    EXPECT_EQ(second->pings.size(), 1u);
}

TEST(CoreDelayedCalls, InvokeFiresOnceAtTheFirstFrameAtOrPastItsDelay) {
    Fixture f;
    // Moves the clock off zero, so the delay has to count from the Invoke and not from the start
    // of the world.
    f.w.RunFrames(5);
    double start = f.w.time();
    f.m->Invoke("Ping", 0.5f);
    EXPECT_TRUE(f.m->IsInvoking("Ping"));
    EXPECT_FALSE(f.m->IsInvoking("Other"));
    f.w.RunFrames(90);
    ASSERT_EQ(f.m->pings.size(), 1u);
    // The small allowance absorbs rounding in the summed frame times. With the next check it pins
    // the call to the first frame at or past the due time, since one frame earlier was still too
    // soon.
    EXPECT_GE(f.m->pings[0] + 1e-6, start + 0.5);
    EXPECT_LT(f.m->pings[0] - kFrame, start + 0.5);
    EXPECT_FALSE(f.m->IsInvoking("Ping"));
}

TEST(CoreDelayedCalls, InvokeRepeatingKeepsItsRhythmUntilCancelled) {
    Fixture f;
    f.m->InvokeRepeating("Ping", 0.1f, 0.25f);
    f.w.RunSeconds(1.f);
    // The fifth call would be due at 1.1, after the second that is run here.
    ASSERT_EQ(f.m->pings.size(), 4u);  // 0.1, 0.35, 0.6, 0.85
    const double due[] = {0.1, 0.35, 0.6, 0.85};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(f.m->pings[i], due[i], kFrame) << i;
    EXPECT_TRUE(f.m->IsInvoking("Ping"));
    f.m->CancelInvoke("Ping");
    EXPECT_FALSE(f.m->IsInvoking("Ping"));
    f.w.RunSeconds(1.f);
    EXPECT_EQ(f.m->pings.size(), 4u);
}

TEST(CoreDelayedCalls, CancelInvokeWithoutANameCancelsAllOfTheComponentOnly) {
    Fixture f;
    auto* other = f.w.CreateNode("Other")->AddComponent<Magnet>();
    f.m->Invoke("Ping", 0.1f);
    f.m->InvokeRepeating("Ping", 0.2f, 0.2f);
    other->Invoke("Ping", 0.1f);
    // Drops both the single and the repeating call of this component; the other component's call,
    // on the same world and under the same name, still fires.
    f.m->CancelInvoke();
    EXPECT_FALSE(f.m->IsInvoking("Ping"));
    EXPECT_TRUE(other->IsInvoking("Ping"));
    f.w.RunSeconds(1.f);
    EXPECT_TRUE(f.m->pings.empty());
    EXPECT_EQ(other->pings.size(), 1u);
}

TEST(CoreDelayedCalls, ACallCanCancelOrScheduleFromInsideItself) {
    struct Chain : Behaviour<Chain> {
        int calls = 0;
        void DeclareOperations(Operations& ops) override {
            ops.Call("Step", [this] {
                ++calls;
                // Cancels the repeating call while it is running. The loop below still schedules
                // its calls under another name, which this cancel leaves alone.
                if (calls == 3) CancelInvoke("Step");
                for (int i = 0; i < 10; ++i)
                    Invoke("Noop", 5.f);  // grows the list while it is walked
            });
            ops.Call("Noop", [] {});
        }
    };
    World w;
    auto* c = w.CreateNode("n")->AddComponent<Chain>();
    // With no delay and no interval the call keeps coming due, so ten frames leave room for a
    // fourth call if the cancel had not held.
    c->InvokeRepeating("Step", 0.f, 0.f);
    w.RunFrames(10);
    EXPECT_EQ(c->calls, 3);
}

TEST(CoreDelayedCalls, ADestroyedOwnersCallsNeverFire) {
    struct Bell : Behaviour<Bell> {
        // Points at a counter outside the component, so the test can still read it after the
        // component is destroyed.
        int* rings = nullptr;
        void DeclareOperations(Operations& ops) override {
            ops.Call("Ring", [this] { ++*rings; });
        }
    };
    // Destroying only the component and destroying its whole node must both drop its pending
    // calls, which were due from 0.2 seconds on.
    for (bool componentOnly : {false, true}) {
        World w;
        int rings = 0;
        Node* n = w.CreateNode("n");
        auto* b = n->AddComponent<Bell>();
        b->rings = &rings;
        b->Invoke("Ring", 0.2f);
        b->InvokeRepeating("Ring", 0.3f, 0.1f);
        if (componentOnly)
            w.Destroy(b);
        else
            w.Destroy(n);
        w.RunSeconds(1.f);
        EXPECT_EQ(rings, 0);
    }
}

TEST(CoreDelayedCalls, TemplatesTakeNoDelayedCalls) {
    World w;
    auto* m = w.CreateTemplate("Magnet")->AddComponent<Magnet>();
    Log::Capture log;
    m->Invoke("Ping", 0.f);
    m->InvokeRepeating("Ping", 0.f, 0.1f);
    EXPECT_FALSE(m->IsInvoking("Ping"));
    w.RunFrames(30);
    EXPECT_TRUE(m->pings.empty());
    // One line for each of the two refused requests.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(CoreDelayedCalls, CallsGoOnWhileTheComponentIsDisabledOrItsNodeInactive) {
    Fixture f;
    f.m->Invoke("Ping", 0.1f);
    f.m->InvokeRepeating("Ping", 0.2f, 0.5f);
    f.m->SetEnabled(false);
    f.n->SetActive(false);
    f.w.RunSeconds(1.f);
    // Neither switch pauses the schedule or drops it; the next repeat would be due at 1.2.
    EXPECT_EQ(f.m->pings.size(), 3u);  // 0.1, 0.2, 0.7
}
