#pragma once
// Spins a decor sprite about its own z axis at a constant rate.
#include "engine/core/component.hpp"

namespace sugarloop {

class RotateSprite : public engine::Behaviour<RotateSprite> {
  public:
    float speed = 50.f;

    void Update() override;
};

}  // namespace sugarloop
