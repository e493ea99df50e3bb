#pragma once
// Points the window's view at the finish while it runs: in the cake ending at the top of the
// cake and the multiplier column beside it, in the face ending at the character's face and its
// column. It writes only the camera's showcase render data, so the game's camera, its targets
// and everything observable stay as they are.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace sugarloop::content {

class FinishShowcase : public engine::Behaviour<FinishShowcase> {
  public:
    void LateUpdate() override;

  private:
    engine::Vector3 focus_;
    float span_ = 0;
};

}  // namespace sugarloop::content
