#pragma once
// Moves its node sideways along world x while the pointer drags: each frame tick by the frame's
// horizontal drag as a fraction of the screen width times the sensitivity; and while the input's
// steering axis (keys, a gamepad) is off centre, by the axis times axisSpeed per second.
// Disabled, it leaves the node alone. A drag whose press landed on a screen widget that takes
// presses (a panel's backdrop, a button) moves nothing, unless that widget lies inside
// `dragSurface` (the start screen's hint, which the finger drags across to start a run).
#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace engine {

class DragTranslator : public Behaviour<DragTranslator> {
  public:
    float sensitivity = 10;  // world units per full screen width of drag
    float axisSpeed = 12;    // world units per second with the axis held full over
    NodeRef dragSurface;

    void Update() override;

  private:
    bool blocked_ = false;  // the press of the drag under way landed on a widget
};

}  // namespace engine
