#pragma once
// An ad network for tests: records what reached it and grants rewards when told to.
#include <functional>
#include <string>
#include <vector>

#include "game/services/advert_gate.hpp"

namespace sugarloop::testing {

class FakeNetwork : public engine::Behaviour<FakeNetwork, AdNetwork> {
  public:
    std::vector<std::string> calls;
    bool grant = true;
    void ShowInterstitial() override { calls.push_back("interstitial"); }
    bool ShowRewardedAd(std::function<void()> onReward) override {
        calls.push_back("rewarded");
        if (grant) onReward();
        return true;
    }
    void ShowBanner() override { calls.push_back("banner"); }
    void HideBanner() override { calls.push_back("hide banner"); }
    void ShowMrec() override { calls.push_back("mrec"); }
    void HideMrec() override { calls.push_back("hide mrec"); }
};

}  // namespace sugarloop::testing
