// The screens' advert offers through the real advert door, with a network that holds each
// rewarded advert until the test grants it: one payment per granted advert, none for a closed
// one, and a way on either way.
#include <gtest/gtest.h>

#include "screens_fixture.hpp"

using namespace sugarloop;
using sugarloop::testing::HeldNetwork;
using sugarloop::testing::ScreensScene;

namespace {

struct Adverts : ::testing::Test {
    ScreensScene s;
    engine::Preferences& prefs = s.world.prefs();
    HeldNetwork* net = nullptr;
    void Boot(int level = 3) {
        prefs.SetInt("Level", level);
        s.Boot();
        net = &s.Adverts();
    }
};

}  // namespace

TEST_F(Adverts, TheMultiplyAdvertPaysTheMultipliedAmountOncePerGrant) {
    Boot();
    const int before = s.Coins();
    s.Win(150);
    s.win->_imgPos->SetAnchoredX(-5);
    s.pointer->GetComponent<WinPointerCurved>()->Muptiplier(5);
    s.world.Frame(1.f / 60.f);
    s.win->WatchVideo(true);
    s.win->WatchVideo(true);  // a second tap while the advert is up
    ASSERT_EQ(net->rewarded.size(), 1u);
    net->Grant();
    net->Grant();
    s.Seconds(2.1f);
    EXPECT_EQ(s.Coins(), before + 750);
    EXPECT_TRUE(s.gm->ui_unlockShape->activeSelf());
    EXPECT_EQ(net->interstitials, 0) << "level 3's first win screen, counter 1: no interstitial";
}

TEST_F(Adverts, AClosedMultiplyAdvertLeavesThePlainCollect) {
    Boot();
    const int before = s.Coins();
    s.Win(90);
    s.win->WatchVideo(true);
    s.Seconds(3.f);  // closed without the reward: nothing arrives
    EXPECT_EQ(s.Coins(), before);
    s.win->GetCoins();
    net->Grant();  // a reward that turns up after all pays nothing more
    s.Seconds(2.1f);
    EXPECT_EQ(s.Coins(), before + 90);
}

TEST_F(Adverts, FromLevelFourEveryWinScreenTriesAnInterstitial) {
    Boot(4);
    s.Win(10);
    s.gm->ui_winMultiplier->SetActive(false);
    s.Win(10);
    EXPECT_EQ(net->interstitials, 2);
}

TEST_F(Adverts, TheClaimAdvertBooksTheUnlockOnceAndCompletesTheLevelOnce) {
    prefs.SetFloat("Render", 0.2f);
    prefs.SetInt("UnlockIndex", 1);
    Boot();
    s.gm->ShowUnlockPanel();
    s.Seconds(2.5f);
    ASSERT_TRUE(s.unlock->ui_ClaimPanel->activeSelf());
    const int level = s.gm->m_currentLevel;
    s.unlock->ClaimReward();
    ASSERT_EQ(net->rewarded.size(), 1u);
    net->Grant();
    net->Grant();
    EXPECT_EQ(prefs.GetString("Shapes", ""), "002000");
    s.Seconds(2.f);
    EXPECT_EQ(s.gm->m_currentLevel, level + 1);
    EXPECT_EQ(prefs.GetInt("Shape", -1), 1);
}

TEST_F(Adverts, TheBonusProgressAdvertKeepsWhereTheBarStopped) {
    Boot();
    s.gm->ShowUnlockPanel();
    s.Seconds(2.5f);
    ASSERT_TRUE(s.unlock->startLine->node().activeSelf()) << "an advert is ready";
    s.Seconds(0.3f);
    s.unlock->WatchVideo();
    s.Seconds(0.1f);  // the bar's next refresh shows where it stopped
    const float stopped = s.unlock->renderValue;
    s.Seconds(0.5f);
    EXPECT_FLOAT_EQ(s.unlock->renderValue, stopped) << "the bar holds while the advert runs";
    net->Grant();
    EXPECT_FLOAT_EQ(prefs.GetFloat("Render", 0), stopped);
    const int level = s.gm->m_currentLevel;
    s.Seconds(1.1f);
    EXPECT_EQ(s.gm->m_currentLevel, level + 1);
}

TEST_F(Adverts, TheStoresAdvertUnlockPaysOncePerGrant) {
    Boot();
    s.gm->ShowStore();
    s.store->WatchVideo(3);
    ASSERT_EQ(net->rewarded.size(), 1u);
    net->Grant();
    net->Grant();
    EXPECT_EQ(prefs.GetString("Shapes", ""), "000300");
    EXPECT_EQ(prefs.GetInt("ShapePrice", 0), 2) << "one tier for one advert";
    EXPECT_TRUE(s.store->ui_useNowPanel->activeSelf());
    s.store->WatchVideo(5);  // the new item waits on the use-now panel
    EXPECT_EQ(net->rewarded.size(), 1u);
}

TEST_F(Adverts, TheDoubledPrizeAndThePrizeNowArePaidOncePerGrant) {
    Boot();
    s.world.Frame(1.f / 60.f);
    const int before = s.Coins();
    s.gm->ShowDailyRewardPanel();
    s.Seconds(1.5f);
    s.box->WatchDoubleClaim();
    net->Grant();
    net->Grant();
    s.Seconds(4.5f);
    EXPECT_EQ(s.Coins(), before + 200) << "twice entry 0";
    EXPECT_EQ(prefs.GetInt("RewardDay", 0), 1);
    s.gm->ShowDailyRewardPanel();
    s.box->WatchGetNow();
    net->Grant();
    net->Grant();
    s.Seconds(2.5f);
    EXPECT_TRUE(s.box->readyToClaim);
    s.box->ClaimPrize();
    EXPECT_EQ(prefs.GetInt("DebugTime", 0), 24) << "one day ahead for one advert";
}

TEST_F(Adverts, TheBonusOfferStartsABonusLevelOnlyWhileItIsUp) {
    Boot();
    s.gm->ui_BonusPlayUI->SetActive(true);
    s.bonusOffer->WatchAd();
    net->Grant();
    EXPECT_TRUE(s.gm->isBonusLevel);
    EXPECT_EQ(prefs.GetInt("BonuslvlPlayed", 0), 1);
    net->Grant();  // a second grant sets no second bonus level up
    EXPECT_EQ(prefs.GetInt("BonuslvlPlayed", 0), 1);

    s.gm->ui_BonusPlayUI->SetActive(true);
    s.bonusOffer->WatchAd();
    s.bonusOffer->SkipBonusLevel();
    net->Grant();  // the offer is gone
    EXPECT_FALSE(s.gm->isBonusLevel);
    EXPECT_EQ(prefs.GetInt("BonuslvlPlayed", 0), 1);
}
