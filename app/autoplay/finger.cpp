/*
 * Turns sideways world distances into pointer moves. A drag that would leave the screen spreads
 * over two calls: the first lifts the finger, the next presses again near the centre, and neither
 * moves the head.
 */
#include "app/autoplay/finger.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace sim {

void Finger::Press(engine::World& w, engine::Vector2 at) {
    engine::Input& in = w.input();
    engine::Vector2 s = in.screenSize();
    in.PointerDown({s.x * at.x, s.y * at.y});
    down_ = true;
    regrip_ = false;
}

void Finger::Lift(engine::World& w) {
    if (down_) w.input().PointerUp();
    down_ = false;
}

bool Finger::DragX(engine::World& w, float dx, float sensitivity) {
    engine::Input& in = w.input();
    if (regrip_ || !down_) {
        Press(w, {0.5f, 0.4f});
        return false;
    }
    if (dx == 0 || sensitivity <= 0) return true;
    const engine::Vector2 s = in.screenSize();
    const engine::Vector2 p = in.pointerPosition();
    // At sensitivity 10 on a screen 1000 wide, 0.4 units become 40 pixels.
    const float px = dx / sensitivity * s.x;
    if (p.x + px < 1 || p.x + px > s.x - 1) {
        in.PointerUp();
        down_ = false;
        regrip_ = true;
        return false;
    }
    in.PointerMove({p.x + px, p.y});
    return true;
}

}  // namespace sim
