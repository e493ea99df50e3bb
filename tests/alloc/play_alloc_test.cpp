// Real levels played by the simulator's bot, with the plain screens and with the seeded player:
// the frames of play that allocate (scene loads and summary lines apart) may not grow past what
// they are today. The goal is none at all; what is left (the ad network's events and what the
// services keep of them, the physics world's records as the chain grows, the frame a level is
// built in, string values written to the preferences) is listed in bench/README.md, and each
// ceiling below comes down as those are mended.
//
// The figures are those of an optimised build: under AddressSanitizer the routine frames come
// from the heap, so the test is skipped there and in other unoptimised builds.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/sanitizers.hpp"
#define ALLOC_COUNTER_ELSEWHERE  // loop_alloc_test.cpp defines operator new
#include "tests/support/play_frames.hpp"

namespace {

#ifdef NDEBUG
constexpr bool kOptimised = true;
#else
constexpr bool kOptimised = false;
#endif

struct Case {
    int level;
    sim::ScreenPolicy screens;
    bool bonus;
    uint64_t seed;
    uint64_t ceiling;  // frames that allocate today
};

std::string Name(const Case& c) {
    if (c.bonus) return "bonus from level " + std::to_string(c.level);
    return "level " + std::to_string(c.level) +
           (c.screens == sim::ScreenPolicy::Player ? " with the seeded player" : " plain");
}

}  // namespace

TEST(PlayAllocations, FramesOfRealPlayAllocateNoMoreThanToday) {
    if (SL_ASAN || !kOptimised) GTEST_SKIP() << "the ceilings are an optimised build's figures";
    ASSERT_TRUE(alloc_counter::hooked);
    const Case cases[] = {
        {1, sim::ScreenPolicy::Plain, false, 1, 26},   {1, sim::ScreenPolicy::Player, false, 1, 29},
        {19, sim::ScreenPolicy::Plain, false, 1, 22},   // shape gates
        {19, sim::ScreenPolicy::Player, false, 1, 60},  // and the screens after them
        {5, sim::ScreenPolicy::Plain, true, 1, 24},
    };
    for (const Case& c : cases) {
        sim::SessionOptions o;
        o.levelNumber = c.level;
        o.screens = c.screens;
        o.bonus = c.bonus;
        o.seed = c.seed;
        o.seedGiven = true;
        const playframes::Counts counts = playframes::Play(o);
        // A level is thousands of frames: a session that stopped early proves nothing.
        EXPECT_GT(counts.frames, 2000u) << Name(c);
        EXPECT_LE(counts.Allocating(), c.ceiling)
            << Name(c) << ": " << counts.Allocating() << " frames allocated ("
            << counts.allocatingRunning << " running, " << counts.allocatingScreens
            << " on screens, " << counts.allocations << " allocations); goal 0";
        std::printf("%s: %llu of %llu frames allocate (goal 0)\n", Name(c).c_str(),
                    static_cast<unsigned long long>(counts.Allocating()),
                    static_cast<unsigned long long>(counts.frames));
    }
}
