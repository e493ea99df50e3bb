/*
 * Runs particle effects and a trail through chosen moments and checks what would be drawn.
 * Particles are asked for by time, and the same moment can be asked for again with the same
 * result. A trail instead builds up inside TrailTracker from one Update to the next, so those
 * calls run forward in time and EndFrame closes each frame.
 */
#include "front/effects.hpp"

#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/render/render.hpp"

using namespace engine;

namespace {

// Holds one effect that lets out 20 particles, each living half a second at most.
class ParticlesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fx = world.CreateNode("fx")->AddComponent<ParticleEffect>();
        fx->burstCount = 20;
        fx->duration = 1.f;
        fx->startLifetime = 0.5f;
        fx->startColor = {1, 0.5f, 0.25f, 1};
    }
    // Collects the particles for one moment in a new vector, with the effect placed at (1, 2, 3).
    std::vector<front::ParticleSprite> At(double now) {
        std::vector<front::ParticleSprite> out;
        front::EmitParticles(*fx, {1, 2, 3}, now, out);
        return out;
    }
    World world;
    ParticleEffect* fx = nullptr;
};

TEST_F(ParticlesTest, BurstShowsInItsStartColourAndDiesOut) {
    EXPECT_TRUE(At(0.1).empty()) << "nothing before Play";
    fx->Play();
    auto soon = At(0.2);
    EXPECT_EQ(soon.size(), 20u) << "a burst leaves at once";
    for (const auto& p : soon) {
        EXPECT_FLOAT_EQ(p.color.r, 1);
        EXPECT_FLOAT_EQ(p.color.g, 0.5f);
        EXPECT_GT(p.color.a, 0.f);
        EXPECT_LT(Vector3::Distance(p.position, {1, 2, 3}), 3.f);
    }
    EXPECT_TRUE(At(0.8).empty()) << "particles live at most their lifetime after the burst";
    // The same frame drawn twice looks the same.
    auto again = At(0.2);
    ASSERT_EQ(again.size(), soon.size());
    EXPECT_EQ(again[3].position, soon[3].position);
    // Playing again gives a new burst with other directions.
    world.RunSeconds(1.f);
    // The world has moved on a second, so this burst starts at a later time than the first, and
    // its particles are sought 0.2 after that.
    fx->Play();
    auto second = At(world.time() + 0.2);
    ASSERT_EQ(second.size(), 20u);
    EXPECT_NE(second[3].position, soon[3].position);
}

TEST_F(ParticlesTest, LoopKeepsEmittingUntilStopped) {
    fx->loop = true;
    fx->Play();
    // The later times lie far beyond the duration of 1, so only looping can account for particles
    // there.
    for (double t : {0.6, 2.3, 7.9}) EXPECT_FALSE(At(t).empty()) << "at " << t;
    world.RunSeconds(3.f);
    fx->Stop();
    double stop = world.time();
    EXPECT_FALSE(At(stop + 0.05).empty()) << "particles already out live on";
    // 0.6 is longer than the lifetime of 0.5, so even the last particle let out is gone.
    EXPECT_TRUE(At(stop + 0.6).empty());
}

TEST(TrailTrackerTest, RecordsMovesDropsOldPointsAndClears) {
    World world;
    auto* trail = world.CreateNode("cap")->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    front::TrailTracker tracker;
    for (int i = 0; i <= 10; ++i) tracker.Update(*trail, {static_cast<float>(i), 0, 0}, i * 0.1);
    const auto& pts = tracker.Update(*trail, {11, 0, 0}, 1.1);
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.back().position, (Vector3{11, 0, 0}));
    for (const auto& p : pts) EXPECT_LE(1.1 - p.time, 0.5 + 1e-9);
    // Points were laid every 0.1 seconds. At 1.1, those from 0.6 on are at most 0.5 old: 0.6, 0.7,
    // 0.8, 0.9, 1.0 and 1.1.
    EXPECT_EQ(pts.size(), 6u);

    // Standing still adds no points; the head follows the node.
    tracker.Update(*trail, {11.01f, 0, 0}, 1.12);
    EXPECT_EQ(tracker.Update(*trail, {11.02f, 0, 0}, 1.13).size(), 6u);

    trail->Clear();
    EXPECT_EQ(tracker.Update(*trail, {12, 0, 0}, 1.2).size(), 1u);

    trail->emitting = false;
    // The new position is not added, but the point from 1.2 is only 0.1 old and stays. By 2.0 it
    // has passed the limit of 0.5.
    EXPECT_EQ(tracker.Update(*trail, {13, 0, 0}, 1.3).size(), 1u);
    EXPECT_TRUE(tracker.Update(*trail, {14, 0, 0}, 2.0).empty())
        << "without emitting, the path runs out";

    // A trail not drawn in a frame (inactive or destroyed) is forgotten.
    tracker.EndFrame();
    EXPECT_EQ(tracker.trackedCount(), 1u);
    // The first call closes a frame in which the trail was updated. No update comes before this
    // one, so the trail is dropped.
    tracker.EndFrame();
    EXPECT_EQ(tracker.trackedCount(), 0u);
}

}  // namespace
