#pragma once
// A light. The window uses the first active directional light; its direction is the node's forward.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class LightType { Directional, Point };

class Light : public Behaviour<Light> {
  public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.f;
};

}  // namespace engine
