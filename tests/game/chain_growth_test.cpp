// Growing the chain, cutting it, and the donuts the unicorn releases.
#include <gtest/gtest.h>

#include <algorithm>

#include "chain_fixture.hpp"
#include "engine/anim/animator.hpp"
#include "engine/tween/tween.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using engine::Node;
using engine::Vector3;

TEST(GrowSnake, AppendsTheDonutAttachesItAndAddsItsPrice) {
    ChainScene s;
    Node* d = s.Donut(4, {1, 0.45f, 9});
    auto* rb = d->GetComponent<engine::Rigidbody>();
    // The three flags are set opposite to what an attached donut has, so the checks after
    // GrowSnake show that it sets them itself.
    rb->isKinematic = false;
    rb->useGravity = false;
    d->GetComponent<engine::BoxVolume>()->SetEnabled(false);

    s.snake->GrowSnake(d);
    ASSERT_EQ(s.snake->BodyParts.size(), 1u);
    EXPECT_EQ(s.snake->BodyParts[0].get(), d);
    EXPECT_TRUE(d->GetComponent<SnakeBody>()->is_attached);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_TRUE(rb->useGravity);
    EXPECT_TRUE(d->GetComponent<engine::BoxVolume>()->enabled());
    EXPECT_EQ(d->parent(), s.bodyParts);
    EXPECT_EQ(d->position(), Vector3(1, 0.45f, 9));
    // The cash starts at 1 in a new scene, so a price of 4 gives 5 while the popup shows the 4
    // alone.
    EXPECT_EQ(SnakeController::m_cash, 5);
    EXPECT_EQ(s.cashText->text, "$5");
    EXPECT_EQ(s.PopupTexts(), std::vector<std::string>{"+$4"});
    EXPECT_FLOAT_EQ(s.magnetBox->center().z, 1.5f);
}

TEST(RemoveBodyParts, CuttingFiveSegmentsAtTwoKeepsTwoLosesOneAndDropsTwoAhead) {
    ChainScene s;
    auto chain = s.Chain({1, 2, 3, 4, 5});
    const int cashBefore = SnakeController::m_cash;  // 1 + 15
    const float magnetBefore = s.magnetBox->center().z;
    std::vector<Vector3> before;
    for (const engine::NodeRef& d : chain) before.push_back(d->position());
    for (auto& n : s.pool->pooledObjects) n->SetActive(false);

    s.snake->RemoveBodyParts(2);
    EXPECT_TRUE(s.move->moveBack);
    ASSERT_EQ(s.snake->BodyParts.size(), 2u);
    EXPECT_EQ(s.snake->BodyParts[0].get(), chain[0].get());
    EXPECT_EQ(s.snake->BodyParts[1].get(), chain[1].get());
    // Cutting at 2 takes off indices 2, 3 and 4, worth 3 + 4 + 5 = 12, and leaves 16 - 12 = 4. The
    // magnet volume moves back by 1.5 per segment taken off, 4.5 in all.
    EXPECT_EQ(SnakeController::m_cash, cashBefore - (3 + 4 + 5));
    EXPECT_EQ(s.cashText->text, "$" + std::to_string(cashBefore - 12));
    EXPECT_EQ(s.PopupTexts(), std::vector<std::string>{"-$12"})
        << "one red popup for the whole cut";
    EXPECT_FLOAT_EQ(s.magnetBox->center().z, magnetBefore - 3 * 1.5f);

    s.world.RunSeconds(0.7f, 0.02f);
    EXPECT_FALSE(engine::NodeRef(chain[2])) << "the segment that was hit is lost";
    // The list has three entries although two donuts survive: the lost one leaves a dead
    // reference, so code that walks DroppedParts has to check an entry before using it.
    ASSERT_EQ(s.snake->DroppedParts.size(), 3u);
    for (int i : {3, 4}) {
        Node* d = chain[i].get();
        EXPECT_EQ(d->parent(), nullptr);
        EXPECT_EQ(d->tag, "Coin");
        EXPECT_FALSE(d->GetComponent<SnakeBody>()->is_attached);
        EXPECT_TRUE(d->GetComponent<engine::BoxVolume>()->enabled());
        EXPECT_TRUE(d->GetComponent<engine::Rigidbody>()->isKinematic);
        const float ahead = d->position().z - before[i].z;
        EXPECT_GE(ahead, 6.f - 1e-3f) << i;
        EXPECT_LE(ahead, 11.f + 1e-3f) << i;
        // The throw is a whole number of units between 6 and 11 along z, so rounding must not
        // change it; x stays as it was.
        EXPECT_NEAR(ahead, std::round(ahead), 1e-3f) << i;
        EXPECT_FLOAT_EQ(d->position().x, before[i].x);
        EXPECT_TRUE(std::count(s.snake->DroppedParts.begin(), s.snake->DroppedParts.end(),
                               engine::NodeRef(d)));
    }
    EXPECT_FALSE(s.move->moveBack) << "the push-back ends 0.4 s after the cut";
    EXPECT_GT(s.move->playerSpeed, 10.f) << "slowed to 10, recovering";
    EXPECT_LT(s.move->playerSpeed, 14.f);
}

TEST(RemoveBodyParts, CutAtZeroEmptiesTheChainAndOutsideIndicesOnlyPushBack) {
    {
        ChainScene s;
        s.Chain({2, 2, 2});
        s.snake->RemoveBodyParts(0);
        EXPECT_TRUE(s.snake->BodyParts.empty());
        EXPECT_EQ(SnakeController::m_cash, 1);
    }
    // One index below the range, the first one past the end and one far past it: three segments
    // stay, the cash stays 1 + 6 = 7 and no popup appears, but the push-back and one warning buzz
    // still come.
    for (int a : {-1, 3, 7}) {
        ChainScene s;
        s.Chain({2, 2, 2});
        for (auto& n : s.pool->pooledObjects) n->SetActive(false);
        s.snake->RemoveBodyParts(a);
        EXPECT_EQ(s.snake->BodyParts.size(), 3u) << a;
        EXPECT_EQ(SnakeController::m_cash, 7) << a;
        EXPECT_TRUE(s.move->moveBack) << a;
        EXPECT_TRUE(s.PopupTexts().empty()) << a;
        EXPECT_EQ(s.world.haptics().recording()->Count(engine::HapticKind::Warning), 1) << a;
    }
}

TEST(GrowSnake, CollectingACutOffDonutTakesItOffTheTrackListAndRestoresItsPrice) {
    ChainScene s;
    auto chain = s.Chain({1, 2, 3});
    s.snake->RemoveBodyParts(1);
    s.world.RunSeconds(0.7f, 0.02f);
    // 1 + 6 = 7 less the 2 + 3 cut off leaves 2; taking the donut of price 3 back gives 5. Index 1
    // was hit and lost, so index 2 is the one that can be collected.
    ASSERT_EQ(SnakeController::m_cash, 2);
    s.snake->GrowSnake(chain[2]);
    EXPECT_EQ(SnakeController::m_cash, 5);
    EXPECT_EQ(std::count(s.snake->DroppedParts.begin(), s.snake->DroppedParts.end(),
                         engine::NodeRef(chain[2])),
              0);
    EXPECT_EQ(s.snake->BodyParts.back().get(), chain[2].get());
}

TEST(PunchDonutScale, ThreeQuickGrowthsRunOneWaveFromTheFrontBackToTheHead) {
    ChainScene s;
    s.Chain({1, 1});
    // Lets the wave of the first two growths end, so that the next growth starts a fresh one
    // instead of falling into it.
    s.Seconds(1);
    ASSERT_TRUE(s.snake->tweenCompleted);
    s.Chain({1, 1, 1});  // the first of the three starts a wave over the chain of three it sees
    auto punched = [&](int i) { return engine::Tween::IsTweening(s.snake->BodyParts[i].get()); };
    EXPECT_FALSE(s.snake->tweenCompleted);
    EXPECT_TRUE(punched(2));
    EXPECT_FALSE(punched(1));
    // Three frames are 0.06 s, the first frame boundary past the 0.05 s delay between segments.
    s.Frames(3);  // 0.05 s later the next one back
    EXPECT_TRUE(punched(1));
    EXPECT_FALSE(punched(0)) << "segment 0 sits on the head and is left out";
    EXPECT_FALSE(s.snake->tweenCompleted);
    s.Frames(3);
    EXPECT_TRUE(s.snake->tweenCompleted);
    EXPECT_TRUE(engine::Tween::IsTweening(s.head));
    EXPECT_FALSE(punched(3)) << "the later growths started no wave of their own";
    EXPECT_FALSE(punched(4));
}

TEST(PunchDonutScale, AOneSegmentChainPunchesOnlyTheHead) {
    ChainScene s;
    auto chain = s.Chain({1});
    // Segment 0 is left out of the wave, so with one segment there is nothing to wait for and the
    // call finishes at once with the head.
    EXPECT_TRUE(s.snake->tweenCompleted);
    EXPECT_FALSE(engine::Tween::IsTweening(chain[0].get()));
    EXPECT_TRUE(engine::Tween::IsTweening(s.head));
}

TEST(CheckSnakeDonut, RemovesDonutsFromTheHeadButNeverItsFirstChild) {
    ChainScene s;
    // Dounut_Keep is spared for being first, Hand for its name, and BigDounut goes because the
    // text may stand anywhere in the name.
    for (const char* name : {"Dounut_Keep", "Dounut_Old", "Hand", "BigDounut"})
        s.world.CreateNode(name, s.head);
    s.snake->CheckSnakeDonut();
    s.Frames(1);
    std::vector<std::string> names;
    for (Node* c : s.head->children()) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Dounut_Keep", "Hand"}));
}

TEST(DeleteDroppedParts, DestroysWhatIsLeftOnTheTrack) {
    ChainScene s;
    auto chain = s.Chain({1, 1, 1});
    s.snake->RemoveBodyParts(0);
    s.Frames(1);
    // The list is emptied at once, while the nodes themselves are checked a frame later.
    s.snake->DeleteDroppedParts();
    EXPECT_TRUE(s.snake->DroppedParts.empty());
    s.Frames(1);
    for (const engine::NodeRef& d : chain) EXPECT_FALSE(d);
}

TEST(RemoveBodyPart, DropsOneSegmentThatFliesUpAndGoesTwoSecondsLater) {
    ChainScene s;
    auto chain = s.Chain({2, 3, 4});
    // Taking index 1 out leaves the donuts on both sides in the chain, unlike RemoveBodyParts,
    // which cuts off the front from the index on.
    s.snake->RemoveBodyPart(1, false);
    ASSERT_EQ(s.snake->BodyParts.size(), 2u);
    EXPECT_EQ(SnakeController::m_cash, 1 + 2 + 4);
    auto* rb = chain[1]->GetComponent<engine::Rigidbody>();
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_GT(rb->velocity.y, 0.f);
    EXPECT_FALSE(chain[1]->GetComponent<engine::BoxVolume>()->enabled());
    s.world.RunSeconds(1.9f, 0.02f);
    EXPECT_TRUE(engine::NodeRef(chain[1]));
    s.world.RunSeconds(0.2f, 0.02f);
    EXPECT_FALSE(engine::NodeRef(chain[1]));
}

TEST(UnicornHitted, ReleasesFourCollectableDonutsThatSettleOnTheTrack) {
    ChainScene s;
    Node* tpl = s.world.CreateTemplate("Dounut_Unicorn");
    tpl->SetRotation(engine::Quaternion::Euler(0, 45, 0));
    // Seven empty slots before the template show that the controller takes the donut from index 7;
    // another index would give it null.
    for (int i = 0; i < 8; ++i) s.snake->changePrefab.push_back(i == 7 ? tpl : nullptr);
    s.snake->UnicornHitted({0, 3, 50});
    auto coins = s.world.FindAllWithTag("Coin");
    ASSERT_EQ(coins.size(), 4u);
    // Positions are fixed offsets from the hit point (0, 3, 50): the first is 1.25 left, 0.5 down
    // and 1.25 back, giving (-1.25, 2.5, 48.75). The order is that in which FindAllWithTag returns
    // the donuts.
    const Vector3 expected[] = {
        {-1.25f, 2.5f, 48.75f}, {2, 4, 52}, {-2.75f, 3, 51.75f}, {0, 3.75f, 55}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(coins[i]->position(), expected[i]) << i;
        EXPECT_LT(engine::Quaternion::Angle(coins[i]->rotation(), tpl->rotation()), 0.01f);
    }
    s.Seconds(1.1f);
    // The donuts come down to y 0.4 from their different heights, while x and z keep the starting
    // values.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(coins[i]->position().y, 0.4f, 1e-4f) << i;
        EXPECT_FLOAT_EQ(coins[i]->position().x, expected[i].x);
        EXPECT_FLOAT_EQ(coins[i]->position().z, expected[i].z);
    }
}

TEST(BlastUnicorn, SetsTheHitBoolOfTheUnicornsAnimator) {
    ChainScene s;
    Node* unicorn = s.world.CreateNode("Unicorn");
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->Bool("Hit").State("Idle");
    auto* anim = unicorn->AddComponent<engine::Animator>();
    anim->SetController(controller);
    s.snake->BlastUnicorn(unicorn);
    EXPECT_TRUE(anim->GetBool("Hit"));
}
