// The chain's following motion, the head's movement, the start of a run, the money display.
#include <gtest/gtest.h>

#include <cmath>

#include "chain_fixture.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"

using namespace sugarloop;
using namespace sugarloop::testing;
using engine::Node;
using engine::Vector3;

namespace {

// One run of the settling test: speed goes to both playerSpeed and bodySpeed, and step is the
// length of a physics tick in seconds.
struct FollowCase {
    float speed;
    float step;
};

class ChainFollow : public ::testing::TestWithParam<FollowCase> {};

}  // namespace

// Each segment settles donutGap - v / bodySpeed = 3.5 behind the one ahead in the continuous
// limit; a physics step of length dt adds the head's travel during one step (v * dt), because a
// segment chases the position its leader has already reached in the same tick.
TEST_P(ChainFollow, SegmentsSettleAtTheSteadySpacing) {
    // The step length is set on the world before the chain is built, so every tick in this test
    // runs with c.step.
    const FollowCase c = GetParam();
    ChainScene s;
    s.world.SetFixedDeltaTime(c.step);
    auto chain = s.Chain({1, 1, 1, 1});
    // Two segments start far from their resting places, off to the sides and at their own heights.
    // The x and z offsets have to die out, while the heights 0.8 and 0.6 must survive to the last
    // two checks: following changes x and z but leaves y alone for the segments behind the first.
    chain[2]->SetPosition({-2, 0.8f, 4});
    chain[3]->SetPosition({3, 0.6f, 1});
    // Equal speeds make v / bodySpeed equal to 1, which is the 1 subtracted in the expected
    // spacing below.
    s.move->playerSpeed = s.move->bodySpeed = c.speed;
    s.head->SetPosition({1.5f, 0, 0});
    GameConstants::IsPlayerMoving = true;
    // Physics ticks only: the frame tick would bring speeds below 20 back up.
    for (int i = 0; i < static_cast<int>(6.f / c.step); ++i) {
        // The head moves first and the chain second. The other way round the first segment would
        // sit one tick behind, and the check that it shares the head's z would fail by speed *
        // step, which is 0.2 at speed 10 with a step of 0.02.
        s.move->FixedUpdate();
        s.snake->FixedUpdate();
    }

    // With k = speed * step, a segment moves by (leader + 4.5 - own z) * k in a tick. In the
    // steady state that move equals speed * step, so the bracket is 1 and the segment was leader +
    // 3.5 before it moved. Adding its own move gives 3.5 + speed * step, for instance 3.5 + 10 *
    // 0.02 = 3.7.
    const float expected = 4.5f - 1.f + c.speed * c.step;
    EXPECT_NEAR(chain[0]->position().z, s.head->position().z, 1e-4f);
    // The first segment is no follower with a gap: it takes the head's x and z but rides at a
    // height of 0.45, although the head is at y = 0.
    EXPECT_FLOAT_EQ(chain[0]->position().y, 0.45f);
    for (size_t i = 1; i < chain.size(); ++i) {
        // The difference is positive because z grows with the index: segment i lies further along
        // the track than segment i - 1.
        EXPECT_NEAR(chain[i]->position().z - chain[i - 1]->position().z, expected, 1e-3f) << i;
        EXPECT_NEAR(chain[i]->position().x, 1.5f, 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(chain[2]->position().y, 0.8f);
    EXPECT_FLOAT_EQ(chain[3]->position().y, 0.6f);
}

// The coarse step gives spacings of 3.7, 3.9 and 4.0, the fine one 3.51, 3.52 and 3.525. Running
// both separates the constant 3.5 from the part that depends on the step.
INSTANTIATE_TEST_SUITE_P(Speeds, ChainFollow,
                         ::testing::Values(FollowCase{10, 0.02f}, FollowCase{20, 0.02f},
                                           FollowCase{25, 0.02f}, FollowCase{10, 0.001f},
                                           FollowCase{20, 0.001f}, FollowCase{25, 0.001f}));

TEST(ChainFollowStep, OneTickCarriesTheHeadsSideStepAlongWithFactorK) {
    ChainScene s;
    auto chain = s.Chain({1, 1, 1});
    // The segments start 3.5 apart, so z is 0, 3.5 and 7. That is the spacing of the continuous
    // limit, one short of the 4.5 that each segment aims for.
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i]->SetPosition({0, 0.45f, 3.5f * static_cast<float>(i)});
    // The first assignment zeroes both speeds and the next one restores bodySpeed, so in the end
    // just playerSpeed is 0. The factor k comes from bodySpeed, which is why the chain still
    // follows a head that stands still.
    s.move->playerSpeed = s.move->bodySpeed =
        0;                   // the head stands still; k = 0 would freeze the chain
    s.move->bodySpeed = 10;  // k = 10 * 0.02 = 0.2
    s.head->SetPosition({2, 0, 0});
    GameConstants::LevelStarted = true;
    GameConstants::IsPlayerMoving = true;
    // A single tick of the snake alone, without the head's own update, so the numbers below come
    // from one pass over the chain.
    s.snake->FixedUpdate();
    EXPECT_FLOAT_EQ(chain[0]->position().x, 2.f);
    // The pass runs from front to back and each segment reads the position its leader has just
    // been given. Segment 1 sees x = 2 and segment 2 sees the new 0.4. Had the pass worked from
    // the old positions, segment 2 would have stayed at 0.
    EXPECT_FLOAT_EQ(chain[1]->position().x, 0.4f);   // (2 - 0) * 0.2
    EXPECT_FLOAT_EQ(chain[2]->position().x, 0.08f);  // (0.4 - 0) * 0.2
    // Along z the target is the leader's z plus 4.5. The segment is at 3.5, so it closes 0.2 of
    // the missing 1 and ends at 3.7.
    EXPECT_FLOAT_EQ(chain[1]->position().z, 3.5f + (0 + 4.5f - 3.5f) * 0.2f);
}

TEST(ChainFollowStep, APausedRunMovesNeitherHeadNorChain) {
    ChainScene s;
    auto chain = s.Chain({1, 2, 3});
    // Without this flag the shifted head would count as the start of the first run, and the pause
    // under test would be over after one frame.
    GameConstants::LevelStarted = true;
    s.head->SetPosition({1, 0, 0});
    std::vector<Vector3> before;
    // The positions are taken after the head was shifted. Even the first segment, which otherwise
    // takes the head's x at once, must stay where it is while the run is paused.
    for (const engine::NodeRef& d : chain) before.push_back(d->position());
    s.Frames(30);
    EXPECT_EQ(s.head->position(), Vector3(1, 0, 0));
    for (size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(chain[i]->position(), before[i]);
}

// BodyParts can hold references to destroyed donuts for a few ticks, so code that walks the list
// has to expect dead entries. The walk moves on to the next index after removing one, which means
// that of two dead neighbours the second is skipped until the next tick.
TEST(ChainFollowStep, DestroyedEntriesArePurgedOnePerPassAndTick) {
    ChainScene s;
    auto chain = s.Chain({1, 1, 1, 1, 1});
    GameConstants::LevelStarted = true;
    GameConstants::IsPlayerMoving = true;
    // Entries 1 and 2 are neighbours and 4 stands apart, so one pass meets both situations: a dead
    // entry that slides into a slot already visited, and one that is still ahead of the walk.
    s.world.Destroy(chain[1].get());
    s.world.Destroy(chain[2].get());
    s.world.Destroy(chain[4].get());
    s.Frames(1);  // destruction takes effect at the end of this frame, after its tick
    ASSERT_EQ(s.snake->BodyParts.size(), 5u);
    s.Frames(1);  // index 1 goes, entry 2 slides into its slot and waits; index 4 (now 3) goes
    ASSERT_EQ(s.snake->BodyParts.size(), 3u);
    // Entry 2 has waited in slot 1 and goes now. Entries 0 and 3 are left, in their old order.
    s.Frames(1);
    ASSERT_EQ(s.snake->BodyParts.size(), 2u);
    EXPECT_EQ(s.snake->BodyParts[0].get(), chain[0].get());
    EXPECT_EQ(s.snake->BodyParts[1].get(), chain[3].get());
}

TEST(ChainProgress, IsHeadZOverFloorLengthLessSixtyUnclampedAndShownOnTheBar) {
    ChainScene s;
    GameConstants::LevelStarted = true;
    s.gm->levelMenuBar = s.world.CreateNode("bar")->AddComponent<engine::Image>();
    // The divisor is 160 - 60 = 100, so a head at z = 50 gives 0.5 and one at z = 150 gives 1.5.
    // Code that reads m_levelProgress must cope with values above 1.
    s.snake->maxFloorLength = 160;
    s.head->SetPosition({0, 0, 50});
    s.Frames(1);
    EXPECT_FLOAT_EQ(s.snake->m_levelProgress, 0.5f);
    EXPECT_FLOAT_EQ(s.gm->levelMenuBar->fillAmount(), 0.5f);
    s.head->SetPosition({0, 0, 150});
    s.Frames(1);
    EXPECT_FLOAT_EQ(s.snake->m_levelProgress, 1.5f);
}

TEST(ChainProgress, TheCamerasSidewaysSwitchMakesItFollowTheHeadSideways) {
    ChainScene s;
    Node* camNode = s.world.CreateNode("Main Camera");
    auto* follow = camNode->AddComponent<dg_advancedCamFollow>();
    // The camera component is switched off, so the offset checked below is what the snake's tick
    // wrote and not the result of the component's own update.
    follow->SetEnabled(false);
    // Instance is assigned by hand, and the test gives the snake no other link to this camera.
    dg_advancedCamFollow::Instance = follow;
    GameConstants::LevelStarted = true;
    GameConstants::IsPlayerMoving = true;
    s.head->SetPosition({1.5f, 0, 0});
    s.snake->FixedUpdate();
    EXPECT_FLOAT_EQ(follow->generalOffset.x, 0.f);
    // The switch is read on every tick: the same head position that left the offset at 0 a moment
    // ago now gives 4.5.
    follow->followSideways = true;
    s.snake->FixedUpdate();
    EXPECT_FLOAT_EQ(follow->generalOffset.x, 4.5f);
}

// ---------------------------------------------------------------- head movement

TEST(PlayerMovementClamp, KeepsTheHeadWithinTheTrack) {
    struct Case {
        float x, expected;
    };
    // The limits are -5 and 5, with the limit itself allowed. Two cases lie outside, one well
    // inside and one exactly on the edge.
    for (Case c : {Case{7, 5}, Case{-7, -5}, Case{3, 3}, Case{5, 5}}) {
        ChainScene s;
        // Marks the level as started so that a head placed away from its origin does not begin a
        // run. Nothing drives the head forward then, and the check can demand that y and z stay
        // exactly as set. It also shows that the clamp works while the run stands still.
        GameConstants::LevelStarted = true;
        s.head->SetPosition({c.x, 0.3f, 12});
        s.Frames(1);
        EXPECT_EQ(s.head->position(), Vector3(c.expected, 0.3f, 12)) << c.x;
    }
}

TEST(PlayerMovementSpeed, RecoversToTwentyFromSlowDownsButNotFromAbove) {
    struct Case {
        float set;
        float low, high;
    };
    // Speed comes back at 10 per second, so from 10 it takes the whole second and from 17 just 0.3
    // of it. The last step may overshoot by one frame's gain, 10 / 60 = 0.17, hence the upper
    // bound of 20.2. A speed of 25 is above the target and must stay exactly 25.
    for (Case c : {Case{10, 19.99f, 20.2f}, Case{17, 19.99f, 20.2f}, Case{25, 25.f, 25.f}}) {
        ChainScene s;
        GameConstants::LevelStarted = true;
        s.gm->SetPlayerSpeed(c.set);
        s.world.RunSeconds(1.f, 1.f / 60.f);
        EXPECT_GE(s.move->playerSpeed, c.low) << c.set;
        EXPECT_LE(s.move->playerSpeed, c.high) << c.set;
        // The two speeds have to recover together, since the spacing of the chain depends on their
        // ratio: if bodySpeed lagged, the donuts would drift to another distance.
        EXPECT_EQ(s.move->bodySpeed, s.move->playerSpeed);
    }
    ChainScene s;
    s.gm->SetPlayerSpeed(10);
    s.world.RunSeconds(0.5f, 1.f / 60.f);
    // Half a second brings back half of the missing 10, which fixes the rate as well as the end
    // value.
    EXPECT_NEAR(s.move->playerSpeed, 15.f, 0.2f);
}

TEST(PlayerMovementMotion, ForwardJumpSinkAndPushBack) {
    ChainScene s;
    GameConstants::LevelStarted = true;
    GameConstants::IsPlayerMoving = true;
    s.move->jump = true;
    // A frame here carries one physics tick of 0.02 s, so the frame counts in this test can be
    // read as tick counts.
    s.Frames(1);  // 20 * 0.02 forward, 25 * 0.02 up
    EXPECT_NEAR(s.head->position().z, 0.4f, 1e-5f);
    EXPECT_NEAR(s.head->position().y, 0.5f, 1e-5f);
    s.Frames(7);  // y reaches 4 on the eighth tick and stays there
    EXPECT_NEAR(s.head->position().y, 4.f, 1e-4f);
    // The head keeps running forward while it hovers at the top. The z check counts all ticks so
    // far, 1 + 7 + 5 = 13, at 0.4 each.
    s.Frames(5);
    EXPECT_NEAR(s.head->position().y, 4.f, 1e-4f);
    EXPECT_NEAR(s.head->position().z, 13 * 0.4f, 1e-4f);

    s.move->jump = false;
    s.Frames(8);
    EXPECT_LE(s.head->position().y, 0.f + 1e-4f);
    // The sink is not snapped to the ground: it ends with the first step that reaches 0 or goes
    // below it. The resting height may therefore lie a little under 0, so the test remembers it
    // instead of comparing with 0.
    EXPECT_GT(s.head->position().y, -0.5f);
    const float y = s.head->position().y;
    s.Frames(3);
    EXPECT_FLOAT_EQ(s.head->position().y, y);  // level once at or below 0

    s.move->moveBack = true;
    // Both flags are set on purpose. Pushing back wins over the jump: z falls by 0.4 a tick and y
    // does not rise.
    s.move->jump = true;
    const float z = s.head->position().z;
    s.Frames(5);
    EXPECT_NEAR(s.head->position().z, z - 5 * 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(s.head->position().y, y);
}

TEST(PlayerMovementMotion, BackKeyOpensTheExitPanelAndPausesTheRun) {
    ChainScene s;
    s.gm->ui_exitPanel = s.world.CreateNode("exit");
    s.gm->ui_exitPanel->SetActive(false);
    // LevelStarted also matters after the pause. The head may have left its origin by then, and
    // with the flag unset that alone would start the run again.
    GameConstants::LevelStarted = true;
    GameConstants::IsPlayerMoving = true;
    s.world.input().PressBack();
    s.Frames(1);
    EXPECT_TRUE(s.gm->ui_exitPanel->activeSelf());
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    // z is read after the frame that handled the key, so movement made in that same frame does not
    // disturb the comparison.
    const float z = s.head->position().z;
    s.Frames(5);
    EXPECT_FLOAT_EQ(s.head->position().z, z);
}

// ---------------------------------------------------------------- start of the run

TEST(RunStart, FirstRunStartsOnTheFirstFrameTheHeadLeftItsStartingPoint) {
    ChainScene s;
    // Ten frames with a resting head show that time alone starts nothing; the trigger is the
    // change of position.
    s.Frames(10);
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    s.head->SetPosition({0.3f, 0, 0});  // anything that moves the head counts
    s.Frames(1);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    // The start itself sets LevelStarted, which closes this way of starting for the rest of the
    // process. Later runs go through the start panel.
    EXPECT_TRUE(GameConstants::LevelStarted);
}

TEST(RunStart, ADragStartsTheFirstRun) {
    ChainScene s;
    s.Frames(2);
    // A move to the right by 100 screen units while the pointer is down. The start is not tied to
    // the press but follows from the head having moved, so it comes one frame later.
    auto& in = s.world.input();
    in.PointerDown({500, 500});
    in.PointerMove({600, 500});
    s.Frames(2);  // the drag moves the head in one frame, the next frame sees it moved
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_GT(s.head->position().x, 0.f);
}

TEST(RunStart, AMovedHeadStartsNothingOnceALevelHasStartedInTheProcess) {
    ChainScene s;
    // The flag is static and outlives a level. Once it is set, a moved head is no reason to start
    // unless the snake is also waiting for a start, and this scene never called InitializeLevel.
    GameConstants::LevelStarted = true;
    s.head->SetPosition({1, 0, 0});
    s.Frames(5);
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
}

TEST(RunStart, StartMovementStartsBoughtPowerUpsAndClearsTheirFlags) {
    ChainScene s;
    // These flags stand for power-ups bought before the run. StartMovement has to clear them as it
    // uses them, or the next run would get them again for nothing.
    GameConstants::magnetRecieved = true;
    GameConstants::shieldRecieved = true;
    s.snake->StartMovement();
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_TRUE(s.snake->isMagnetic);
    EXPECT_TRUE(s.snake->isShieldActive);
    EXPECT_FALSE(GameConstants::magnetRecieved);
    EXPECT_FALSE(GameConstants::shieldRecieved);
    // The magnet needs its volume to reach the donuts, so starting it also enables the box.
    EXPECT_TRUE(s.magnetBox->enabled());
}

namespace {

// A level of a later run waits on the start panel.
void WaitOnStartPanel(ChainScene& s) {
    GameConstants::LevelStarted = true;
    s.snake->InitializeLevel();
    s.gm->ui_swipe->SetActive(true);
    s.Frames(2);
}

}  // namespace

TEST(RunStart, LaterRunsStartOnAPressOrAMoveWhileTheStartPanelWaits) {
    {
        ChainScene s;
        WaitOnStartPanel(s);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
        // No button lies under this point in the scene, so the press counts as a start.
        s.world.input().PointerDown({300, 300});
        s.Frames(1);
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
        // Starting hides the panel and ends the waiting state. Both have to go, otherwise a press
        // later in the run could meet the conditions for a start again.
        EXPECT_FALSE(s.gm->ui_swipe->activeSelf());
        EXPECT_FALSE(s.snake->IsWaitingForStart());
    }
    {
        ChainScene s;
        WaitOnStartPanel(s);
        // The same moved head that does nothing in a level that is not waiting is enough here,
        // with no press at all.
        s.head->SetPosition({-1, 0, 0});
        s.Frames(1);
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
    }
}

TEST(RunStart, LaterRunsIgnorePressesOnButtonsAndLevelsThatAreNotWaiting) {
    {  // a press on a button of the start screen
        ChainScene s;
        Node* ui = s.world.CreateNode("HUD");
        ui->AddComponent<engine::Canvas>();
        Node* button = s.world.CreateNode("Store", ui);
        auto* rect = button->AddComponent<engine::RectPosition>();
        // The button is made very large and pressed at its centre, so the press surely lands on it
        // and not on the free area beside it.
        rect->sizeDelta = {2000, 3000};
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>();
        WaitOnStartPanel(s);
        // The rectangle is read after the frames inside WaitOnStartPanel, when the canvas has had
        // time to lay it out.
        const engine::Vector2 centre = rect->ScreenRect().center();
        s.world.input().PointerDown(centre);
        s.Frames(1);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
    }
    {  // the panel is hidden (the reward screens are open)
        ChainScene s;
        WaitOnStartPanel(s);
        // The snake is still waiting, so this case isolates the second condition: a hidden panel
        // blocks the start by itself.
        s.gm->ui_swipe->SetActive(false);
        s.world.input().PointerDown({300, 300});
        s.Frames(1);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
    }
    {  // the press that set the level up (the screen before was still under it) does not count
        ChainScene s;
        GameConstants::LevelStarted = true;
        s.Frames(1);
        // The order is the point of this case. The pointer goes down before InitializeLevel and is
        // still held when the panel appears, so the first frame sees a held pointer but must not
        // take it for a new press.
        s.world.input().PointerDown({300, 300});
        s.snake->InitializeLevel();
        s.gm->ui_swipe->SetActive(true);
        s.Frames(1);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
        // A release followed by a fresh press is what counts, so the same spot now starts the run.
        s.world.input().PointerUp();
        s.world.input().PointerDown({300, 300});
        s.Frames(1);
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
    }
    {  // a run that was paused by the back key is not a waiting level
        ChainScene s;
        WaitOnStartPanel(s);
        // StartMovement ends the waiting state. Clearing IsPlayerMoving and showing the panel
        // again makes the scene look like a waiting level, yet the press must not resume it,
        // because IsPlayerMoving alone does not tell a paused run from a waiting one.
        s.snake->StartMovement();
        GameConstants::IsPlayerMoving = false;
        s.gm->ui_swipe->SetActive(true);
        s.world.input().PointerDown({300, 300});
        s.Frames(1);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
    }
}

// ---------------------------------------------------------------- money display

TEST(RunMoney, UpdateScoreShowsDollarsAndNeverANegativeAmount) {
    struct Case {
        int a;
        const char* text;
    };
    ChainScene s;
    // All cases share one scene, which shows that the argument is the amount to display and not a
    // change: 1234 after 12 reads $1234, not $1246. Negative amounts are shown as $0.
    for (Case c : {Case{-3, "$0"}, Case{0, "$0"}, Case{12, "$12"}, Case{1234, "$1234"}}) {
        s.snake->UpdateScore(c.a);
        EXPECT_EQ(s.cashText->text, c.text) << c.a;
    }
}

TEST(RunMoney, PricePopupsAreGreenForGainsAndRedForLosses) {
    struct Case {
        int a;
        const char* text;
        engine::Color color;
    };
    // Zero counts as a gain and gets the plus sign and the green. For a loss the minus goes before
    // the dollar sign.
    for (Case c : {Case{0, "+$0", {0, 1, 0.0509f, 1}}, Case{7, "+$7", {0, 1, 0.0509f, 1}},
                   Case{-5, "-$5", {1, 0, 0, 1}}}) {
        ChainScene s;
        s.snake->ItemPricePopup(c.a);
        ASSERT_EQ(s.PopupTexts(), std::vector<std::string>{c.text}) << c.a;
        // With a fresh scene for each case the first popup is the first object of the pool, so
        // index 0 is the one on show.
        Node* popup = s.pool->pooledObjects[0].get();
        EXPECT_EQ(popup->parent(), s.canvas);
        EXPECT_EQ(popup->GetChild(0)->GetComponent<engine::Text>()->color, c.color);
        const Vector3 start = s.popupSpot->position();
        EXPECT_EQ(popup->position(), start);
        s.world.RunSeconds(0.99f, 0.02f);
        const float rise = popup->position().y - start.y;
        // The popup does not climb to one fixed height. The test accepts a rise of any whole
        // number from 2 to 6, measured just before the end of its one-second life, with 0.02 left
        // for the last bit of the way.
        EXPECT_GE(rise, 1.9f);
        EXPECT_LE(rise, 6.01f);
        EXPECT_NEAR(rise, std::round(rise), 0.02f);
        s.Frames(2);
        EXPECT_FALSE(popup->activeSelf()) << "back in the pool a second later";
    }
}

TEST(RunMoney, AnExhaustedPoolShowsNoPopupButTheMoneyStillChanges) {
    // The pool holds a single popup. The first call takes it, and the second has to return quietly
    // without one.
    ChainScene s(1);
    s.snake->ItemPricePopup(3);
    s.snake->ItemPricePopup(4);
    EXPECT_EQ(s.PopupTexts(), std::vector<std::string>{"+$3"});
    s.Chain({5});
    // The run's money starts at 1 and the donut is worth 5, which makes 6. The popups for 3 and 4
    // added nothing: they just display an amount.
    EXPECT_EQ(SnakeController::m_cash, 6);
}

TEST(RunMoney, FrameRateMeterSmoothsTheFrameTime) {
    ChainScene s;
    s.snake->fpsMeter = s.world.CreateNode("fps")->AddComponent<engine::Text>();
    // A smoothed value needs many equal frames to settle, so the test runs 200 of them, a little
    // over three seconds, before it reads the text.
    s.world.RunFrames(200, 1.f / 60.f);
    EXPECT_EQ(s.snake->fpsMeter->text, "60 fps");
}

// ---------------------------------------------------------------- level set-up

namespace {

// Plain pointers into a scene tree owned by the world; they are valid as long as the ChainScene
// that made them.
struct CakeEnding {
    Node* ending;
    Node* mouth;
    Node* blocks;
};

// Builds the smallest tree that set-up accepts as a cake ending. Keep the node names and the order
// of the children: InitializeLevel has to pick TestCube as the mouth and Blocks as the block
// layout out of it.
CakeEnding AddCakeEnding(ChainScene& s) {
    CakeEnding c{};
    c.ending = s.world.CreateNode("EndCake");
    c.mouth = s.world.CreateNode("TestCube", c.ending);
    s.world.CreateNode("Presentation", c.ending)->SetActive(false);
    c.blocks = s.world.CreateNode("Blocks", c.ending);
    s.world.CreateNode("BlockAnimator", c.blocks);
    return c;
}

}  // namespace

TEST(LevelSetUp, ResetsTheRunAndReadsTheScene) {
    ChainScene s;
    auto cake = AddCakeEnding(s);
    SnakeController& c = *s.snake;
    // Everything below is put into a state that differs from the one a fresh level needs, so a
    // value that set-up forgets to reset shows up in the checks.
    c.cakeEnding = false;
    c.xCount = 4;
    c.finishlineCrossed = c.gateCrossed = c.changeScale = c.isMagnetic = c.isShieldActive =
        c.reachEnd = true;
    SnakeController::m_cash = 80;
    GameConstants::IsPlayerMoving = true;
    s.move->playerSpeed = s.move->bodySpeed = 12;
    s.magnetBox->SetEnabled(true);
    s.magnetImg->SetActive(true);
    s.panel->SetActive(false);
    s.head->SetPosition({1, 0, 3});

    // The ending has to be in the scene before this call, since set-up looks for it here and keeps
    // references to what it finds.
    c.InitializeLevel();

    EXPECT_TRUE(c.cakeEnding);
    EXPECT_EQ(SnakeController::m_cash, 1);
    EXPECT_EQ(s.cashText->text, "$1");
    EXPECT_EQ(c.xCount, 1);
    // Together with the 60 taken off for the progress, this length makes the bar full at z = 145.
    EXPECT_FLOAT_EQ(c.maxFloorLength, 205.f);
    EXPECT_EQ(c.canvasObj.get(), s.canvas);
    EXPECT_EQ(s.canvas->GetComponent<engine::RectPosition>()->anchoredPosition(),
              engine::Vector2(1, 1));
    EXPECT_EQ(s.panel->GetComponent<engine::RectPosition>()->anchoredPosition(),
              engine::Vector2(-3.5f, 1.5f));
    EXPECT_TRUE(s.panel->activeSelf());
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    EXPECT_FALSE(c.finishlineCrossed || c.gateCrossed || c.changeScale || c.isMagnetic ||
                 c.isShieldActive || c.reachEnd);
    // The speeds are back at 20 at once; no frames have run, so this is a reset and not the
    // gradual recovery.
    EXPECT_EQ(s.move->playerSpeed, 20);
    EXPECT_EQ(s.move->bodySpeed, 20);
    EXPECT_EQ(c.mouth.get(), cake.mouth);
    EXPECT_EQ(c.blockLayout.get(), cake.blocks);
    EXPECT_FALSE(s.magnetImg->activeSelf());
    EXPECT_FALSE(s.magnetBox->enabled());
    EXPECT_EQ(s.magnetBox->center(), Vector3(0, 0, 6));
    // The holder of the segments is moved to the head, which itself stays at the place it was
    // given above.
    EXPECT_EQ(s.bodyParts->position(), Vector3(1, 0, 3));
    EXPECT_TRUE(c.IsWaitingForStart());
}

TEST(LevelSetUp, FaceEndingFindsTheCharacter) {
    ChainScene s;
    // The scene has no EndCake, so set-up must turn to the face ending. Besides the face it has to
    // find the camera target and the blocks, which lie one level deeper under Holder.
    Node* root = s.world.CreateNode("Poppy");
    Node* faceParent = s.world.CreateNode("Body", root);
    Node* mouth = s.world.CreateNode("TestCube", root);
    Node* shown = s.world.CreateNode("Shown", root);
    Node* camTarget = s.world.CreateNode("CamTarget", root);
    Node* holder = s.world.CreateNode("Holder", root);
    Node* blocks = s.world.CreateNode("Blocks", holder);
    for (int i = 0; i < 2; ++i) s.world.CreateNode("OldBlock", blocks);
    Node* face = s.world.CreateNode("Face", faceParent);
    // The tag sits on a node two levels below the root, and that node also carries the skinned
    // mesh that m_FaceSkin has to point to.
    face->tag = "Face";
    auto* skin = face->AddComponent<engine::SkinnedMesh>(4);
    Node* banner = s.world.CreateNode("Banner", face);
    (void)mouth;

    s.snake->InitializeLevel();
    EXPECT_FALSE(s.snake->cakeEnding);
    EXPECT_EQ(s.snake->m_Face.get(), face);
    EXPECT_EQ(s.snake->m_FaceSkin.get(), skin);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_EQ(s.snake->camTarget.get(), camTarget);
    EXPECT_EQ(s.snake->blockLayout.get(), blocks);
    EXPECT_EQ(s.snake->blendShapeIndex, 0);
    // Destroyed nodes stay in the tree until the end of a frame, so the child count is right only
    // after this one. Unlike the cake ending, this one keeps no block at all.
    s.Frames(1);
    EXPECT_EQ(blocks->childCount(), 0) << "the face ending drops every old block";
}

TEST(LevelSetUp, ASecondSetUpLeavesNothingOfTheFirstLevelBehind) {
    ChainScene s;
    auto cake = AddCakeEnding(s);
    s.snake->InitializeLevel();
    // From here on each step leaves remains in another place: the chain, the dropped donuts, the
    // mouth, the passed holder and the block layout. The second set-up has to empty every one of
    // them.
    auto chain = s.Chain({1, 2, 3, 4});
    s.snake->RemoveBodyParts(2);  // 2 destroyed, 3 dropped on the track
    ASSERT_EQ(s.snake->DroppedParts.size(), 2u);
    Node* stacked = s.Donut(2);
    // Without the Coin tag a search by tag cannot find this donut, so it has to be cleared by way
    // of the mouth that it hangs under.
    stacked->tag = "Untagged";
    stacked->SetParent(cake.mouth);
    s.world.CreateNode("Passed", s.passed);
    s.world.CreateNode("Block10x", cake.blocks);
    s.world.CreateNode("Block11x", cake.blocks);
    s.Frames(1);

    s.snake->InitializeLevel();
    // The nodes are destroyed at the end of a frame, so the child counts below would still include
    // them without this one.
    s.Frames(1);
    EXPECT_TRUE(s.snake->BodyParts.empty());
    EXPECT_TRUE(s.snake->DroppedParts.empty());
    EXPECT_EQ(s.bodyParts->childCount(), 0);
    EXPECT_EQ(cake.mouth->childCount(), 0);
    EXPECT_EQ(s.passed->childCount(), 0);
    // BlockAnimator is the one child of the layout that set-up must spare; the two numbered blocks
    // go.
    ASSERT_EQ(cake.blocks->childCount(), 1);
    EXPECT_EQ(cake.blocks->GetChild(0)->name, "BlockAnimator");
    EXPECT_TRUE(s.world.FindAllWithTag("Coin").empty());
    EXPECT_TRUE(s.snake->donuts.empty());
}

TEST(LevelSetUp, PlacesTheStartingDonutAndListsTheLevelsDonuts) {
    ChainScene s;
    Node* tpl = s.world.CreateTemplate("Dounut_Round");
    tpl->AddComponent<SnakeBody>();
    // The same template fills all six places, so the result does not depend on which of these
    // shapes is saved.
    for (int i = 0; i < 6; ++i) s.snake->changePrefab.push_back(tpl);
    s.gm->Snake->SetPosition({0, 0, 0});
    Node* onTrack = s.Donut(1, {0, 0, 20});
    Node* hidden = s.Donut(1, {0, 0, 30});
    // An inactive donut must not get into the list, which therefore ends up with two entries out
    // of three donuts.
    hidden->SetActive(false);

    s.snake->InitializeLevel();
    ASSERT_EQ(s.snake->donuts.size(), 2u);
    EXPECT_EQ(s.snake->donuts[0].get(), onTrack);
    // The starting donut is listed after the one already on the track. It takes its place from
    // gm->Snake and its height of 0.45 is that of the chain's first segment.
    Node* start = s.snake->donuts[1].get();
    EXPECT_EQ(start->name, "Dounut_Round");
    EXPECT_EQ(start->position(), Vector3(0, 0.45f, 0));
}
