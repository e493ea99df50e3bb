/*
 * Drives AdvertGate against a fake network that records each call as a string, and checks which
 * requests the GameConstants flags let through. The flags and AdvertGate::network are
 * process-wide, so the table test sets all four flags and the pointer before each round. Results
 * are read in two places: the recorded call list and a reward counter raised by the callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.hpp"
#include "game/fake_ad_network.hpp"
#include "game/services/advert_gate.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;

using sugarloop::testing::FakeNetwork;

namespace {

// Filled by position in the table, so field order matters: {true, false, false, false} is an
// initialised SDK with nothing loaded.
struct Flags {
    bool initialised, removed, interstitialReady, rewardedReady;
};

std::vector<std::string> Requests(const Flags& f, FakeNetwork* net, int& rewards) {
    GameConstants::isMaxInitialized = f.initialised;
    GameConstants::AdsRemoved = f.removed;
    GameConstants::isInterstitialAdReady = f.interstitialReady;
    GameConstants::isRewardedAdReady = f.rewardedReady;
    net->calls.clear();
    AdvertGate::ShowInterstitialAd();
    const bool shown = AdvertGate::ShowRewardedAds([&] { ++rewards; });
    // The result must agree with the network: true just when the latest call is "rewarded". The
    // empty check keeps back() off an empty vector, as when the SDK is not initialised.
    EXPECT_EQ(shown, !net->calls.empty() && net->calls.back() == "rewarded");
    AdvertGate::ShowBannerAd();
    AdvertGate::ShowMRECAd();
    AdvertGate::HideMRECAd();
    return net->calls;
}

}  // namespace

TEST(AdvertGate, PassesOnlyWhatTheRulesAllow) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        Flags flags;
        V expected;
    } cases[] = {
        {"SDK not initialised: nothing", {false, false, true, true}, {}},
        {"all ready",
         {true, false, true, true},
         {"interstitial", "rewarded", "banner", "mrec", "hide mrec"}},
        {"adverts removed: rewarded only, banner withdrawn",
         {true, true, true, true},
         {"rewarded", "hide banner", "hide mrec"}},
        {"nothing loaded", {true, false, false, false}, {"banner", "mrec", "hide mrec"}},
    };
    for (const Case& c : cases) {
        engine::World world;
        auto* net = world.CreateNode("AdsManager")->AddComponent<FakeNetwork>();
        AdvertGate::network = net;
        int rewards = 0;
        EXPECT_EQ(Requests(c.flags, net, rewards), c.expected) << c.what;
        // Removed adverts do not count here: the third case still earns 1, while the first, loaded
        // but uninitialised, earns 0.
        EXPECT_EQ(rewards, c.flags.initialised && c.flags.rewardedReady ? 1 : 0) << c.what;
    }
}

TEST(AdvertGate, WithoutANetworkEveryRequestIsRefusedAndTheRewardDropped) {
    engine::World world;
    GameConstants::isMaxInitialized = GameConstants::isRewardedAdReady = true;
    GameConstants::isInterstitialAdReady = true;
    int rewards = 0;
    EXPECT_FALSE(AdvertGate::ShowRewardedAds([&] { ++rewards; }));
    AdvertGate::ShowInterstitialAd();
    AdvertGate::ShowBannerAd();
    AdvertGate::ShowMRECAd();
    AdvertGate::HideMRECAd();
    EXPECT_EQ(rewards, 0);
}

TEST(AdvertGate, AnAdvertClosedEarlyGrantsNothing) {
    engine::World world;
    auto* net = world.CreateNode("AdsManager")->AddComponent<FakeNetwork>();
    net->grant = false;
    AdvertGate::network = net;
    GameConstants::isMaxInitialized = GameConstants::isRewardedAdReady = true;
    int rewards = 0;
    // True reports that the advert was shown, not that it paid out: with grant off the callback
    // never runs.
    EXPECT_TRUE(AdvertGate::ShowRewardedAds([&] { ++rewards; }));
    EXPECT_EQ(rewards, 0);
}
