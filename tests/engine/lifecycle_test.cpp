// What every subsystem does when a node leaves the scene for a while (deactivated) or for good
// (destroyed): routines stop and sound stops in both; the animator rewinds; tweens and delayed
// calls go on while it is away and end quietly once it is gone; contacts are dropped without an
// exit either way and begin again when it comes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"

using namespace engine;

namespace {

// Outlives the components it counts for.
struct Counts {
    int routine = 0, pings = 0, animEvents = 0, tweenUpdates = 0, tweenCompletions = 0;
    int gateEnters = 0, gateExits = 0;
};

struct Busy : Behaviour<Busy> {
    Counts* counts = nullptr;
    void DeclareOperations(Operations& ops) override {
        ops.Call("Ping", [this] { ++counts->pings; });
        ops.Call("Tick", [this] { ++counts->animEvents; });
    }
    // The loop has no end of its own: the count goes up once per resumption until the engine stops
    // the routine, which is what the test looks for.
    Routine Count() {
        for (;;) {
            co_await NextFrame{};
            ++counts->routine;
        }
    }
};

struct Gate : Behaviour<Gate> {
    Counts* counts = nullptr;
    void OnTriggerEnter(BoxVolume&) override { ++counts->gateEnters; }
    void OnTriggerExit(BoxVolume&) override { ++counts->gateExits; }
};

std::shared_ptr<AnimatorController> Bounce() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "bounce";
    clip->length = 0.5f;
    clip->loop = true;
    clip->Key("", AnimatedProperties::LocalScale, 0.f, Vector3{1, 1, 1})
        .Key("", AnimatedProperties::LocalScale, 0.5f, Vector3{2, 2, 2})
        .Event(0.25f, "Tick");
    auto c = std::make_shared<AnimatorController>();
    c->State("Bounce", clip);
    return c;
}

}  // namespace

TEST(Lifecycle, WhatEachSubsystemDoesWhenItsNodeIsDeactivatedOrDestroyed) {
    // Both ways of leaving run through one body, so the shared expectations are written once and
    // the differences stand under the destroy flag.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        World w;
        Counts n;
        Node* donut = w.CreateNode("donut");
        auto* busy = donut->AddComponent<Busy>();
        busy->counts = &n;
        auto* body = donut->AddComponent<Rigidbody>();
        // A kinematic body does not fall, so the donut stays at the origin, where the gate is
        // created too, and the two overlap from the first step. The donut brings both the trigger
        // and the body that a contact needs.
        body->isKinematic = true;
        donut->AddComponent<BoxVolume>()->isTrigger = true;
        // Handles are used here because the components may be destroyed below; a handle then tests
        // false, where a plain pointer would dangle.
        Handle<Animator> animator = donut->AddComponent<Animator>(Bounce());
        Handle<AudioSource> source = donut->AddComponent<AudioSource>();
        source->SetLoop(true);
        source->SetClip(AudioClip::Make("music", 2.f));
        source->Play();
        // The id is copied now, since the source may no longer exist when the last audio event is
        // compared with it.
        const AudioSourceId sound = source->id();
        busy->StartRoutine(busy->Count());
        busy->InvokeRepeating("Ping", 0.1f, 0.1f);
        // Ten seconds is far longer than the frames run here, so the tween cannot finish and a
        // completion could only come from the node leaving.
        TweenHandle tween = Tween::Value(
            0.f, 1.f, 10.f, [&](float) { ++n.tweenUpdates; }, donut);
        tween.OnComplete([&] { ++n.tweenCompletions; });
        Node* gate = w.CreateNode("gate");
        gate->AddComponent<BoxVolume>();
        gate->AddComponent<Gate>()->counts = &n;

        // The checks further down mostly say that a counter stopped, which means nothing unless it
        // had moved first. Hence the assertions that follow this run.
        w.RunFrames(30);
        ASSERT_EQ(n.gateEnters, 1);
        ASSERT_GT(n.routine, 0);
        ASSERT_GT(n.pings, 0);
        ASSERT_GT(n.animEvents, 0);
        ASSERT_GT(n.tweenUpdates, 0);
        ASSERT_TRUE(source->isPlaying());

        if (destroy)
            w.Destroy(donut);
        else
            donut->SetActive(false);
        w.Frame(1.f / 60);  // a destroyed node is still there until the end of this frame
        // The snapshot is taken after the frame in which the node left, so whatever still ran in
        // that frame is not held against the subsystem.
        const Counts away = n;
        w.RunFrames(60);

        EXPECT_EQ(n.routine, away.routine) << "routines stop";
        EXPECT_EQ(w.RoutineCount(), 0u);
        EXPECT_EQ(n.animEvents, away.animEvents) << "an animator away plays nothing";
        EXPECT_EQ(n.gateExits, 0) << "a contact that ends because a side left sends no exit";
        EXPECT_EQ(n.gateEnters, 1);
        const auto& events = w.audio().recording()->events();
        // back() on an empty list is undefined, so this has to end the test instead of just
        // recording a failure.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, AudioEvent::Kind::Stop) << "the sound stops";
        EXPECT_EQ(events.back().source, sound);
        EXPECT_EQ(n.tweenCompletions, 0);
        if (destroy) {
            EXPECT_FALSE(source);
            EXPECT_EQ(n.pings, away.pings) << "a gone component's delayed calls never fire";
            EXPECT_EQ(n.tweenUpdates, away.tweenUpdates) << "its tweens end quietly";
            EXPECT_FALSE(tween.IsActive());
            // The rest uses donut and animator, which are gone in the destroyed case.
            continue;
        }
        EXPECT_FALSE(source->isPlaying());
        EXPECT_GT(n.pings, away.pings) << "delayed calls go on while the node is away";
        EXPECT_GT(n.tweenUpdates, away.tweenUpdates) << "so do its tweens";
        EXPECT_TRUE(tween.IsActive());

        // Sound and animator are checked before another frame runs, so both must react to the
        // activation itself. The contact needs the physics step of the following frame.
        donut->SetActive(true);
        EXPECT_TRUE(source->isPlaying()) << "plays on awake again";
        EXPECT_EQ(animator->stateTime(), 0.f) << "the animator starts over";
        w.Frame(1.f / 60);
        EXPECT_EQ(n.gateEnters, 2) << "still overlapping: the contact begins again";
        EXPECT_EQ(n.routine, away.routine) << "stopped routines stay stopped";
    }
}
