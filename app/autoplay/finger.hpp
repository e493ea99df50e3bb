#pragma once
// A finger on the touch screen: presses, drags by world distances and lifts, keeping the pointer
// on the screen (it lifts and presses again at the centre when a drag would leave it).
#include "engine/core/math.hpp"

namespace engine {
class World;
}

namespace sim {

class Finger {
  public:
    // A press at a point given as fractions of the screen (0,0 bottom left).
    void Press(engine::World& w, engine::Vector2 at);
    void Lift(engine::World& w);
    bool down() const { return down_; }
    // Drags sideways so that a drag translator of the given sensitivity (world units per screen
    // width) moves its node by dx. Returns false when the finger had to lift instead.
    bool DragX(engine::World& w, float dx, float sensitivity);

  private:
    bool down_ = false;
    bool regrip_ = false;  // lifted at an edge: press again at the centre on the next frame
};

}  // namespace sim
