#include "game/screens/bonus_level.hpp"

#include "game/flow/game_manager.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

void BonusLevel::DeclareOperations(engine::Operations& ops) {
    ops.Call("WatchAd", [this] { WatchAd(); });
    ops.Call("SkipBonusLevel", [this] { SkipBonusLevel(); });
}

// Once the offer is gone (skipped, or the level set up again) a late reward sets nothing up.
void BonusLevel::OnDisable() {
    advert_.Cancel();
}

void BonusLevel::WatchAd() {
    if (GameManager* gm = GameManager::inst.get())
        gm->ShowRewardedAds(screens::OnReward(*this, &BonusLevel::advert_,
                                              [](BonusLevel& b) { b.StartBonusLevel(); }));
}

void BonusLevel::StartBonusLevel() {
    GameConstants::bonusLevel = true;
    if (GameManager* gm = GameManager::inst.get()) gm->LoadScene();
}

void BonusLevel::SkipBonusLevel() {
    GameConstants::bonusLevel = false;
    if (GameManager* gm = GameManager::inst.get()) gm->LoadScene();
}

}  // namespace sugarloop
