// The fail panel's revive countdown and retry, the bonus offer, and the reward tickets every
// advert offer pays through.
#include <gtest/gtest.h>

#include "game/screens/screen_util.hpp"
#include "screens_fixture.hpp"

using namespace sugarloop;
using sugarloop::testing::ScreensScene;

namespace {

struct Offers : ::testing::Test {
    ScreensScene s;
    // Runs after the scene is built but before a test calls Boot, so the saved level is there when
    // the game starts.
    Offers() { s.world.prefs().SetInt("Level", 3); }
    // Looks at the node's own switch and ignores its parents, so a view can count as shown inside
    // a hidden panel. An empty reference counts as not shown.
    bool Shown(const engine::NodeRef& n) { return n && n->activeSelf(); }
    // Child 1 of the revive button node is the inner button, and that is the one the panel enables
    // or disables.
    engine::Button* SwitchedRevive() {
        return s.fail->reviveBtn->node().GetChild(1)->GetComponent<engine::Button>();
    }
};

// A component that counts what its rewards paid.
class Payee : public engine::Behaviour<Payee> {
  public:
    screens::RewardTicket ticket;
    int paid = 0;
    std::function<void()> Request() {
        // The reward receives its owner as an argument and captures nothing, so the callback can
        // check that the owner still exists before paying.
        return screens::OnReward(*this, &Payee::ticket, [](Payee& p) { ++p.paid; });
    }
};

}  // namespace

TEST(RewardTicket, EachRequestPaysOnceAndOnlyWhileItsOwnerLives) {
    engine::World world;
    world.MakeCurrent();
    auto* payee = world.CreateNode("Payee")->AddComponent<Payee>();
    auto first = payee->Request();
    first();
    first();  // a second grant of the same advert
    EXPECT_EQ(payee->paid, 1);
    auto stale = payee->Request();
    // Asking again makes the unpaid earlier request void. The stale callback leaves the count at 1
    // and only the current one raises it to 2.
    auto current = payee->Request();
    stale();  // the callback of a request the screen has moved on from
    EXPECT_EQ(payee->paid, 1);
    current();
    EXPECT_EQ(payee->paid, 2);
    auto cancelled = payee->Request();
    payee->ticket.Cancel();  // the screen closed
    cancelled();
    EXPECT_EQ(payee->paid, 2);
    auto late = payee->Request();
    world.Destroy(&payee->node());
    // A frame passes so that the removal is complete before the late callback runs.
    world.Frame(0.02f);
    late();  // the screen is gone: nothing is touched
}

// The countdown takes 100 steps of 0.05 s, each worth 0.01 of the fill. Halfway, at 2.5 s, the
// fill is near 0.5; at 4.8 s the offer must still stand; by 5.5 s it must be over. The tolerances
// allow for steps being rounded to whole frames.
TEST_F(Offers, WithAnAdvertReadyTheReviveOfferLastsAboutFiveSeconds) {
    s.Boot();
    GameConstants::isRewardedAdReady = true;
    s.gm->LevelFail();
    EXPECT_TRUE(Shown(s.fail->revivePanel));
    EXPECT_FALSE(Shown(s.fail->gameOverPanel));
    EXPECT_TRUE(SwitchedRevive()->interactable);
    EXPECT_TRUE(s.fail->reviveBtnAnimator->enabled());
    s.Seconds(2.5f);
    EXPECT_TRUE(Shown(s.fail->revivePanel));
    EXPECT_NEAR(s.fail->reviveFill->fillAmount(), 0.5f, 0.06f);
    s.Seconds(2.3f);
    EXPECT_TRUE(Shown(s.fail->revivePanel)) << "100 steps of 0.05 s at least";
    s.Seconds(0.7f);
    EXPECT_FALSE(Shown(s.fail->revivePanel));
    EXPECT_TRUE(Shown(s.fail->gameOverPanel));
    EXPECT_NEAR(s.fail->reviveFill->fillAmount(), 0.f, 0.011f);
}

TEST_F(Offers, WithoutAnAdvertTheGameOverViewComesAtOnce) {
    s.Boot();
    GameConstants::isRewardedAdReady = false;
    s.gm->LevelFail();
    EXPECT_FALSE(Shown(s.fail->revivePanel));
    EXPECT_TRUE(Shown(s.fail->gameOverPanel));
    EXPECT_FALSE(SwitchedRevive()->interactable);
    EXPECT_FALSE(s.fail->reviveBtnAnimator->enabled());
}

TEST_F(Offers, AReviveThatServesNothingBringsThePanelBackWithAWayOn) {
    s.Boot();
    GameConstants::isRewardedAdReady = true;
    s.gm->LevelFail();
    s.Seconds(1.f);
    GameConstants::isRewardedAdReady = false;  // gone by the time the player presses
    s.gm->Revive();
    // The flag must not stay set, or a later start could count as a revive that was never paid
    // for.
    EXPECT_FALSE(GameConstants::revive);
    EXPECT_TRUE(Shown(s.gm->ui_levelFail));
    EXPECT_TRUE(Shown(s.fail->gameOverPanel)) << "the retry is there";
    s.gm->Restart();
    s.world.Frame(0.02f);
    EXPECT_EQ(s.restartLoads, 1);
}

TEST_F(Offers, EveryShowingOfTheFailPanelStartsTheCountdownAgain) {
    s.Boot();
    GameConstants::isRewardedAdReady = true;
    s.gm->LevelFail();
    // Two stretches of four seconds add up to more than the five the offer lasts, so the panel can
    // only still be up at the end if the second showing began from a full bar and the first
    // countdown stopped.
    s.Seconds(4.f);
    s.gm->ui_levelFail->SetActive(false);
    s.gm->LevelFail();
    EXPECT_FLOAT_EQ(s.fail->reviveFill->fillAmount(), 1.f);
    s.Seconds(4.f);
    EXPECT_TRUE(Shown(s.fail->revivePanel));
}

TEST_F(Offers, TheBonusOfferSetsABonusLevelUpInPlaceOrTheRegularOne) {
    s.Boot();
    s.gm->ui_BonusPlayUI->SetActive(true);
    s.bonusOffer->WatchAd();  // nothing is served: the offer stays
    EXPECT_TRUE(Shown(s.gm->ui_BonusPlayUI));
    EXPECT_FALSE(s.gm->isBonusLevel);
    s.bonusOffer->StartBonusLevel();  // the advert's reward
    EXPECT_TRUE(s.gm->isBonusLevel);
    EXPECT_FALSE(GameConstants::bonusLevel);
    EXPECT_EQ(s.world.prefs().GetInt("BonuslvlPlayed", 0), 1);
    EXPECT_FALSE(Shown(s.gm->ui_BonusPlayUI));
    // No scene load is counted: the bonus level replaces the active one in place, under a parent
    // other than the regular level list.
    EXPECT_EQ(s.restartLoads, 0);
    EXPECT_NE(s.ActiveLevel()->parent(), s.levels);

    s.gm->ui_BonusPlayUI->SetActive(true);
    s.bonusOffer->SkipBonusLevel();
    EXPECT_FALSE(s.gm->isBonusLevel);
    EXPECT_EQ(s.ActiveLevel(), s.levels->GetChild(s.gm->m_levelActive));
    EXPECT_FALSE(Shown(s.gm->ui_BonusPlayUI));
    // Still 1, because skipping the offer does not count as a bonus level played.
    EXPECT_EQ(s.world.prefs().GetInt("BonuslvlPlayed", 0), 1);
}
