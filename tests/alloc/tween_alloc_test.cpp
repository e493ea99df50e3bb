// Frames of real play start tweens and timed routines all the time (a punch for every donut
// taken, a popup put away a second later, a shake when a gate is hit): once the tween slots and
// the routine frames have grown to what the scene runs at once, starting, running, completing
// and killing them allocates nothing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/sanitizers.hpp"
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#define ALLOC_COUNTER_ELSEWHERE  // loop_alloc_test.cpp defines operator new
#include "support/alloc_counter.hpp"

namespace {

using namespace engine;

constexpr float kFrame = 1.f / 60.f;

// Every frame: tweens of every kind on its own node and on a popup, one with a completion that
// captures as much as the game's do, now and then a kill; and a routine that waits and tweens.
struct Juggler : Behaviour<Juggler> {
    NodeRef popup;
    int completions = 0, routinesDone = 0, frame = 0;
    void Update() override {
        Node* n = &node();
        ++frame;
        Tween::PunchScale(n, {0.6f, 0.6f, 0.6f}, 0.5f);
        Tween::ShakeScale(n, {0.2f, 0.2f, 0.2f}, 0.5f);
        Tween::PunchRotation(n, {0, 0, 30}, 0.4f);
        Tween::Move(popup.get(), popup->position() + Vector3(0, 1, 0), 1.f)
            .SetEase(Ease::Linear)
            .OnComplete([this, target = popup, at = popup->position()] {
                if (target) ++completions;
                (void)at;
            });
        Tween::MoveX(n, static_cast<float>(frame % 7), 0.3f);
        Tween::RotateBy(n, {0, 90, 0}, 0.25f).SetLoops(2, LoopType::Yoyo);
        Tween::ShakePosition(popup.get(), {0, 0.4f, 0}, 0.2f);
        if (frame % 30 == 0) Tween::Kill(popup.get(), frame % 60 == 0);
        if constexpr (!SL_ASAN)  // under the sanitizer routine frames come from the heap
            StartRoutine(PutAway());
    }
    Routine PutAway() {
        co_await WaitSeconds{0.3f};
        Tween::MoveY(&node(), 0.f, 0.1f);
        ++routinesDone;
    }
};

}  // namespace

TEST(TweenAllocations, FramesThatStartTweensAndRoutinesAllocateNothing) {
    ASSERT_TRUE(alloc_counter::hooked);
    World w;
    w.MakeCurrent();
    std::vector<Juggler*> jugglers;
    for (int i = 0; i < 8; ++i) {
        auto* j = w.CreateNode("juggler")->AddComponent<Juggler>();
        j->popup = w.CreateNode("popup");
        jugglers.push_back(j);
    }
    w.RunFrames(240, kFrame);  // the slots and the frames grow to the scene's needs
    auto sum = [&](int Juggler::*field) {
        int s = 0;
        for (Juggler* j : jugglers) s += j->*field;
        return s;
    };
    const int completions = sum(&Juggler::completions);
    const int routines = sum(&Juggler::routinesDone);
    const size_t running = w.tweens().ActiveCount();

    alloc_counter::Counting counting;
    w.RunFrames(600, kFrame);
    EXPECT_EQ(counting.Stop(), 0u);

    // The frames did the work: tweens completed, routines ran, and as many tweens run as before.
    EXPECT_GT(sum(&Juggler::completions) - completions, 8 * 200);
    if (!SL_ASAN) {
        EXPECT_EQ(sum(&Juggler::routinesDone) - routines, 8 * 600);
    }
    EXPECT_GT(running, 8u * 10);
    EXPECT_EQ(w.tweens().ActiveCount(), running);
}
