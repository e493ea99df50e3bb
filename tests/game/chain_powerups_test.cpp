// The magnet and the shield, the magnet volume, and swinging collectables.
#include <gtest/gtest.h>

#include "chain_fixture.hpp"
#include "engine/render/particle_effect.hpp"
#include "game/chain/pickup_movement.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using engine::Node;
using engine::Vector2;
using engine::Vector3;

namespace {

// Frames of an exact binary length, so that half-second waits end on a frame.
constexpr float kFrame = 1.f / 32.f;

Vector2 At(Node* icon) {
    return icon->GetComponent<engine::RectPosition>()->anchoredPosition();
}
// The fill sits on the icon's first child and not on the icon itself, so an icon without children
// cannot be passed here.
float Fill(Node* icon) {
    return icon->GetChild(0)->GetComponent<engine::Image>()->fillAmount();
}

}  // namespace

TEST(Magnet, RunsFifteenSecondsAndASecondPickUpDoesNotExtendIt) {
    ChainScene s;
    auto* fx = s.world.CreateNode("Sparkle")->AddComponent<engine::ParticleEffect>();
    s.snake->MagnetParticle = fx;
    s.head->SetPosition({1, 0, 5});
    // Set as if the magnet had been bought, to show that starting it uses up the purchase.
    GameConstants::magnetRecieved = true;
    s.snake->StartMagnetRoutine();
    EXPECT_TRUE(s.snake->isMagnetic);
    EXPECT_FALSE(GameConstants::magnetRecieved) << "a bought magnet is used up";
    EXPECT_TRUE(s.magnetBox->enabled());
    EXPECT_TRUE(s.magnetImg->activeSelf());
    // The effect is placed one unit above the head, which stands at (1, 0, 5).
    EXPECT_EQ(fx->node().position(), Vector3(1, 1, 5));
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_EQ(s.Sounds(), std::vector<std::string>{"special"});

    s.world.RunSeconds(5.f, kFrame);
    // Fifteen seconds in half-second steps make 30 steps. After 5 seconds 10 of them are gone,
    // which leaves two thirds of the icon.
    EXPECT_NEAR(Fill(s.magnetImg), 1.f - 10.f / 30.f, 1e-4f);
    // The second pick-up is dropped while the magnet runs: no second sound, and the end stays at
    // 15 seconds. The checks sit on both sides of it, at 14.9 and 15.1.
    s.snake->StartMagnetRoutine();
    EXPECT_EQ(s.Sounds().size(), 1u);
    s.world.RunSeconds(9.9f, kFrame);
    EXPECT_TRUE(s.snake->isMagnetic);
    s.world.RunSeconds(0.2f, kFrame);
    EXPECT_FALSE(s.snake->isMagnetic);
    EXPECT_FALSE(s.magnetBox->enabled());
    EXPECT_FALSE(s.magnetImg->activeSelf());
}

TEST(Shield, DrainsItsIconInTwoStepsPerSecondOfShieldTime) {
    // Two lengths show that the step follows shieldTime. The first half second takes 1/20 off the
    // icon for 10 seconds and 1/26 for 13.
    for (float seconds : {10.f, 13.f}) {
        ChainScene s;
        GameConstants::shieldTime = seconds;
        GameConstants::shieldRecieved = true;
        s.snake->StartShieldRoutine();
        EXPECT_TRUE(s.snake->isShieldActive);
        EXPECT_FALSE(GameConstants::shieldRecieved);
        EXPECT_FALSE(s.magnetBox->enabled()) << "the shield switches no volume";
        s.world.RunSeconds(0.5f, kFrame);
        EXPECT_NEAR(Fill(s.shieldImg), 1.f - 1.f / (2 * seconds), 1e-4f);
        // The waits add up to 0.1 seconds before the end of the shield and then 0.1 seconds after
        // it.
        s.world.RunSeconds(seconds - 0.6f, kFrame);
        EXPECT_TRUE(s.snake->isShieldActive);
        s.world.RunSeconds(0.2f, kFrame);
        EXPECT_FALSE(s.snake->isShieldActive);
        EXPECT_FALSE(s.shieldImg->activeSelf());
        EXPECT_NEAR(Fill(s.shieldImg), 0.f, 1e-4f);
    }
}

TEST(PowerUpIcons, SideBySideWhileBothRunAndCentredOtherwise) {
    ChainScene s;
    GameConstants::magnetRecieved = true;
    GameConstants::shieldRecieved = true;
    // No routine runs yet. The layout already goes by the two purchase flags, so both icons take
    // their side places at once.
    s.snake->ShowMagnetImage();
    s.snake->ShowShieldImage();
    EXPECT_EQ(At(s.magnetImg), Vector2(-1.3f, 2.5f));
    EXPECT_EQ(At(s.shieldImg), Vector2(-0.4f, 2.5f));

    s.snake->StartShieldRoutine();
    s.world.RunSeconds(2.f, kFrame);
    s.snake->StartMagnetRoutine();  // the magnet lays out by the running shield
    EXPECT_EQ(At(s.magnetImg), Vector2(-1.3f, 2.5f));
    EXPECT_EQ(At(s.shieldImg), Vector2(-0.4f, 2.5f));
    // The shield is now 10.1 seconds old and has ended. The magnet started 2 seconds later and
    // lasts 15, so it still runs and its icon moves to the middle.
    s.world.RunSeconds(8.1f, kFrame);  // the shield ends, the magnet goes on alone
    EXPECT_FALSE(s.snake->isShieldActive);
    EXPECT_EQ(At(s.magnetImg), Vector2(-0.9f, 2.5f));

    ChainScene t;
    t.snake->StartMagnetRoutine();
    EXPECT_EQ(At(t.magnetImg), Vector2(-0.9f, 2.5f));
    t.world.RunSeconds(6.f, kFrame);
    t.snake->StartShieldRoutine();  // the shield lays out by the running magnet
    EXPECT_EQ(At(t.magnetImg), Vector2(-1.3f, 2.5f));
    EXPECT_EQ(At(t.shieldImg), Vector2(-0.4f, 2.5f));
    // The magnet reaches 6 + 9.1 = 15.1 seconds and ends, while the shield has used 9.1 of its 10.
    t.world.RunSeconds(9.1f, kFrame);  // the magnet ends first: the shield moves to the middle
    EXPECT_FALSE(t.snake->isMagnetic);
    EXPECT_TRUE(t.snake->isShieldActive);
    EXPECT_EQ(At(t.shieldImg), Vector2(-0.9f, 2.5f));
}

TEST(MagnetVolume, FollowsTheHeadAndCollectsCoinsThatEnterIt) {
    ChainScene s;
    GameConstants::LevelStarted = true;
    s.snake->InitializeLevel();
    // The size is set after InitializeLevel, which puts the box centre 6 ahead of the node. With
    // the head at z = 40 the volume then spans z from 43 to 49: the donut at 46 is inside and the
    // one at 80 is not.
    s.magnetBox->SetSize({6, 2, 6});
    s.head->SetPosition({2, 0, 40});
    s.Frames(1);
    EXPECT_EQ(s.magnetNode->position(), Vector3(2, 0, 40));
    Node* near = s.Donut(3, {2, 0, 46});
    Node* far = s.Donut(3, {2, 0, 80});
    s.Frames(2);
    EXPECT_TRUE(s.snake->BodyParts.empty()) << "only while the magnet runs";
    // The near donut was already inside before the magnet started. It must still be collected,
    // although it never crosses the border of an active volume.
    s.snake->StartMagnetRoutine();
    s.Frames(2);
    ASSERT_EQ(s.snake->BodyParts.size(), 1u);
    EXPECT_EQ(s.snake->BodyParts[0].get(), near);
    EXPECT_EQ(near->tag, "Untagged");
    EXPECT_EQ(far->tag, "Coin");
    EXPECT_FLOAT_EQ(s.magnetBox->center().z, 7.5f);
}

TEST(PickupMovement, SwingsAcrossTheTrackAndNoticesItsCollectionOnlyWhenItTurns) {
    ChainScene s;
    Node* coin = s.Donut(1, {0, 0.45f, 30});
    auto* swing = coin->AddComponent<PickupMovement>();
    // Despite its name, m_stop set to true is the state in which the pick-up swings; it turns
    // false when the swing ends.
    swing->m_stop = true;
    s.world.RunSeconds(0.5f, kFrame);  // t * time = 5: the middle of the rise
    // The position is -5 plus a value that runs from 0 to 10 and back at 10 per second. It is 5 on
    // the way up after 0.5 seconds and 5 again on the way down after 1.5, so x is 0 both times.
    EXPECT_NEAR(coin->position().x, -5.f + 5.f, 1e-3f);
    s.world.RunSeconds(1.f, kFrame);  // 15: five back down from 10
    EXPECT_NEAR(coin->position().x, -5.f + 5.f, 1e-3f);
    EXPECT_NEAR(swing->m_pingpong, 5.f, 1e-3f);
    // Losing the Coin tag is the sign of having been collected. The component looks at it just in
    // its turning branch, so this one swings on.
    coin->tag = "Untagged";
    s.Frames(3);
    EXPECT_TRUE(swing->m_stop) << "without m_rotation it never sees its collection";

    Node* other = s.Donut(1, {0, 0.45f, 50});
    auto* turning = other->AddComponent<PickupMovement>();
    turning->m_stop = true;
    turning->m_rotation = true;
    s.world.RunSeconds(0.5f, kFrame);  // time 2.0: pingpong 0 … 10 … falls
    other->tag = "Untagged";
    const float y = other->position().y;
    s.Frames(1);
    // One frame after the tag is gone the turning pick-up switches both flags off, rises by 0.5
    // and is left turned to 90 degrees about x.
    EXPECT_FALSE(turning->m_stop);
    EXPECT_FALSE(turning->m_rotation);
    EXPECT_NEAR(other->position().y, y + 0.5f, 1e-4f);
    EXPECT_NEAR(other->eulerAngles().x, 90.f, 0.1f);
}
