/*
 * The box itself decides whether it opens or resets; an unset handle does nothing.
 */
#include "game/screens/daily_reward_panel.hpp"

#include "game/screens/prize_box_panel.hpp"

namespace sugarloop {

void DailyRewardPanel::OnEnable() {
    if (PrizeBoxPanel* box = RewardInterface.get()) box->StartOpeningReward();
}

}  // namespace sugarloop
