#pragma once
// The bonus offer of the start screen: a rewarded advert sets a bonus level up instead of the
// regular one; skipping sets the regular level up again. Both stay in the scene.
#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "game/screens/screen_util.hpp"

namespace sugarloop {

class BonusLevel : public engine::Behaviour<BonusLevel> {
  public:
    engine::NodeRef bonusButton;

    void OnDisable() override;
    void DeclareOperations(engine::Operations& ops) override;

    void WatchAd();
    void StartBonusLevel();
    void SkipBonusLevel();

  private:
    screens::RewardTicket advert_;
};

}  // namespace sugarloop
