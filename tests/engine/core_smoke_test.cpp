/*
 * Runs a world for sixty frames, then checks that a destroyed node stays reachable until its frame
 * ends.
 */
#include <gtest/gtest.h>

#include "engine/core/world.hpp"

using namespace engine;

namespace {
struct Counter : Behaviour<Counter> {
    int ticks = 0, fixed = 0;
    void Update() override { ++ticks; }
    void FixedUpdate() override { ++fixed; }
};
}  // namespace

TEST(CoreSmoke, NodeLivesUntilFrameEnd) {
    World w;
    Node* n = w.CreateNode("a");
    auto* c = n->AddComponent<Counter>();
    NodeRef h = n;
    w.RunFrames(60);
    EXPECT_EQ(c->ticks, 60);
    // Fixed steps keep their own clock: fifty fit in these sixty frames.
    EXPECT_EQ(c->fixed, 50);
    w.Destroy(n);
    EXPECT_TRUE(h);
    w.Frame(1.f / 60);
    EXPECT_FALSE(h);
    EXPECT_TRUE(h == nullptr);
}
