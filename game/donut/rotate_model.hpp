#pragma once
// Spins a decor node about its own axes at a constant rate.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace sugarloop {

class RotateModel : public engine::Behaviour<RotateModel> {
  public:
    float speed = 50.f;
    engine::Vector3 rotaionAngles{0.f, 0.f, 1.f};

    void Update() override;
};

}  // namespace sugarloop
