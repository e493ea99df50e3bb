#pragma once
// Keeps a rewarded-advert offer pressable only while a rewarded advert is ready: it follows the
// ad manager's loaded and load-failed lists, and checks the ready flag whenever it is shown.
#include "base/signal.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class Button;
}

namespace sugarloop {

class AdsButton : public engine::Behaviour<AdsButton> {
  public:
    // Either may be absent.
    engine::Handle<engine::Button> ClickableButton;
    engine::Handle<engine::Button> AdIcon;

    AdsButton() = default;
    // A copy listens for itself once it is created.
    AdsButton(const AdsButton& o)
        : engine::Behaviour<AdsButton>(o), ClickableButton(o.ClickableButton), AdIcon(o.AdIcon) {}

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    void ActivateButton();
    void DeactivateButton();

  private:
    void SetInteractable(bool on);
    base::Subscription loaded_, failed_;
};

}  // namespace sugarloop
