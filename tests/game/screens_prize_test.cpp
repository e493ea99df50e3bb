// The daily prize box: when a prize falls due, the day streak, plain and doubled claims, the
// get-now advert, and what is saved.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "screens_fixture.hpp"

using namespace sugarloop;
using namespace std::chrono;
using sugarloop::testing::ScreensScene;

namespace {

struct Prize : ::testing::Test {
    // Must be declared before prefs, which is a reference taken from this scene during
    // construction.
    ScreensScene s;
    engine::Preferences& prefs = s.world.prefs();
    // Saved keys have to be written before this call if the calendar is to start from them.
    void Boot() {
        s.Boot();
        s.world.Frame(1.f / 60.f);  // the box's first tick
    }
    // Moves the wall clock and then runs one frame, since the box only notices the new time on its
    // next tick.
    void Later(hours h) {
        s.clock->Advance(h);
        s.world.Frame(1.f / 60.f);
    }
    void Open() { s.gm->ShowDailyRewardPanel(); }
    bool Shown(const engine::Handle<engine::Button>& b) { return b && b->node().activeSelf(); }
    bool Shown(const engine::NodeRef& n) { return n && n->activeSelf(); }
    // Opens the box and waits for the claim buttons.
    void OpenTheBox() {
        // The claim buttons appear after the opening animation, so checking them right after Open
        // would be too early.
        Open();
        s.Seconds(1.5f);
    }
    // Claims and waits for the cash and the panel to go.
    void Claim() {
        s.box->ClaimPrize();
        s.Seconds(4.5f);
    }
    // The day on the view, which is the one about to be claimed, not the last claimed day kept in
    // RewardDay.
    int Day() { return s.box->dayView->shownDay; }
};

}  // namespace

// With no claim saved, the prize is due at once. Claiming writes the day and time immediately,
// while the coins arrive only after the cash has flown, so the two are checked on either side of
// the wait. The second tap must neither raise the day to 2 nor pay again.
TEST_F(Prize, OnTheFirstRunThePrizeIsDueAndDayOneIsClaimed) {
    Boot();
    EXPECT_TRUE(s.box->readyToClaim);
    EXPECT_EQ(s.box->textTimeDue->text, "You can claim your reward!");
    EXPECT_TRUE(Shown(s.box->rewardParticle));
    const int coins = s.Coins();
    OpenTheBox();
    EXPECT_EQ(Day(), 1);
    EXPECT_EQ(s.box->rewardValue, 100) << "entry 0";
    EXPECT_TRUE(Shown(s.box->buttonClaim));
    EXPECT_TRUE(Shown(s.box->buttonDoubleClaim));
    EXPECT_EQ(s.box->cashIcons.size(), 5u);
    s.box->ClaimPrize();
    s.box->ClaimPrize();  // a second quick tap
    EXPECT_FALSE(Shown(s.box->buttonClaim));
    EXPECT_EQ(prefs.GetInt("RewardDay", 0), 1);
    EXPECT_EQ(prefs.GetInt("LastReward", 0), 1);
    EXPECT_EQ(prefs.GetString("LastRewardTime", ""), "2024-03-01T08:00:00.0000000+00:00");
    EXPECT_EQ(prefs.GetInt("DebugTime", -1), 0);
    EXPECT_EQ(s.Coins(), coins) << "credited when the cash lands";
    s.Seconds(4.5f);
    EXPECT_EQ(s.Coins(), coins + 100);
    EXPECT_FALSE(Shown(s.gm->ui_dailyRewardPanel));
    EXPECT_TRUE(s.box->cashIcons.empty());
    EXPECT_FALSE(s.box->readyToClaim);
}

TEST_F(Prize, ADoubledClaimPaysTwiceThePrize) {
    // Day 4 is saved without a claim time, so the streak goes on to day 5, whose entry 4 pays 500.
    // Doubled, that is 1000, and the repeated grant adds nothing.
    prefs.SetInt("RewardDay", 4);
    prefs.SetInt("LastReward", 4);
    Boot();
    const int coins = s.Coins();
    OpenTheBox();
    EXPECT_EQ(Day(), 5);
    EXPECT_EQ(s.box->rewardValue, 500);
    s.box->WatchDoubleClaim();  // no advert is served: the buttons stay
    EXPECT_TRUE(Shown(s.box->buttonClaim));
    s.box->ClaimDouble();  // the advert's reward
    s.box->ClaimDouble();  // a second grant
    s.Seconds(4.5f);
    EXPECT_EQ(s.Coins(), coins + 1000);
    EXPECT_EQ(prefs.GetInt("RewardDay", 0), 5);
}

// Hours after the claim: at 23 one hour is left, at 24 day 2 is due, and at 49, that is 23 + 1 +
// 25, the streak is broken and day 1 is offered again.
TEST_F(Prize, TheNextPrizeIsDue24HoursAfterTheClaimAndTheStreakBreaksAfter48) {
    Boot();
    OpenTheBox();
    Claim();
    Later(hours{23});
    EXPECT_FALSE(s.box->readyToClaim);
    EXPECT_EQ(s.box->timeText->text, "01:00:00");
    EXPECT_EQ(s.box->textTimeDue->text, "Come back in 01:00:00 for your next reward");
    EXPECT_FALSE(Shown(s.box->rewardAvailable));
    Open();
    EXPECT_TRUE(Shown(s.box->buttonClose));
    EXPECT_TRUE(Shown(s.box->buttonGetNow));
    EXPECT_FALSE(Shown(s.box->buttonClaim));
    s.box->CloseBox();
    EXPECT_FALSE(Shown(s.gm->ui_dailyRewardPanel));
    Later(hours{1});
    EXPECT_TRUE(s.box->readyToClaim);
    OpenTheBox();
    EXPECT_EQ(Day(), 2);
    EXPECT_EQ(s.box->rewardValue, 200);
    s.box->CloseBox();  // left unclaimed ...
    Later(hours{25});   // ... until 48 h after the last claim
    OpenTheBox();
    EXPECT_EQ(Day(), 1) << "the streak starts again";
}

// The get-now reward adds 24 hours to the calendar's time, kept in DebugTime. The claim made at
// 10:00 on 1 March is therefore saved as 10:00 on 2 March. Later readings carry the same shift, so
// the next prize still takes 24 real hours and not 48.
TEST_F(Prize, GetNowMakesThePrizeDueAndShiftsLaterClaimsForGood) {
    Boot();
    OpenTheBox();
    Claim();
    Later(hours{2});
    Open();
    s.box->WatchGetNow();
    s.box->GetNowReward();  // the advert's reward
    // Long enough for the box to open without a call to Open.
    s.Seconds(2.5f);
    EXPECT_TRUE(s.box->readyToClaim);
    EXPECT_TRUE(Shown(s.box->buttonClaim)) << "the box opened by itself";
    Claim();
    EXPECT_EQ(prefs.GetInt("DebugTime", 0), 24);
    EXPECT_EQ(prefs.GetString("LastRewardTime", ""), "2024-03-02T10:00:00.0000000+00:00");
    EXPECT_EQ(prefs.GetInt("RewardDay", 0), 2);
    Later(hours{23});
    EXPECT_FALSE(s.box->readyToClaim);
    Later(hours{1});
    EXPECT_TRUE(s.box->readyToClaim);
}

TEST_F(Prize, TheStreakStopsAtDayEight) {
    struct Case {
        // The day goes up by one until 8 and then stays: 6 gives 7, 7 gives 8, and both 8 and an
        // oversized 12 give 8.
        int savedDay, shownDay, dayAfterClaim;
    } cases[] = {{0, 1, 1}, {6, 7, 7}, {7, 8, 8}, {8, 8, 8}, {12, 8, 8}};
    for (const Case& c : cases) {
        // Each case needs a fresh scene, because the saved day has to be in place before the game
        // boots.
        ScreensScene scene;
        scene.world.prefs().SetInt("RewardDay", c.savedDay);
        scene.world.prefs().SetInt("LastReward", std::min(c.savedDay, 8));
        scene.Boot();
        scene.world.Frame(1.f / 60.f);
        scene.gm->ShowDailyRewardPanel();
        scene.Seconds(1.5f);
        EXPECT_EQ(scene.box->dayView->shownDay, c.shownDay) << c.savedDay;
        scene.box->ClaimPrize();
        // Read without waiting, since the day is saved at the moment of the claim.
        EXPECT_EQ(scene.world.prefs().GetInt("RewardDay", 0), c.dayAfterClaim) << c.savedDay;
    }
}

// A time that cannot be parsed is treated as no earlier claim, so damaged data gives the player a
// prize instead of a lasting wait.
TEST_F(Prize, AnUnreadableClaimTimeMakesThePrizeDue) {
    prefs.SetString("LastRewardTime", "last tuesday");
    prefs.SetInt("LastReward", 3);
    Boot();
    EXPECT_TRUE(s.box->readyToClaim);
    EXPECT_FALSE(s.calendar->lastRewardTime.has_value());
}

// Stored offsets and claim times at the ends of what an int and the clock hold: the box still
// decides (sanitizers catch an overflow on the way). The scene's clock reads 2024-03-01 08:00.
TEST(PrizeCalendarRules, StoredTimesFarFromNowStillDecide) {
    struct Case {
        int debugHours;
        const char* lastClaim;
        bool due;
    } cases[] = {
        {INT_MAX, "2024-03-01T07:00:00Z", true},         // the offset is held to a century ahead
        {INT_MIN, "2024-02-29T07:00:00Z", true},         // the offset only grows: none, a day ago
        {0, "2262-04-11T23:47:16Z", false},              // the latest time the clock holds
        {876600, "1677-09-21T00:12:44Z", true},          // four centuries apart: long due
        {-876600, "2262-04-11T23:47:16Z", false},        // a claim centuries ahead: far off
        {0, "9999-12-31T23:59:59.9999999+00:00", true},  // beyond the clock: unreadable
    };
    for (const Case& c : cases) {
        ScreensScene s;
        s.world.prefs().SetInt("DebugTime", c.debugHours);
        s.world.prefs().SetInt("LastReward", 2);
        s.world.prefs().SetString("LastRewardTime", c.lastClaim);
        s.Boot();
        s.world.Frame(1.f / 60.f);
        EXPECT_EQ(s.box->readyToClaim, c.due) << c.debugHours << " " << c.lastClaim;
    }
}

// Hours do not wrap at a day, so 30 hours reads "30:00:00", and a negative rest is shown as zero.
// The mixed case is 23 hours plus 61 seconds, which carries into one minute and one second.
TEST(PrizeCalendarRules, RemainingTimeText) {
    struct Case {
        seconds left;
        const char* text;
    } cases[] = {{seconds{0}, "00:00:00"},
                 {seconds{59}, "00:00:59"},
                 {seconds{3600 * 23 + 61}, "23:01:01"},
                 {hours{30}, "30:00:00"},
                 {seconds{-5}, "00:00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(PrizeCalendar::FormatRemaining(duration_cast<PrizeCalendar::Duration>(c.left)),
                  c.text);
}

TEST_F(Prize, AClaimOwesItsCoinsInTheCommitThatSpendsTheDay) {
    Boot();
    const int coins = s.Coins();
    OpenTheBox();
    s.box->ClaimPrize();
    s.world.Frame(1.f / 60.f);  // the frame's commit
    EXPECT_EQ(prefs.GetInt("RewardDay", 0), 1);
    EXPECT_TRUE(prefs.HasKey("LastRewardTime"));
    EXPECT_EQ(prefs.GetInt("PendingPrize", 0), 100) << "owed with the day";
    EXPECT_EQ(s.Coins(), coins) << "credited when the cash lands";
    s.Seconds(4.5f);
    EXPECT_EQ(s.Coins(), coins + 100);
    EXPECT_FALSE(prefs.HasKey("PendingPrize")) << "removed with the credit";
}

TEST(PrizeOwed, APrizeOwedByAGameThatStoppedIsPaidOnceAtTheNextStart) {
    ScreensScene s;
    s.world.prefs().SetInt("Coins", 500);
    s.world.prefs().SetInt("PendingPrize", 300);
    s.world.prefs().SetInt("RewardDay", 1);
    s.Boot();
    s.world.Frame(1.f / 60.f);
    EXPECT_EQ(s.Coins(), 800);
    EXPECT_FALSE(s.world.prefs().HasKey("PendingPrize"));
    s.Seconds(1.f);
    EXPECT_EQ(s.Coins(), 800);
}
