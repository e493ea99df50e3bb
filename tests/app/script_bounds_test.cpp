// The script of a player's session takes only what can end: times up to the longest session,
// frames of at least a millisecond, and seeds that fit 64 bits, read exactly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "app/autoplay/script.hpp"

namespace {

using ::testing::HasSubstr;

// Each text must make ParseScript throw a ScriptError. Where a fragment starts with s.script, it
// also pins the name passed in and the line, counted from 1.
TEST(ScriptBounds, WhatWouldNeverEndIsRefusedWithTheLineAndTheBound) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A time with a plus is added to the time before it: 50000 and +40000 make 90000, past 86400,
    // although neither number is too large alone. The message therefore shows both.
    const Case cases[] = {
        {"1 steer 0\n1e308 quit\n", "s.script:2: time 1e308 is past the longest session, 86400 s"},
        {"86400.001 quit\n", "s.script:1: time 86400.001 is past the longest session"},
        {"80000 snapshot\n+1e308 snapshot\n",
         "s.script:2: time +1e308 after 80000 is past the longest session"},
        {"50000 snapshot\n+40000 snapshot\n", "s.script:2: time +40000 after 50000"},
        {"0 frame 1e-300\n", "s.script:1: a frame lasts from 0.001 to 1 second, not 1e-300"},
        {"0 frame 0.0009\n", "a frame lasts from 0.001 to 1 second"},
        {"0 frame 1.5\n", "a frame lasts from 0.001 to 1 second"},
        {"seed -1\n", "s.script:1: \"seed\" takes one whole number from 0 to 2^64 - 1"},
        {"seed 18446744073709551616\n", "\"seed\" takes one whole number"},
        {"seed 1e3\n", "\"seed\" takes one whole number"},
        {"seed 1 2\n", "\"seed\" takes one whole number"},
        {"1 axis 1.5\n", "s.script:1: the steering axis goes from -1 (left) to 1 (right), not 1.5"},
        {"1 axis -2\n", "the steering axis goes from -1 (left) to 1 (right), not -2"},
        {"1 axis nan\n", "s.script:1: the axis must be a number, not \"nan\""},
        {"1 axis left\n", "the axis must be a number, not \"left\""},
        {"1 axis\n", "usage: TIME axis X"},
        {"1 key down F12\n", "no key is called \"F12\""},
    };
    for (const Case& c : cases) {
        try {
            sim::ParseScript(c.text, "s.script");
            // Reached only when the script was accepted; the text is printed to tell which case it
            // was.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sim::ScriptError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.text;
        }
    }
}

// The counterpart of the refusals above: the edge values belong to the range, so a check that
// shuts them out fails here.
TEST(ScriptBounds, TheBoundsThemselvesAreTaken) {
    const sim::Script s =
        sim::ParseScript("seed 18446744073709551615\n0 frame 0.001\n86400 quit\n", "s.script");
    EXPECT_EQ(s.seed, std::numeric_limits<uint64_t>::max());
    // Three lines of text give two entries: the seed goes into its own field and not into the
    // list.
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].a, 0.001);
    EXPECT_EQ(s.lines[1].time, 86400);
    const sim::Script steer =
        sim::ParseScript("1 axis -1\n+1 axis 1\n+1 axis 0\n+0 key down F11\n", "s.script");
    // The plus times add up to 1, 2, 3 and 3 seconds; +0 is allowed and puts the key at the same
    // moment as the last axis line.
    ASSERT_EQ(steer.lines.size(), 4u);
    EXPECT_EQ(steer.lines[0].verb, sim::ScriptVerb::Axis);
    EXPECT_EQ(steer.lines[0].a, -1);
    EXPECT_EQ(steer.lines[1].a, 1);
    EXPECT_EQ(steer.lines[2].a, 0);
    EXPECT_EQ(steer.lines[3].key, engine::Key::F11);
    // The name has to survive the way back, from the key that was parsed to the word the script
    // used.
    EXPECT_STREQ(sim::KeyName(engine::Key::F11), "F11");
    // A seed the window recorded is replayed with every bit (a double would round it).
    EXPECT_EQ(sim::ParseScript("seed 9007199254740993\n", "s.script").seed, 9007199254740993u);
}

}  // namespace
