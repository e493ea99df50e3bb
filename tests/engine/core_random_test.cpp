// The seeded random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/core/world.hpp"

using namespace engine;

// Draws many values from seeded generators and compares the extremes with the range asked for.
// Integer ranges leave out the upper bound, float ranges may return it, and equal seeds must
// replay equal sequences. The seeds are fixed, so a given generator draws the same numbers on each
// run and the checks on extremes do not vary by chance.
TEST(CoreRandom, IntegerRangesExcludeTheMaximum) {
    struct Case {
        int lo, hi, expectMin, expectMax;
    };
    // Equal or reversed bounds give back the first argument: 4..4 yields 4, and 9..2 yields 9.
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
    // The width of this range, 4294967295, does not fit in an int, so computing it in int would
    // overflow.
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
        // With 20000 draws, about 20 should land in each outer thousandth of the span if they are
        // spread evenly.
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
    // Seeding again discards the hundred draws made so far and restarts the sequence.
    a.Seed(42);
    Random d(42);
    EXPECT_EQ(a.Range(0, 1000000), d.Range(0, 1000000));
}
