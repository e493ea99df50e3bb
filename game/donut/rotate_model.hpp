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

  private:
    // The turn of the last frame: frames of one length turn by the same quaternion, worked out
    // once (the same step to the bit gives the same quaternion).
    engine::Vector3 lastStep_{};
    engine::Quaternion lastTurn_{};
    bool turnKnown_ = false;
};

}  // namespace sugarloop
