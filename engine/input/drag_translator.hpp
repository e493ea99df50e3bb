#pragma once
// Moves its node sideways along world x while the pointer drags: each frame tick by the frame's
// horizontal drag as a fraction of the screen width times the sensitivity; and while the input's
// steering axis (keys, a gamepad) is off centre, by the axis times axisSpeed per second.
// Disabled, it leaves the node alone.
#include "engine/core/component.hpp"

namespace engine {

class DragTranslator : public Behaviour<DragTranslator> {
  public:
    float sensitivity = 10;  // world units per full screen width of drag
    float axisSpeed = 12;    // world units per second with the axis held full over

    void Update() override;
};

}  // namespace engine
