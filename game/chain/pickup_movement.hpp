#pragma once
// Swings a collectable across the track until it is collected.
#include "engine/core/component.hpp"

namespace sugarloop {

class PickupMovement : public engine::Behaviour<PickupMovement> {
  public:
    float t = 10.f;
    float l = 10.f;
    float posX = -5.f;
    bool m_stop = false;
    bool m_rotation = false;
    float m_pingpong = 0.f;
    bool done = false;

    void Update() override;
    void OnAttachedToSnake();
};

}  // namespace sugarloop
