// The unlock progress screen: the per-level fill, the bonus window, the claim and the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "screens_fixture.hpp"

using namespace sugarloop;
using sugarloop::testing::ScreensScene;

namespace {

// Builds a scene whose saved game stands at level 2 and gives the tests short readers for the
// unlock screen. The scene is not booted here, because a test may first write the prefs it wants
// the screen to start from; it then calls Boot, opens the panel and checks nodes and saved keys.
struct Unlock : ::testing::Test {
    ScreensScene s;
    Unlock() { s.world.prefs().SetInt("Level", 2); }
    // The saved share of the bar still to fill: 1 is an empty bar and 0 a full one, so 0.61 means
    // 39 points done.
    float Render() { return s.world.prefs().GetFloat("Render", -100.f); }
    int Percent() { return std::atoi(s.unlock->shapePercentText->text.c_str()); }
    int Level() { return s.gm->m_currentLevel; }
    // Opens the screen as the win screen's hand-over does, and lets the fill run.
    void ShowAndFill() {
        s.gm->ShowUnlockPanel();
        s.Seconds(2.5f);
    }
    bool Shown(const engine::NodeRef& n) { return n && n->activeSelf(); }
};

}  // namespace

TEST(UnlockShapeRules, PercentTextIsRoundedToWholePoints) {
    struct Case {
        float points;
        const char* text;
    } cases[] = {{0.f, "0%"},    {38.9999f, "39%"}, {39.5f, "40%"},
                 {77.4f, "77%"}, {99.6f, "100%"},   {100.4f, "100%"}};
    for (const Case& c : cases) EXPECT_EQ(UnlockShape::PercentText(c.points), c.text) << c.points;
}

TEST(UnlockShapeRules, MarkerHeightFollowsTheProgress) {
    // The marker moves 6.6 units a point, starting from -330: 39 points give 39 * 6.6 - 330 =
    // -72.6, and 50 points give 0.
    struct Case {
        float points, y;
    } cases[] = {{0, -330}, {39, -72.6f}, {50, 0}, {78, 184.8f}, {100, 330}};
    for (const Case& c : cases) EXPECT_NEAR(UnlockShape::StartLineY(c.points), c.y, 1e-3f);
}

TEST_F(Unlock, EachLevelFillsAboutThirtyNinePointsAndTheThirdOpensTheClaim) {
    s.Boot();
    const int expected[] = {39, 78};
    // Each pass finishes one level and closes the screen again, so the next showing goes on from
    // the saved share: 1, then about 0.61, then about 0.22.
    for (int level = 0; level < 2; ++level) {
        ShowAndFill();
        EXPECT_EQ(Percent(), expected[level]) << "level " << level + 1;
        EXPECT_NEAR(100.f - Render() * 100.f, expected[level], 0.1f);
        EXPECT_TRUE(Shown(s.unlock->skipButton));
        EXPECT_TRUE(Shown(s.unlock->unlockButton));
        EXPECT_FALSE(Shown(s.unlock->ui_ClaimPanel));
        EXPECT_FALSE(s.unlock->startLine->node().activeSelf()) << "no advert: no bonus window";
        const int before = Level();
        s.unlock->StartNextLevel();  // the skip button
        EXPECT_EQ(Level(), before + 1);
        EXPECT_FALSE(Shown(s.gm->ui_unlockShape));
    }
    ShowAndFill();
    // About 0.22 is left before this fill. At 0.015 a step, 14 steps leave 0.01 and the fifteenth
    // ends near -0.005, so the check is for at most 0 and not for 0 itself.
    EXPECT_LE(Render(), 0.f) << "the last step may go below 0";
    EXPECT_EQ(s.unlock->shapePercentText->text, "100%");
    EXPECT_TRUE(Shown(s.unlock->ui_ClaimPanel));
    EXPECT_EQ(s.unlock->claimImage->sprite, "Render_00") << "no key: shape variant 0";
    EXPECT_TRUE(s.unlock->Shape3D->GetChild(0)->activeSelf());
    // The next kind is saved while the claim is still open, before the player has taken or left
    // the offer.
    EXPECT_EQ(s.world.prefs().GetInt("UnlockingHand", -1), 1) << "the next target is a hand";
    // Leaving without the claim: nothing is unlocked and the bar starts again.
    s.unlock->NextLevel(false);
    EXPECT_FLOAT_EQ(Render(), 1.f);
    EXPECT_EQ(s.world.prefs().GetString("Shapes", "none"), "none");
}

// A bar whose last fill reaches the end opens the claim, however little float drift leaves of
// it: 0.21000071 is what a fill, a one-point bonus and another fill leave of an empty bar, and 14
// steps of 0.015 then leave 7e-7; a bar already stuck that close to full is filled by the next
// level.
TEST(UnlockFill, AFillThatReachesTheEndOpensTheClaimWhateverTheDriftLeaves) {
    // 0.0009 is less than a tenth of a point, so such a bar rounds to 100% before it is really
    // full. 0.3 is 20 steps of 0.015, so whether its last step lands on 0 also hangs on rounding.
    for (const float saved : {0.21000071f, 7e-7f, 0.0009f, 0.3f}) {
        SCOPED_TRACE(saved);
        ScreensScene s;
        s.world.prefs().SetInt("Level", 2);
        s.world.prefs().SetFloat("Render", saved);
        s.Boot();
        s.gm->ShowUnlockPanel();
        s.Seconds(2.5f);
        EXPECT_LE(s.world.prefs().GetFloat("Render", -100.f), 0.f);
        EXPECT_EQ(s.unlock->shapePercentText->text, "100%");
        EXPECT_TRUE(s.unlock->ui_ClaimPanel->activeSelf());
        s.unlock->NextLevel(false);
        EXPECT_FLOAT_EQ(s.world.prefs().GetFloat("Render", -100.f), 1.f)
            << "leaving the claim starts the bar again";
    }
}

TEST_F(Unlock, WithAnAdvertReadyTheBonusWindowStandsAboveTheProgress) {
    GameConstants::isRewardedAdReady = true;
    s.Boot();
    // Set again after the boot, so the advert counts as ready when the panel opens, whatever the
    // boot does with the flag.
    GameConstants::isRewardedAdReady = true;
    ShowAndFill();
    const float p = 100.f - Render() * 100.f;
    ASSERT_NEAR(p, 39.f, 0.1f);
    const engine::Vector3 start = s.unlock->startLine->node().localPosition();
    EXPECT_NEAR(start.y, -72.6f, 0.5f);
    EXPECT_NEAR(s.unlock->endLine->node().localPosition().y, start.y + 132.f, 1e-3f);
    EXPECT_TRUE(s.unlock->startLine->node().activeSelf());
    EXPECT_TRUE(s.unlock->endLine->node().activeSelf());
    EXPECT_NEAR(s.unlock->shapePercentText->node().localPosition().y, start.y + 66.f, 1e-3f);
    // The bonus bar swings 19 points below the progress and back.
    float low = 2.f, high = -1.f;
    // Samples two seconds of the swing. The extremes start outside 0 to 1, so the first frame
    // replaces them. With 0.61 left the value should move between 0.61 and 0.42, give or take what
    // one frame can miss.
    for (int i = 0; i < 120; ++i) {
        s.world.Frame(1.f / 60.f);
        low = std::min(low, s.unlock->renderValue);
        high = std::max(high, s.unlock->renderValue);
    }
    EXPECT_NEAR(low, Render() - 0.19f, 0.012f);
    EXPECT_NEAR(high, Render(), 0.012f);
}

TEST_F(Unlock, BonusStoppedAtItsLowestPointKeepsNineteenPointsMore) {
    GameConstants::isRewardedAdReady = true;
    s.Boot();
    GameConstants::isRewardedAdReady = true;
    ShowAndFill();
    const float before = Render();
    // Waits until the bar is within half a point of its lowest value, about 0.42 when 0.61 is
    // left. The limit of 600 frames, 10 seconds, ends the loop if it never gets there.
    for (int i = 0; i < 600 && s.unlock->renderValue > before - 0.185f; ++i)
        s.world.Frame(1.f / 60.f);
    s.unlock->WatchVideo();  // stops the bar; the advert's reward follows
    EXPECT_FALSE(s.unlock->unlockButton->GetComponent<engine::Button>()->interactable);
    s.unlock->GetReward();
    EXPECT_NEAR(Render(), before - 0.19f, 0.012f);
    const int level = Level();
    s.Seconds(1.1f);
    EXPECT_EQ(Level(), level + 1) << "the next level follows 1 s after the reward";
}

TEST_F(Unlock, SkipWhileTheNextLevelIsPendingCompletesTheLevelOnce) {
    GameConstants::isRewardedAdReady = true;
    s.Boot();
    GameConstants::isRewardedAdReady = true;
    ShowAndFill();
    s.unlock->WatchVideo();
    s.unlock->GetReward();  // schedules the next level
    const int level = Level();
    s.unlock->StartNextLevel();  // and the skip button is pressed as well
    s.Seconds(2.f);
    EXPECT_EQ(Level(), level + 1);
    EXPECT_EQ(s.world.prefs().GetInt("Level", 0), level + 1);
}

TEST_F(Unlock, ClaimingRender02UnlocksStoreItem3AndMakesItTheChainsShape) {
    s.world.prefs().SetFloat("Render", 0.2f);
    s.world.prefs().SetInt("UnlockIndex", 2);
    s.world.prefs().SetString("Shapes", "010000");  // booked before the store was ever opened
    s.Boot();
    ShowAndFill();
    ASSERT_TRUE(Shown(s.unlock->ui_ClaimPanel));
    EXPECT_EQ(s.unlock->renderImage->sprite, "Render_02");
    EXPECT_EQ(s.unlock->shapeImage->sprite, "ShapeBorder2");
    s.unlock->ClaimReward();
    s.unlock->GetUnlockReward();  // the claim advert's reward
    auto& prefs = s.world.prefs();
    // The two keys count differently: Shape holds the variant from 0 and SelectedShape the store
    // item, one higher, so variant 2 is item 3. In Shapes an unlocked item has its own digit at
    // its own position, which turns 010000 into 010300.
    EXPECT_EQ(prefs.GetInt("Shape", -1), 2);
    EXPECT_EQ(prefs.GetInt("SelectedShape", -1), 3);
    EXPECT_EQ(prefs.GetString("Shapes", ""), "010300") << "earlier unlocks are kept";
    const int next = prefs.GetInt("UnlockIndex", -1);
    EXPECT_TRUE(next == 1 || next == 3) << next;  // a locked item (2 or 4) minus one
    EXPECT_FLOAT_EQ(Render(), 1.f);
    EXPECT_EQ(prefs.GetInt("CanShowTutorial", -1), 0);
    // Read after the first grant but before the delayed level change, so the later check for
    // exactly one more level covers both grants.
    const int level = Level();
    s.unlock->GetUnlockReward();  // a second grant changes nothing more
    s.Seconds(2.5f);
    EXPECT_EQ(Level(), level + 1);
    EXPECT_EQ(prefs.GetString("Shapes", ""), "010300");
}

TEST_F(Unlock, AHandTargetIsClaimedIntoTheHandKeys) {
    s.world.prefs().SetFloat("Render", 0.1f);
    s.world.prefs().SetInt("UnlockingHand", 1);
    s.world.prefs().SetInt("UnlockIndex", 0);
    // The shape index is 0 and the hand index 4, so a claim that read the wrong key would give
    // item 1 instead of item 5.
    s.world.prefs().SetInt("UnlockHandIndex", 4);
    s.Boot();
    ShowAndFill();
    ASSERT_TRUE(Shown(s.unlock->ui_ClaimPanel));
    EXPECT_EQ(s.unlock->Image3D.get(), s.unlock->Hand3D.get());
    EXPECT_TRUE(s.unlock->Hand3D->GetChild(4)->activeSelf());
    s.unlock->GetUnlockReward();
    EXPECT_EQ(s.world.prefs().GetInt("Hand", -1), 4);
    EXPECT_EQ(s.world.prefs().GetInt("SelectedHand", -1), 5);
    EXPECT_EQ(s.world.prefs().GetString("Hands", ""), "000005");
    EXPECT_EQ(s.world.prefs().GetString("Shapes", ""), "000000");
}

TEST_F(Unlock, WithEveryShapeUnlockedTheScreenTurnsToTheHands) {
    // Index 5 is one past the last item, so no shape is left, though the saved kind still says
    // shapes.
    s.world.prefs().SetInt("UnlockIndex", 5);
    s.world.prefs().SetInt("UnlockHandIndex", 1);
    s.world.prefs().SetInt("UnlockingHand", 0);
    s.Boot();
    s.gm->ShowUnlockPanel();
    EXPECT_EQ(s.world.prefs().GetInt("UnlockingHand", -1), 1);
    EXPECT_EQ(s.unlock->unlockingHand, 1);
    EXPECT_EQ(s.unlock->Image3D.get(), s.unlock->Hand3D.get());
    EXPECT_EQ(s.unlock->renderImage->sprite, "Render_01");
    EXPECT_EQ(s.unlock->shapeImage->sprite, "HandBorder1");
}

TEST_F(Unlock, WithNothingLeftToUnlockTheLevelCompletesAtOnce) {
    s.world.prefs().SetInt("UnlockIndex", 5);
    s.world.prefs().SetInt("UnlockHandIndex", 5);
    s.Boot();
    const int level = Level();
    s.gm->ShowUnlockPanel();
    // Checked with no time passed: with both indexes at 5, the panel call itself completes the
    // level. The wait afterwards catches a second completion.
    EXPECT_EQ(Level(), level + 1);
    s.Seconds(2.f);
    EXPECT_EQ(Level(), level + 1);
}

TEST_F(Unlock, NextKindAlternatesWhileBothKindsHaveSomethingLeft) {
    // The cases cover shapes used up, hands used up, both kinds open and, with 6 and 6, both past
    // the end; the kind flips in each. All three keys are rewritten every time, so one boot serves
    // them all.
    struct Case {
        int shape, hand, current, next;
    } cases[] = {{5, 1, 0, 1}, {0, 5, 1, 0}, {0, 1, 0, 1}, {0, 1, 1, 0}, {6, 6, 0, 1}};
    s.Boot();
    for (const Case& c : cases) {
        s.world.prefs().SetInt("UnlockIndex", c.shape);
        s.world.prefs().SetInt("UnlockHandIndex", c.hand);
        s.world.prefs().SetInt("UnlockingHand", c.current);
        s.unlock->UpdateNewShapeToOpen();
        EXPECT_EQ(s.world.prefs().GetInt("UnlockingHand", -1), c.next)
            << c.shape << " " << c.hand << " " << c.current;
    }
}
