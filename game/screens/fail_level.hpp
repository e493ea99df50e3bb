#pragma once
// The fail panel: while a rewarded advert is ready it offers a revive for about five seconds as
// a bar drains, then (or at once without an advert) shows the game-over view with the retry and
// tries an interstitial.
#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Animator;
class Button;
class Image;
}  // namespace engine

namespace sugarloop {

class FailLevel : public engine::Behaviour<FailLevel> {
  public:
    engine::NodeRef revivePanel;
    engine::NodeRef gameOverPanel;
    engine::Handle<engine::Image> reviveFill;
    engine::Handle<engine::Button> reviveBtn;  // its child 1 carries the button that is switched
    engine::Handle<engine::Animator> reviveBtnAnimator;

    void OnEnable() override;
    void DeclareOperations(engine::Operations& ops) override;

    engine::Routine ShowRetryButton();

  private:
    void ShowGameOver();
};

}  // namespace sugarloop
