#pragma once
// Moves its node sideways along world x while the pointer drags: each frame tick by the frame's
// horizontal drag as a fraction of the screen width times the sensitivity. Disabled, it leaves
// the node alone.
#include "engine/core/component.hpp"

namespace engine {

class DragTranslator : public Behaviour<DragTranslator> {
  public:
    float sensitivity = 10;  // world units per full screen width of drag

    void Update() override;
};

}  // namespace engine
