/*
 * Switches the offer's two buttons together, following the ad manager's lists from Awake on and
 * the ready flag at each enable.
 */
#include "game/services/ads_button.hpp"

#include "engine/ui/button.hpp"
#include "game/services/max_ads_manager.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

void AdsButton::Awake() {
    loaded_ = MaxAdsManager::OnAdsLoaded->Subscribe([this] { ActivateButton(); });
    failed_ = MaxAdsManager::OnAdsLoadedFailed->Subscribe([this] { DeactivateButton(); });
}

void AdsButton::OnEnable() {
    // The lists tell only of changes, so a result that came before Awake subscribed is picked up
    // from the flag.
    if (GameConstants::isRewardedAdReady)
        ActivateButton();
    else
        DeactivateButton();
}

void AdsButton::OnDestroy() {
    loaded_.Reset();
    failed_.Reset();
}

void AdsButton::ActivateButton() {
    SetInteractable(true);
}

void AdsButton::DeactivateButton() {
    SetInteractable(false);
}

void AdsButton::SetInteractable(bool on) {
    if (engine::Button* b = ClickableButton.get()) b->interactable = on;
    if (engine::Button* b = AdIcon.get()) b->interactable = on;
}

}  // namespace sugarloop
