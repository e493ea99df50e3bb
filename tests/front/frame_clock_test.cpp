// The window's real-time pacing: over any display rate the game frames run add up to the real
// time passed, a display at the frame rate gets one frame a pass despite jitter, and a stall
// runs a few frames and forgets the rest.
#include "front/frame_clock.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kStep = 1.0 / 60.0;

// Frames run over `passes` passes `interval` apart, each interval moved by `jitter` in turn
// forward and back.
std::vector<int> PassFrames(double interval, int passes, double jitter = 0) {
    front::FrameClock clock(kStep);
    std::vector<int> due;
    double t = 100.0;
    for (int i = 0; i < passes; ++i) {
        due.push_back(clock.FramesDue(t + (i % 2 ? jitter : -jitter)));
        t += interval;
    }
    return due;
}

int Sum(const std::vector<int>& v, size_t from = 1) {
    int n = 0;
    for (size_t i = from; i < v.size(); ++i) n += v[i];
    return n;
}

TEST(FrameClock, GameTimeFollowsRealTimeAtAnyDisplayRate) {
    struct Case {
        double hz;
        double jitter;
    };
    for (const Case c : {Case{30, 0}, Case{60, 0}, Case{120, 0}, Case{144, 0}, Case{50, 0},
                         Case{60, 0.0008}, Case{30, 0.001}, Case{120, 0.0005}}) {
        SCOPED_TRACE(c.hz);
        const int passes = static_cast<int>(c.hz * 10);  // ten seconds
        const std::vector<int> due = PassFrames(1.0 / c.hz, passes + 1, c.jitter);
        EXPECT_EQ(due[0], 1);  // the first pass draws at once
        EXPECT_NEAR(Sum(due) * kStep, 10.0, 2 * kStep);
        for (int n : due) EXPECT_LE(n, front::FrameClock::kMaxFramesPerPass);
    }
}

TEST(FrameClock, ADisplayAtTheFrameRateGetsOneFrameEveryPass) {
    const std::vector<int> due = PassFrames(kStep, 600, 0.0006);
    for (size_t i = 1; i < due.size(); ++i) ASSERT_EQ(due[i], 1) << "pass " << i;
}

TEST(FrameClock, AStallRunsAFewFramesAndForgetsTheRest) {
    front::FrameClock clock(kStep);
    EXPECT_EQ(clock.FramesDue(0), 1);
    EXPECT_EQ(clock.FramesDue(2.0), front::FrameClock::kMaxFramesPerPass);
    EXPECT_EQ(clock.FramesDue(2.0 + kStep), 1);
    EXPECT_EQ(clock.FramesDue(2.0 + kStep * 1.5), 0);
    EXPECT_NEAR(clock.SecondsUntilNext(2.0 + kStep * 1.5), kStep / 2, 1e-9);
    // A clock that goes back counts as no time.
    EXPECT_EQ(clock.FramesDue(1.0), 0);
}

}  // namespace
