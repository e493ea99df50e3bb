// The win multiplier screen: the zones, the preview, the plain and advert collect paths, the
// hand-over to the unlock screen and the interstitial cadence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/tween/tween.hpp"
#include "game/chain/snake_controller.hpp"
#include "screens_fixture.hpp"

using namespace sugarloop;
using sugarloop::testing::ScreensScene;

namespace {

// Boots a level 2 scene for every test, so a test only has to call s.Win with the level's earnings
// to bring up the screen. From there it places the pointer, presses the buttons through their
// methods and lets scene time run, then compares the coin balance and the panels.
struct Win : ::testing::Test {
    ScreensScene s;
    Win() {
        s.world.prefs().SetInt("Level", 2);
        s.Boot();
    }
    WinPointerCurved& Pointer() { return *s.pointer->GetComponent<WinPointerCurved>(); }
    // Sets the position and reports the zone to the pointer by hand instead of waiting for the
    // swing, then runs a frame so the preview can pick them up.
    void PointerAt(float x, int zoneMultiplier) {
        s.win->_imgPos->SetAnchoredX(x);
        Pointer().Muptiplier(zoneMultiplier);
        s.world.Frame(1.f / 60.f);
    }
};

}  // namespace

TEST(WinMultiplierRules, ZoneOfThePointer) {
    // Zones 3 to 5 are 130 units wide and take in their upper edge: 5 runs from above -70 to 60, 4
    // on to 190 and 3 on to 320, so 320 gives 3 and 321 gives 2. On the other side the multiplier
    // drops at -70, -200 and -330. The far values pin 580 to 3 and 1500 to 2.
    struct Case {
        float x;
        int multiplier;
    } cases[] = {
        {450, 2},  {321, 2},  {320, 3},   {191, 3},  {190, 4},  {61, 4},   {60, 5},
        {-5, 5},   {-69, 5},  {-70, 4},   {-199, 4}, {-200, 3}, {-329, 3}, {-330, 2},
        {-459, 2}, {-460, 2}, {-1e4f, 2}, {580, 3},  {1500, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(WinMultiplier::MultiplierAt(c.x), c.multiplier) << c.x;
}

TEST(WinMultiplierRules, TextColourOfAZone) {
    // Numbers with no zone, here 1 and 6, fall back to white.
    struct Case {
        int a;
        engine::Color colour;
    } cases[] = {{2, {0, 0.5f, 1, 1}}, {3, {0, 1, 0, 1}}, {4, {1, 0.75f, 0, 1}},
                 {5, {1, 0, 0, 1}},    {1, {1, 1, 1, 1}}, {6, {1, 1, 1, 1}}};
    for (const Case& c : cases) EXPECT_EQ(WinPointerCurved::ZoneColor(c.a), c.colour) << c.a;
}

TEST(WinMultiplierRules, InterstitialOnEverySecondScreenBeforeLevelFour) {
    // Before level 4 only an even counter is due. From level 4 on the counter no longer matters,
    // so 1 at level 4 and 3 at level 9 are both due.
    struct Case {
        int counter, level;
        bool due;
    } cases[] = {{1, 1, false}, {2, 2, true}, {3, 3, false}, {4, 3, true},
                 {1, 4, true},  {3, 9, true}, {5, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(WinMultiplier::InterstitialDue(c.counter, c.level), c.due)
            << c.counter << " at level " << c.level;
}

TEST_F(Win, EveryShowingCountsTowardsTheInterstitialCadence) {
    GameConstants::AdsCounter = 1;
    for (int i = 0; i < 3; ++i) {
        s.gm->ui_winMultiplier->SetActive(true);
        s.gm->ui_winMultiplier->SetActive(false);
    }
    EXPECT_EQ(GameConstants::AdsCounter, 4);
}

TEST_F(Win, PreviewShowsTheEarningsTimesTheZoneUnderThePointer) {
    s.Win(150);
    EXPECT_EQ(s.win->currentCoins, 150);
    EXPECT_EQ(s.win->currentCoinsText->text, "150");
    PointerAt(-5, 5);
    EXPECT_EQ(s.win->watchAdsCoins, 750);
    EXPECT_EQ(s.win->multiplyCoinsText->text, "750");
    EXPECT_EQ(s.win->multiplyCoinsText->color, WinPointerCurved::ZoneColor(5));
    EXPECT_TRUE(s.pointer->GetComponent<engine::Animator>()->enabled());
    s.win->WatchVideo(true);
    s.world.Frame(1.f / 60.f);
    EXPECT_FALSE(s.pointer->GetComponent<engine::Animator>()->enabled()) << "the pointer freezes";
}

TEST_F(Win, PlainCollectFliesThreeIconsAndCreditsTheEarningsOnce) {
    const int before = s.Coins();
    s.Win(150);
    PointerAt(-5, 5);
    s.win->GetCoins();
    s.win->GetCoins();  // a second quick tap
    // The waits follow the flight: at 1.0 s the three icons are still in the air, by 1.8 s they
    // have landed and paid, and by 2.1 s the hand-over has happened. The last 3 s would reveal a
    // late second credit.
    s.Seconds(1.0f);
    EXPECT_EQ(s.win->cashParticles.size(), 3u);
    EXPECT_EQ(s.Coins(), before) << "credited when the cash lands";
    s.Seconds(0.8f);
    EXPECT_EQ(s.Coins(), before + 150);
    EXPECT_TRUE(s.win->cashParticles.empty());
    s.Seconds(0.3f);
    EXPECT_FALSE(s.gm->ui_winMultiplier->activeSelf());
    EXPECT_TRUE(s.gm->ui_unlockShape->activeSelf()) << "the unlock screen takes over after 2 s";
    s.Seconds(3.f);
    EXPECT_EQ(s.Coins(), before + 150);
}

TEST_F(Win, AdvertRewardFliesOneIconPerMultiplierAndCreditsTheMultipliedAmountOnce) {
    const int before = s.Coins();
    s.Win(150);
    PointerAt(-5, 5);
    s.win->WatchVideo(true);
    EXPECT_EQ(s.win->buttonName, "AfterMultiply");
    // Called directly in place of an advert callback. The first call takes the screen's one
    // payment, so the calls after it must leave the gain at 150 * 5 = 750.
    s.win->GetRewardedCoins();  // the advert grants its reward
    s.win->GetRewardedCoins();  // a second grant pays nothing
    s.win->GetCoins();          // nor does a tap on the plain button now
    s.Seconds(1.2f);
    EXPECT_EQ(s.win->cashParticles.size(), 5u);
    s.Seconds(0.75f);
    EXPECT_EQ(s.Coins(), before + 750);
    s.Seconds(3.f);
    EXPECT_EQ(s.Coins(), before + 750);
}

TEST_F(Win, RefusedAdvertStillLeavesThePlainCollect) {
    const int before = s.Coins();
    s.Win(80);
    PointerAt(200, 4);
    s.win->WatchVideo(true);  // no advert is ready: nothing is shown
    // The press stops the pointer even when no advert comes, but that stop must not block the
    // plain collect.
    EXPECT_TRUE(s.win->m_stop);
    s.Seconds(3.f);
    EXPECT_EQ(s.Coins(), before);
    EXPECT_TRUE(s.gm->ui_winMultiplier->activeSelf()) << "the screen waits for the player";
    s.win->GetCoins();
    s.Seconds(2.1f);
    EXPECT_EQ(s.Coins(), before + 80);
    EXPECT_TRUE(s.gm->ui_unlockShape->activeSelf());
}

TEST_F(Win, UnlockAdvertRewardCreditsNothingButThePlainCollectWorks) {
    const int before = s.Coins();
    s.Win(60);
    s.win->WatchVideo(false);
    // This reward belongs to the unlock advert, so it pays nothing, and it must not use up the one
    // collect either: the plain one below still pays 60.
    s.win->GetRewardedCoins();
    s.Seconds(2.5f);
    EXPECT_EQ(s.Coins(), before);
    s.win->GetCoins();
    s.Seconds(2.1f);
    EXPECT_EQ(s.Coins(), before + 60);
}

TEST_F(Win, StopPointerCreditsThePreviewAtOnce) {
    const int before = s.Coins();
    s.Win(100);
    PointerAt(250, 3);
    s.win->StopPointer();
    s.win->StopPointer();
    s.win->GetCoins();
    // Checked before any time passes: a stop pays 100 * 3 without waiting for flying icons, and
    // the second stop and the plain collect add nothing.
    EXPECT_EQ(s.Coins(), before + 300);
    s.Seconds(2.1f);
    EXPECT_TRUE(s.gm->ui_unlockShape->activeSelf());
    EXPECT_EQ(s.Coins(), before + 300);
}

TEST_F(Win, StopAfterAnAdvertThatBroughtNothingResumesThePointerWithoutAFreeMultiplier) {
    const int before = s.Coins();
    s.Win(100);
    PointerAt(250, 3);
    s.win->WatchVideo(true);  // no advert is ready: the pointer only stops
    // The pointer already stands still, so this stop sets it going again instead of paying, and
    // still uses up the one stop allowed per showing.
    s.win->StopPointer();
    EXPECT_FALSE(s.win->m_stop) << "the pointer swings again";
    EXPECT_TRUE(s.win->once);
    s.world.Frame(1.f / 60.f);
    EXPECT_TRUE(s.pointer->GetComponent<engine::Animator>()->enabled());
    s.win->StopPointer();  // the free stop is spent
    s.Seconds(2.5f);
    EXPECT_EQ(s.Coins(), before);
    EXPECT_TRUE(s.gm->ui_winMultiplier->activeSelf());
    // The plain collect still ends the screen: a stop never leaves it without a way on.
    s.win->GetCoins();
    s.Seconds(2.1f);
    EXPECT_EQ(s.Coins(), before + 100);
    EXPECT_TRUE(s.gm->ui_unlockShape->activeSelf());
}

namespace {

// The win screen's states as a player goes through them: what each press and a granted advert
// do, and what is credited in the end.
struct WinModel {
    int earnings = 0, multiplied = 0;
    // stop and once mirror the screen's own m_stop and once. collecting means a payment is made or
    // on its way and the hand-over follows; ticket means an advert was asked for and its reward is
    // still open; multiply tells whether that advert was for the multiplier.
    bool stop = false, once = false, collecting = false, ticket = false, multiply = false;
    // Assigned, never added to: each press that sets it also sets once and collecting, so one
    // showing credits at most one amount.
    int credited = 0;

    void Press(char e) {
        switch (e) {
            case 'S':  // StopPointer
                if (once) return;
                once = true;
                // A stop while the pointer stands still after an advert press also drops the
                // ticket: in MSR the reward comes too late and pays nothing.
                if (stop) {
                    stop = false;
                    ticket = false;
                    return;
                }
                stop = collecting = true;
                credited = multiplied;
                return;
            case 'C':  // GetCoins
                stop = true;
                if (collecting) return;
                once = collecting = true;
                // The plain collect cancels an open advert reward, so MCR credits 100 and not 500.
                ticket = false;
                credited = earnings;
                return;
            case 'M':  // WatchVideo(true)
            case 'U':  // WatchVideo(false)
                if (stop) return;
                stop = true;
                multiply = e == 'M';
                ticket = true;
                return;
            case 'R':  // the advert last shown grants its reward
                if (!ticket) return;
                // Spent before the kind is looked at, so a reward from a U press is used up
                // without paying and leaves the collect open.
                ticket = false;
                if (!multiply || collecting) return;
                once = collecting = true;
                credited = multiplied;
                return;
        }
    }
};

}  // namespace

TEST(WinStates, EverySequenceOfPressesFollowsTheStateTable) {
    const std::string events = "SCMUR";
    std::vector<std::string> sequences;
    // Builds every sequence of one, two and three presses: 5 + 25 + 125 = 155, each run later in a
    // scene of its own.
    for (char a : events) {
        sequences.push_back({a});
        for (char b : events) {
            sequences.push_back({a, b});
            for (char c : events) sequences.push_back({a, b, c});
        }
    }
    for (const std::string& seq : sequences) {
        SCOPED_TRACE(seq);
        ScreensScene s;
        s.world.prefs().SetInt("Level", 2);
        s.Boot();
        sugarloop::testing::HeldNetwork& net = s.Adverts();
        const int before = s.Coins();
        s.Win(100);
        s.win->_imgPos->SetAnchoredX(-5);
        s.pointer->GetComponent<WinPointerCurved>()->Muptiplier(5);
        s.world.Frame(1.f / 60.f);
        // Only the first two members are given: 100 earned, and 100 * 5 = 500 for the zone set
        // above. The rest keep their defaults.
        WinModel model{100, 500};
        for (char e : seq) {
            if (e == 'S') s.win->StopPointer();
            if (e == 'C') s.win->GetCoins();
            if (e == 'M') s.win->WatchVideo(true);
            if (e == 'U') s.win->WatchVideo(false);
            if (e == 'R') net.Grant();
            model.Press(e);
            // Compared after every press and before the next frame, so a mismatch is reported at
            // the press that caused it.
            ASSERT_EQ(s.win->m_stop, model.stop) << "after " << e;
            ASSERT_EQ(s.win->once, model.once) << "after " << e;
            s.world.Frame(1.f / 60.f);
        }
        s.Seconds(2.5f);
        EXPECT_EQ(s.Coins(), before + model.credited);
        EXPECT_EQ(s.gm->ui_unlockShape->activeSelf(), model.collecting) << "hand-over";
        if (!model.collecting) {
            // Whatever came before, the plain collect ends the screen with the earnings.
            s.win->GetCoins();
            s.Seconds(2.5f);
            EXPECT_EQ(s.Coins(), before + 100);
            EXPECT_TRUE(s.gm->ui_unlockShape->activeSelf());
        }
    }
}

TEST_F(Win, HandOverBeforeTheCashLandsStillCreditsItOnce) {
    const int before = s.Coins();
    s.Win(120);
    s.win->GetCoins();
    s.Seconds(0.8f);
    // At 0.8 s the icons are still flying. Closing the panel has to pay and clear them at once;
    // the 3 s after it show that the cut-off flight does not pay a second time.
    s.gm->ShowUnlockPanel();  // the panel closes under the flying cash
    EXPECT_EQ(s.Coins(), before + 120);
    EXPECT_TRUE(s.win->cashParticles.empty());
    s.Seconds(3.f);
    EXPECT_EQ(s.Coins(), before + 120);
}

TEST_F(Win, EveryShowingStartsSwingingAgain) {
    s.Win(50);
    s.win->GetCoins();
    s.Seconds(2.1f);
    s.gm->ui_unlockShape->SetActive(false);
    s.Win(70);
    EXPECT_FALSE(s.win->m_stop);
    EXPECT_FALSE(s.win->once);
    EXPECT_EQ(s.win->currentCoins, 70);
}

TEST_F(Win, FlightsReuseTheirIconsAndHideThemWhenTheyLand) {
    // A copy of the HUD's cash icon per coin in flight, made as the screen starts: the next
    // flight takes the same ones again, and a landed icon neither shows nor moves.
    s.Win(50);
    s.win->GetCoins();
    s.Seconds(1.0f);
    // Keeps its own references, since cashParticles is emptied on landing and filled anew by the
    // next flight.
    std::vector<engine::NodeRef> first;
    for (const engine::NodeRef& icon : s.win->cashParticles) {
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->activeInHierarchy());
        first.push_back(icon);
    }
    ASSERT_EQ(first.size(), 3u);
    s.gm->ShowUnlockPanel();  // lands them in mid-flight
    s.world.Frame(1.f / 60.f);
    for (const engine::NodeRef& icon : first) {
        ASSERT_TRUE(icon) << "kept for the next flight";
        EXPECT_FALSE(icon->activeInHierarchy());
        EXPECT_FALSE(engine::Tween::IsTweening(icon.get())) << "a landed icon stops where it is";
    }
    s.gm->ui_unlockShape->SetActive(false);
    s.Win(70);
    PointerAt(-5, 5);
    s.win->WatchVideo(true);
    s.win->GetRewardedCoins();
    s.Seconds(1.2f);
    ASSERT_EQ(s.win->cashParticles.size(), 5u) << "as many icons as the multiplier";
    int reused = 0;
    for (const engine::NodeRef& icon : s.win->cashParticles) {
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->activeInHierarchy());
        // A reused icon has to fly at full size, whatever state the flight that was cut short left
        // it in.
        EXPECT_EQ(icon->localScale(), engine::Vector3::one());
        reused += std::count(first.begin(), first.end(), icon) > 0;
    }
    // All three icons of the first flight are among the five of this one, so only two others are
    // taken.
    EXPECT_EQ(reused, 3);
    s.Seconds(3.f);
    EXPECT_TRUE(s.win->cashParticles.empty());
    for (const engine::NodeRef& icon : first) EXPECT_FALSE(icon && icon->activeInHierarchy());
}
