#pragma once
// The daily-reward panel: showing it asks the prize box to open.
#include "engine/core/component.hpp"

namespace sugarloop {

class PrizeBoxPanel;

class DailyRewardPanel : public engine::Behaviour<DailyRewardPanel> {
  public:
    engine::Handle<PrizeBoxPanel> RewardInterface;

    void OnEnable() override;
};

}  // namespace sugarloop
