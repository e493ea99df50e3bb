// The frame loop: the fixed step, the order of one frame's phases, and where routines resume.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"

using namespace engine;

namespace {

using Trace = std::vector<std::string>;
constexpr float kFrame = 1.f / 60.f;

// Counts both kinds of tick separately, so that physics steps can be compared with frames.
struct FixedCounter : Behaviour<FixedCounter> {
    int fixed = 0, frames = 0;
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++frames; }
};

}  // namespace

TEST(CoreLoop, PhysicsStepCountAfterNFramesIsExact) {
    struct Case {
        int frames;
        int steps;
    };
    // The step is 0.02 s, so 3 frames make 0.05 s and 2 whole steps. 6, 60 and 600 frames land
    // right on a step boundary, where rounding in the accumulated time could drop or add a step.
    for (Case k : {Case{1, 0}, Case{3, 2}, Case{6, 5}, Case{60, 50}, Case{600, 500}}) {
        World w;
        auto* c = w.CreateNode("n")->AddComponent<FixedCounter>();
        w.RunFrames(k.frames, kFrame);
        EXPECT_EQ(w.physicsStepCount(), static_cast<uint64_t>(k.steps)) << k.frames << " frames";
        EXPECT_EQ(c->fixed, k.steps) << k.frames << " frames";
        EXPECT_EQ(c->frames, k.frames);
        EXPECT_EQ(w.frameCount(), static_cast<uint64_t>(k.frames));
    }
}

TEST(CoreLoop, ALongFrameRunsAtMostTheCappedNumberOfSteps) {
    struct Case {
        int cap;
        float stall;
    };
    // The stalls are worth 50, 25 and 5 steps at 0.02 s, each well above its cap of 8, 3 or 1.
    for (Case k : {Case{8, 1.f}, Case{3, 0.5f}, Case{1, 0.1f}}) {
        WorldConfig config;
        config.maxPhysicsStepsPerFrame = k.cap;
        World w(config);
        auto* c = w.CreateNode("n")->AddComponent<FixedCounter>();
        w.Frame(k.stall);
        EXPECT_EQ(c->fixed, k.cap) << "cap " << k.cap;
        // The stall does not snowball: the next ordinary frames catch up at most one extra step.
        w.Frame(kFrame);
        // The cap applies to this frame too, so with a cap of 1 only one more step is allowed, and
        // otherwise at most two.
        EXPECT_LE(c->fixed, k.cap + std::min(k.cap, 2));
        w.RunFrames(60, kFrame);
        // Sixty frames make one second, or 50 steps. For a cap of 8 the total must lie between 57
        // and 60; if the dropped time were still owed it would be higher.
        EXPECT_LE(c->fixed, k.cap + 2 + 50);
        EXPECT_GE(c->fixed, k.cap + 49);
    }
}

TEST(CoreLoop, TimeAndDeltaTimeFollowTheVirtualClock) {
    World w;
    float inFixed = 0, inUpdate = 0;
    struct Probe : Behaviour<Probe> {
        // These pointers start uninitialised and are written through on each tick, so both must be
        // set before the first frame runs.
        float* inFixed;
        float* inUpdate;
        void FixedUpdate() override { *inFixed = world().deltaTime(); }
        void Update() override { *inUpdate = world().deltaTime(); }
    };
    auto* p = w.CreateNode("n")->AddComponent<Probe>();
    p->inFixed = &inFixed;
    p->inUpdate = &inUpdate;
    w.RunFrames(120, kFrame);
    // The same deltaTime() call gives the fixed step inside FixedUpdate and the frame's duration
    // inside Update.
    EXPECT_FLOAT_EQ(inFixed, 0.02f);
    EXPECT_FLOAT_EQ(inUpdate, kFrame);
    EXPECT_NEAR(w.time(), 2.0, 1e-5);
    w.timeScale = 0.5f;
    w.RunFrames(60, kFrame);
    // At half scale these 60 frames add 0.5 s to the 2.0 s of game time, while unscaled time gains
    // the full second and reaches 3.0.
    EXPECT_NEAR(w.time(), 2.5, 1e-5);
    EXPECT_NEAR(w.unscaledTime(), 3.0, 1e-5);
    EXPECT_FLOAT_EQ(inUpdate, kFrame * 0.5f);
}

// ---------------------------------------------------------------- the order of one frame

namespace {

// Leaves one entry, prefixed with the frame number, from each point of the frame that a component
// can reach: ticks, a delayed call, a tween and one endless routine for each kind of wait.
struct PhaseTracer : Behaviour<PhaseTracer> {
    Trace* trace = nullptr;
    int frame = 0;
    std::function<void(PhaseTracer&)> onUpdate;
    void Put(const std::string& s) {
        trace->push_back(std::to_string(world().frameCount()) + " " + s);
    }
    void DeclareOperations(Operations& ops) override {
        // Registers the operation under the name that Invoke uses in Update, so the two strings
        // have to match.
        ops.Call("Ping", [this] { Put("delayed call"); });
    }
    void Start() override {
        Put("start");
        StartRoutine(PhysicsLoop());
        StartRoutine(FrameLoop());
        StartRoutine(SecondsLoop());
        StartRoutine(EndLoop());
        // A tween of 100 s is still running after both short frames, so it makes an entry in each
        // of them.
        Tween::Value(
            0.f, 1.f, 100.f, [this](float) { Put("tween"); }, &node());
    }
    void FixedUpdate() override { Put("fixed tick"); }
    void Update() override {
        Put("frame tick");
        // A zero delay does not call at once: the operation runs later in the same frame, after
        // the frame's routines and before the tweens.
        Invoke("Ping", 0);
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Put("late tick"); }
    Routine PhysicsLoop() {
        for (;;) {
            // Start runs ahead of the physics steps, so a wait begun there is already met by the
            // first step of the same frame.
            co_await NextPhysicsStep{};
            Put("physics routine");
        }
    }
    Routine FrameLoop() {
        for (;;) {
            // Begun in frame 1, this wait ends in frame 2, so frame 1 has no "frame routine"
            // entry.
            co_await NextFrame{};
            Put("frame routine");
        }
    }
    Routine SecondsLoop() {
        for (;;) {
            // Far shorter than the 0.02 s frame, yet the wait still takes until the next frame,
            // because the routine does not resume in the frame in which it began to wait.
            co_await WaitSeconds{0.001f};
            Put("seconds routine");
        }
    }
    Routine EndLoop() {
        for (;;) {
            co_await EndOfFrame{};
            Put("end-of-frame routine");
        }
    }
};

struct DestroyTracer : Behaviour<DestroyTracer> {
    Trace* trace = nullptr;
    void OnDestroy() override {
        trace->push_back(std::to_string(world().frameCount()) + " destruction");
    }
};

}  // namespace

TEST(CoreLoop, OneFrameRunsItsPhasesInOrder) {
    World w;
    Trace t;
    Node* n = w.CreateNode("tracer");
    // The scene load in frame 2 must not take the tracer node with it.
    w.DontDestroyOnLoad(n);
    auto* p = n->AddComponent<PhaseTracer>();
    p->trace = &t;
    w.onRender = [&] { t.push_back(std::to_string(w.frameCount()) + " render"); };
    w.scenes().Register(0, "Next", [&](World& world) {
        t.push_back(std::to_string(world.frameCount()) + " scene load");
    });
    p->onUpdate = [&](PhaseTracer&) {
        // Limits the destruction and the scene load to frame 2, so frame 1 shows the order without
        // them.
        if (w.frameCount() != 2) return;
        Node* doomed = w.CreateNode("doomed");
        doomed->AddComponent<DestroyTracer>()->trace = &t;
        w.Destroy(doomed);
        // Called in the middle of the tick but carried out last: the trace has the load after
        // rendering, the end-of-frame routines and the destruction.
        w.scenes().LoadScene(0);
    };
    w.Frame(0.02f);  // exactly one physics step
    w.Frame(0.02f);
    EXPECT_EQ(t, (Trace{
                     "1 start",  // Start before any tick; routines run up to their first wait
                     "1 fixed tick",
                     "1 physics routine",
                     "1 frame tick",
                     "1 delayed call",
                     "1 tween",
                     "1 late tick",
                     "1 render",
                     "1 end-of-frame routine",  // awaited during Start: the same frame
                     "2 fixed tick",
                     "2 physics routine",
                     "2 frame tick",
                     "2 frame routine",
                     "2 seconds routine",
                     "2 delayed call",
                     "2 tween",
                     "2 late tick",
                     "2 render",
                     "2 end-of-frame routine",
                     "2 destruction",
                     "2 scene load",
                 }));
}

namespace {

// A subsystem of the test's own: hooks into every point of the frame and notes where it ran.
struct HookRecorder {
    // Static because the world constructs the subsystem itself and passes it only the World, which
    // leaves no way to hand in a trace. It must be set before the first hook runs.
    static inline Trace* trace = nullptr;
    World& world;
    explicit HookRecorder(World& w) : world(w) {
        w.loop().Add(LoopHook::PhysicsStep, this, Note<'p'>);
        w.loop().Add(LoopHook::Tweens, this, Note<'t'>);
        w.loop().Add(LoopHook::SceneLoad, this, Note<'s'>);
        w.loop().Add(LoopHook::FrameEnd, this, Note<'f'>);
        w.loop().Add(LoopHook::Commit, this, Note<'c'>);
        // A second callback for the same object at the same point: "c" has to be noted before "C",
        // in the order they were added.
        w.loop().Add(LoopHook::Commit, this, Note<'C'>);
    }
    // The letter is a template argument, so each registration gets its own plain function, and
    // self carries the recorder back in.
    template <char What>
    static void Note(void* self, float seconds) {
        World& w = static_cast<HookRecorder*>(self)->world;
        char line[64];
        // One line holds the frame, the letter, the phase number and the seconds passed in, the
        // last with three decimals so that float noise does not upset the comparison.
        std::snprintf(line, sizeof line, "%llu %c %d %.3f",
                      static_cast<unsigned long long>(w.frameCount()), What,
                      static_cast<int>(w.phase()), seconds);
        trace->push_back(line);
    }
};

}  // namespace

TEST(CoreLoop, ASubsystemMadeDuringAFrameHooksIntoItsRemainingPoints) {
    World w;
    Trace t;
    HookRecorder::trace = &t;
    struct Maker : Behaviour<Maker> {
        void Update() override {
            // Created during the first frame's Update, when that frame's physics is already over.
            // The PhysicsStep hook therefore first runs in frame 2, while the later points still
            // run in frame 1.
            if (world().frameCount() == 1) world().Subsystem<HookRecorder>();
        }
    };
    w.CreateNode("n")->AddComponent<Maker>();
    w.timeScale = 0.5f;
    w.Frame(0.06f);  // 0.03 s of game time: one physics step before the frame ticks
    // Frame 1 left 0.01 s unused; with another 0.03 s that makes 0.04 s, or two steps.
    w.Frame(0.06f);  // two steps
    auto at = [](LoopPhase p) { return " " + std::to_string(static_cast<int>(p)); };
    // Hooks get scaled time, 0.06 s at half speed, except the physics hook, which gets the fixed
    // 0.020. FrameEnd and Commit still report the SceneLoad phase, which is why they share its
    // text.
    const std::string tweens = at(LoopPhase::Tweens) + " 0.030",
                      load = at(LoopPhase::SceneLoad) + " 0.030",
                      step = at(LoopPhase::Physics) + " 0.020";
    EXPECT_EQ(t, (Trace{"1 t" + tweens, "1 s" + load, "1 f" + load, "1 c" + load, "1 C" + load,
                        "2 p" + step, "2 p" + step, "2 t" + tweens, "2 s" + load, "2 f" + load,
                        "2 c" + load, "2 C" + load}));
    // Asking again returns the existing instance; a second recorder would double each entry.
    EXPECT_EQ(&w.Subsystem<HookRecorder>(), &w.Subsystem<HookRecorder>()) << "one of each type";
    // The static outlives this test, while the trace it points to is local.
    HookRecorder::trace = nullptr;
}

// Inside one physics step: fixed ticks, routines waiting for the step, rigid-body integration,
// then trigger contacts, which see the bodies where the step moved them.
TEST(CoreLoop, APhysicsStepIntegratesAfterItsRoutinesAndReportsContactsLast) {
    struct Probe : Behaviour<Probe> {
        Trace* t;
        void Put(const char* what) {
            // Rounding to one decimal lets positions be compared as text despite float error.
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s z=%.1f", what, node().position().z);
            t->push_back(buf);
        }
        void Start() override { StartRoutine(Loop()); }
        void FixedUpdate() override { Put("fixed tick"); }
        void Update() override { Put("frame tick"); }
        void OnTriggerEnter(BoxVolume&) override { Put("trigger enter"); }
        Routine Loop() {
            for (;;) {
                co_await NextPhysicsStep{};
                Put("physics routine");
            }
        }
    };
    World w;
    Trace t;
    Node* mover = w.CreateNode("mover");
    auto* body = mover->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->velocity = {0, 0, 10};  // 0.2 a step
    mover->AddComponent<BoxVolume>()->isTrigger = true;
    mover->AddComponent<Probe>()->t = &t;
    Node* gate = w.CreateNode("gate");
    gate->SetPosition({0, 0, 1.1f});  // touched once the mover has gone 0.1 further
    gate->AddComponent<BoxVolume>();
    w.Frame(0.02f);
    // The position shows where the integration happens: the physics routine still sees 0.0, while
    // the contact is reported at 0.2, when the bodies already overlap.
    EXPECT_EQ(t, (Trace{"fixed tick z=0.0", "physics routine z=0.0", "trigger enter z=0.2",
                        "frame tick z=0.2"}));
}

TEST(CoreLoop, StartComesBeforeTheFirstTickOfAnyKind) {
    World w;
    Trace t;
    struct Early : Behaviour<Early> {
        Trace* t;
        void Start() override { t->push_back("start"); }
        void FixedUpdate() override { t->push_back("fixed"); }
        void Update() override { t->push_back("update"); }
    };
    w.CreateNode("n")->AddComponent<Early>()->t = &t;
    // 0.05 s is worth two and a half steps, so two fixed ticks run before the update. Start must
    // precede the fixed ticks too, not just the update.
    w.Frame(0.05f);
    EXPECT_EQ(t, (Trace{"start", "fixed", "fixed", "update"}));
}

// ---------------------------------------------------------------- where routines resume

namespace {

struct Resumer : Behaviour<Resumer> {
    struct Mark {
        uint64_t frame;
        LoopPhase phase;
        double time;
        uint64_t step;
    };
    std::vector<Mark> marks;
    std::function<void(Resumer&)> onUpdate;
    // Takes a snapshot of the clock, the phase and both counters, so tests can compare where a
    // routine began with where it went on.
    void Note() {
        marks.push_back(
            {world().frameCount(), world().phase(), world().time(), world().physicsStepCount()});
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    template <class Wait>
    Routine Once(Wait wait) {
        // StartRoutine runs the body up to its first wait, so this mark belongs to the moment of
        // starting and the one after the wait to the moment of resuming.
        Note();
        co_await std::move(wait);
        Note();
    }
    // Leaves one mark, at its end. Started between frames 2 and 3 with n = 5, it finishes in frame
    // 7.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) co_await NextFrame{};
        Note();
    }
};

// Runs frames until the Resumer has two marks (start, resume), at most `limit` frames.
void RunUntilResumed(World& w, Resumer& r, int limit = 200) {
    // Gives up silently at the limit; a test learns that the routine did not resume from finding
    // fewer than two marks.
    for (int i = 0; i < limit && r.marks.size() < 2; ++i) w.Frame(kFrame);
}

}  // namespace

TEST(CoreRoutines, NextFrameResumesTheNextFrameNeverTheSame) {
    struct Case {
        const char* from;
        LoopPhase phase;
    };
    for (Case k : {Case{"frame tick", LoopPhase::Tick}, Case{"start", LoopPhase::Start},
                   Case{"frame routine", LoopPhase::FrameRoutines},
                   Case{"end of frame", LoopPhase::EndOfFrame},
                   Case{"physics routine", LoopPhase::PhysicsRoutines}}) {
        SCOPED_TRACE(k.from);
        World w;
        auto* r = w.CreateNode("n")->AddComponent<Resumer>();
        struct Launcher : Behaviour<Launcher> {
            Resumer* r;
            LoopPhase when;
            bool done = false;
            void Start() override { Launch(LoopPhase::Start); }
            void Update() override { Launch(LoopPhase::Tick); }
            void Launch(LoopPhase p) {
                // Start and Update both come through here, and only the one whose phase is wanted
                // may launch, once. Two frames run before the launcher exists, so the earliest
                // launch is in frame 3.
                if (done || p != when || world().frameCount() < 3) return;
                done = true;
                r->StartRoutine(r->Once(NextFrame{}));
            }
        };
        w.RunFrames(2);
        if (k.phase == LoopPhase::Tick || k.phase == LoopPhase::Start) {
            auto* l = w.CreateNode("l")->AddComponent<Launcher>();
            l->r = r;
            l->when = k.phase;
        } else {
            // Start it from inside another routine resuming in the wanted phase.
            struct Host : Behaviour<Host> {
                // Code runs in the three routine phases only from within a routine. Each body
                // below therefore waits for its phase and starts the measured routine from there.
                Resumer* r;
                Routine Frame() {
                    co_await NextFrame{};
                    // The hardest case: the new routine is added while the frame's routines are
                    // being resumed, and that same pass must not pick it up.
                    r->StartRoutine(r->Once(NextFrame{}));
                }
                Routine End() {
                    co_await EndOfFrame{};
                    r->StartRoutine(r->Once(NextFrame{}));
                }
                Routine Physics() {
                    co_await NextPhysicsStep{};
                    r->StartRoutine(r->Once(NextFrame{}));
                }
            };
            auto* h = w.CreateNode("h")->AddComponent<Host>();
            h->r = r;
            h->StartRoutine(k.phase == LoopPhase::FrameRoutines ? h->Frame()
                            : k.phase == LoopPhase::EndOfFrame  ? h->End()
                                                                : h->Physics());
        }
        RunUntilResumed(w, *r);
        ASSERT_EQ(r->marks.size(), 2u);
        // Confirms that the launch really happened in the wanted phase; without that, the two
        // checks below would say nothing about it.
        EXPECT_EQ(r->marks[0].phase, k.phase);
        EXPECT_EQ(r->marks[1].frame, r->marks[0].frame + 1);
        EXPECT_EQ(r->marks[1].phase, LoopPhase::FrameRoutines);
    }
}

TEST(CoreRoutines, WaitSecondsResumesAtTheFirstFrameAtOrPastTheTime) {
    for (float seconds : {1.f, 0.5f, 0.25f, 0.01f, 0.f}) {
        SCOPED_TRACE(seconds);
        World w;
        auto* r = w.CreateNode("n")->AddComponent<Resumer>();
        // Starts the wait at a time other than zero, so a deadline that left out the start time
        // would be noticed.
        w.RunFrames(7);
        r->StartRoutine(r->Once(WaitSeconds{seconds}));
        RunUntilResumed(w, *r);
        ASSERT_EQ(r->marks.size(), 2u);
        double start = r->marks[0].time, resumed = r->marks[1].time;
        EXPECT_GE(resumed + 1e-6, start + seconds);
        EXPECT_GT(r->marks[1].frame, r->marks[0].frame);
        // Waits of 0.01 s and 0 s end in the very next frame, the earliest one possible, so there
        // is no earlier frame that could have been too soon.
        if (r->marks[1].frame > r->marks[0].frame + 1) {
            EXPECT_LT(resumed - kFrame, start + seconds) << "the frame before was still too early";
        }
        EXPECT_EQ(r->marks[1].phase, LoopPhase::FrameRoutines);
    }
    World w;
    auto* r = w.CreateNode("n")->AddComponent<Resumer>();
    r->StartRoutine(r->Once(WaitSeconds{1.f}));
    RunUntilResumed(w, *r);
    // Sixty frames of 1/60 s make up the full second, so rounding must not push the resume to
    // frame 61.
    EXPECT_EQ(r->marks[1].frame, 60u);
}

TEST(CoreRoutines, FloatFrameDurationsDoNotCostAWaitAnExtraFrame) {
    // 0.02f is slightly below 0.02: 25 such frames must still complete a 0.5 s wait.
    struct Case {
        float frame;
        float wait;
        // The expected count is wait divided by frame, for example 15 / 0.02 = 750, where the
        // shortfall of 0.02f has added up over many frames. 1/32 is exact in binary, so 16 frames
        // hit 0.5 s precisely.
        uint64_t frames;
    } cases[] = {
        {0.02f, 0.5f, 25}, {0.02f, 15.f, 750}, {1.f / 60.f, 1.f, 60}, {1.f / 32.f, 0.5f, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        World w;
        auto* r = w.CreateNode("n")->AddComponent<Resumer>();
        r->StartRoutine(r->Once(WaitSeconds{c.wait}));
        // RunUntilResumed does not fit here: it uses kFrame and stops after 200 frames by default,
        // while the longest case needs 750.
        for (int i = 0; i < 2000 && r->marks.size() < 2; ++i) w.Frame(c.frame);
        ASSERT_EQ(r->marks.size(), 2u);
        EXPECT_EQ(r->marks[1].frame, c.frames);
    }
}

TEST(CoreRoutines, EndOfFrameResumesTheSameFrame) {
    World w;
    auto* r = w.CreateNode("n")->AddComponent<Resumer>();
    w.RunFrames(3);
    r->onUpdate = [](Resumer& self) {
        self.onUpdate = nullptr;
        self.StartRoutine(self.Once(EndOfFrame{}));
    };
    // A single frame has to be enough: the routine starts in its Update and goes on after its
    // rendering.
    w.Frame(kFrame);
    ASSERT_EQ(r->marks.size(), 2u);
    EXPECT_EQ(r->marks[1].frame, r->marks[0].frame);
    EXPECT_EQ(r->marks[1].phase, LoopPhase::EndOfFrame);
}

TEST(CoreRoutines, NextPhysicsStepResumesAfterTheNextFixedTick) {
    World w;
    auto* c = w.CreateNode("c")->AddComponent<FixedCounter>();
    auto* r = w.CreateNode("n")->AddComponent<Resumer>();
    // Four frames make about 0.067 s, so three steps are done and the fifth frame brings the next
    // one.
    w.RunFrames(4);
    int fixedAtStart = c->fixed;
    r->StartRoutine(r->Once(NextPhysicsStep{}));
    RunUntilResumed(w, *r);
    ASSERT_EQ(r->marks.size(), 2u);
    // The step counter has already gone up when the step's routines resume, so the difference is
    // one.
    EXPECT_EQ(r->marks[1].step, r->marks[0].step + 1);
    EXPECT_EQ(r->marks[1].phase, LoopPhase::PhysicsRoutines);
    EXPECT_EQ(c->fixed, fixedAtStart + 1) << "the fixed tick of that step already ran";
}

TEST(CoreRoutines, WaitUntilResumesInTheFrameTheConditionHolds) {
    World w;
    auto* r = w.CreateNode("n")->AddComponent<Resumer>();
    bool ready = false;
    int checks = 0;
    // The callable is kept by the waiting routine and polled from outside it; the variables it
    // captures by reference must live as long as the wait.
    r->StartRoutine(r->Once(WaitUntil{[&] {
        ++checks;
        return ready;
    }}));
    w.RunFrames(10);
    EXPECT_EQ(r->marks.size(), 1u);
    // Starting the wait does not test the condition itself, since that would make 11 checks after
    // 10 frames.
    EXPECT_EQ(checks, 10) << "checked once per frame";
    r->onUpdate = [&](Resumer& self) {
        self.onUpdate = nullptr;
        ready = true;
    };
    w.Frame(kFrame);
    ASSERT_EQ(r->marks.size(), 2u);
    // The flag is set in Update, ahead of the frame's routines, so the wait sees it in frame 11
    // and not one frame later.
    EXPECT_EQ(r->marks[1].frame, 11u);
    w.RunFrames(3);
    // Once the condition has held, it is not polled again.
    EXPECT_EQ(checks, 11);
}

TEST(CoreRoutines, WaitRoutineResumesWhenTheOtherFinishes) {
    // In both creation orders the waiter goes on in the frame the awaited routine ends.
    for (bool waiterFirst : {true, false}) {
        SCOPED_TRACE(waiterFirst ? "waiter started first" : "awaited started first");
        World w;
        auto* other = w.CreateNode("o")->AddComponent<Resumer>();
        w.RunFrames(2);
        struct Waiting : Behaviour<Waiting> {
            std::vector<uint64_t> frames;
            Routine Await(Resumer* other) {
                // The awaited routine is started from inside the waiter, so the waiter is the
                // older of the two. In the other order the id is made first and handed to AwaitId.
                RoutineId id = other->StartRoutine(other->Frames(5));
                co_await WaitRoutine{id};
                frames.push_back(world().frameCount());
            }
            Routine AwaitId(RoutineId id) {
                co_await WaitRoutine{id};
                frames.push_back(world().frameCount());
            }
        };
        auto* waiting = w.CreateNode("w")->AddComponent<Waiting>();
        if (waiterFirst) {
            waiting->StartRoutine(waiting->Await(other));
        } else {
            RoutineId id = other->StartRoutine(other->Frames(5));
            waiting->StartRoutine(waiting->AwaitId(id));
        }
        w.RunFrames(10);
        ASSERT_EQ(other->marks.size(), 1u);
        ASSERT_EQ(waiting->frames.size(), 1u);
        EXPECT_EQ(other->marks[0].frame, 7u);
        // Both orders give frame 7: started after frame 2, the awaited routine takes five frames,
        // and its waiter loses none.
        EXPECT_EQ(waiting->frames[0], 7u);
    }
    // A stopped routine releases its waiters too.
    World w;
    auto* other = w.CreateNode("o")->AddComponent<Resumer>();
    auto* r = w.CreateNode("n")->AddComponent<Resumer>();
    RoutineId id = other->StartRoutine(other->Frames(1000));
    r->StartRoutine(r->Once(WaitRoutine{id}));
    w.RunFrames(3);
    // With 1000 frames to go, the awaited routine cannot finish by itself, so only this stop can
    // release the waiter.
    other->StopRoutine(id);
    w.RunFrames(2);
    EXPECT_EQ(r->marks.size(), 2u);
}

TEST(CoreRoutines, WaitersOfOneRoutineGoOnInStartOrderOnceEach) {
    struct Waiters : Behaviour<Waiters> {
        std::vector<std::string> log;
        Routine Awaited(int frames) {
            for (int i = 0; i < frames; ++i) co_await NextFrame{};
            log.push_back("end " + std::to_string(world().frameCount()));
        }
        // Waits a few frames first, so that it starts waiting after routines started later.
        // routine-pointer-ok: target lives in the test's frame, which outlives every routine
        Routine Waiter(std::string name, int delay, const RoutineId* target) {
            for (int i = 0; i < delay; ++i) co_await NextFrame{};
            // The id is read through the pointer only now, because "first" and "stopped" are
            // started before the target routine exists. Their delays let the test fill in the id
            // in time.
            co_await WaitRoutine{*target};
            log.push_back(name + " " + std::to_string(world().frameCount()));
        }
    };
    World w;
    auto* c = w.CreateNode("n")->AddComponent<Waiters>();
    w.RunFrames(1);
    RoutineId target = 0, other = 0;
    // Begins to wait for the target only in frame 4, later than "second", but was started earlier
    // and must therefore go on before it.
    c->StartRoutine(c->Waiter("first", 3, &target));
    RoutineId doomed = c->StartRoutine(c->Waiter("stopped", 1, &target));
    target = c->StartRoutine(c->Awaited(6));
    other = c->StartRoutine(c->Awaited(1000));
    c->StartRoutine(c->Waiter("second", 0, &target));
    // Waits for a different routine and must stay asleep when the target ends.
    c->StartRoutine(c->Waiter("elsewhere", 0, &other));
    w.RunFrames(1);
    // A stopped waiter's slot is reused by the next routine, which waits for the same target.
    c->StopRoutine(doomed);
    // By now "stopped" was already waiting for the target when it was ended, so its registration
    // as a waiter must not wake whoever takes its place.
    w.RunFrames(1);
    c->StartRoutine(c->Waiter("reused", 0, &target));
    // Runs well past frame 7, so a waiter that was woken twice would show up as a second entry.
    w.RunFrames(10);
    // The order follows the starts, not the moment each wait began nor the slot: "reused" comes
    // last although it took over an earlier slot.
    EXPECT_EQ(c->log, (std::vector<std::string>{"end 7", "first 7", "second 7", "reused 7"}));
    EXPECT_TRUE(w.IsRoutineRunning(other));
    EXPECT_FALSE(w.IsRoutineRunning(target));
    EXPECT_EQ(w.RoutineCount(), 2u) << "the long routine and its waiter";
}

TEST(CoreRoutines, AFailingRoutineLogsAndEnds) {
    struct Thrower : Behaviour<Thrower> {
        Routine Run() {
            co_await NextFrame{};
            throw std::runtime_error("boom");
        }
    };
    World w;
    auto* t = w.CreateNode("n")->AddComponent<Thrower>();
    // Must exist before the frames run, so that it collects the message logged when the routine
    // throws.
    Log::Capture log;
    RoutineId id = t->StartRoutine(t->Run(), "Run");
    // The throw comes after the first wait, so starting the routine succeeds and it counts as
    // running.
    EXPECT_TRUE(w.IsRoutineRunning(id));
    // The exception must stay inside the engine: if it came out of RunFrames, the test would fail
    // here.
    w.RunFrames(2);
    EXPECT_FALSE(w.IsRoutineRunning(id));
    EXPECT_TRUE(log.Contains("boom"));
}

TEST(CoreRoutines, RoutinesStartedWhileRoutinesResumeRunOnceEachFromTheNextFrame) {
    struct Fan : Behaviour<Fan> {
        std::vector<uint64_t> resumes;
        Routine Child() {
            co_await NextFrame{};
            resumes.push_back(world().frameCount());
        }
        Routine Parent() {
            co_await NextFrame{};
            // Adds 300 routines while the frame's routines are being resumed, so their storage has
            // to grow during that walk without losing or repeating one.
            for (int i = 0; i < 300; ++i) StartRoutine(Child());
        }
    };
    World w;
    auto* f = w.CreateNode("n")->AddComponent<Fan>();
    for (int i = 0; i < 4; ++i) f->StartRoutine(f->Parent());
    w.Frame(kFrame);
    EXPECT_TRUE(f->resumes.empty()) << "children started in frame 1 wait for frame 2";
    // The four parents have ended, which leaves 4 x 300 children.
    EXPECT_EQ(w.RoutineCount(), 1200u);
    w.RunFrames(3);
    EXPECT_EQ(f->resumes.size(), 1200u);
    // Three more frames have run, but each child resumed once and in frame 2.
    EXPECT_EQ(std::count(f->resumes.begin(), f->resumes.end(), 2u), 1200);
    EXPECT_EQ(w.RoutineCount(), 0u);
}

TEST(CoreRoutines, ARoutineWhoseOwnerDiedEndsAtTheNextWalkWithoutResuming) {
    struct Guard {
        bool* ended;
        // Lives in the routine's own frame, so the flag is set when that frame is destroyed,
        // whether or not the body ever resumed.
        ~Guard() { *ended = true; }
    };
    // Starts a routine from OnDestroy: its node lives on, so the routine starts, and its owner
    // dies right after.
    struct Lingering : Behaviour<Lingering> {
        bool ended = false;
        int resumed = 0;
        RoutineId id = 0;
        bool* endedOut = nullptr;
        int* resumedOut = nullptr;
        // routine-pointer-ok: the flags live in the test's frame, which outlives every routine
        static Routine Linger(bool* ended, int* resumed) {
            Guard guard{ended};
            // The loop has no exit, so the guard can only be released by the engine destroying the
            // routine.
            for (;;) {
                co_await EndOfFrame{};
                ++*resumed;
            }
        }
        // The routine is static and gets only the two outside pointers, so nothing in it touches
        // the component that is about to be freed.
        void OnDestroy() override { id = StartRoutine(Linger(endedOut, resumedOut)); }
    };
    World w;
    Node* n = w.CreateNode("n");
    auto* busy = n->AddComponent<Resumer>();
    busy->StartRoutine(busy->Frames(1000));  // a routine of a live owner beside it
    auto* c = n->AddComponent<Lingering>();
    bool ended = false;
    int resumed = 0;
    c->endedOut = &ended;
    c->resumedOut = &resumed;
    w.RunFrames(2, kFrame);
    // Only the component is destroyed. The node stays, along with the Resumer whose routine must
    // not be affected.
    w.Destroy(c);
    w.Frame(kFrame);
    // OnDestroy runs after this frame's end-of-frame routines have resumed, so the new routine
    // waits for the next frame's pass and still exists here.
    ASSERT_FALSE(ended) << "the owner died at the end of the frame";
    EXPECT_EQ(w.RoutineCount(), 2u);
    w.Frame(kFrame);
    EXPECT_TRUE(ended);
    // The pass finds the owner dead and frees the routine without letting it go on, so the counter
    // after the wait stays at zero.
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(w.RoutineCount(), 1u);
    w.RunFrames(3, kFrame);
    EXPECT_EQ(w.RoutineCount(), 1u) << "the live owner's routine goes on";
}
