#include "engine/input/input.hpp"

#include "engine/core/world.hpp"

namespace engine {

Input::Input(World& world) {
    world.loop().Add(LoopHook::FrameEnd, this,
                     [](void* self, float) { static_cast<Input*>(self)->EndFrame(); });
}

Input& World::input() {
    return Subsystem<Input>();
}

void Input::PointerDown(Vector2 p) {
    if (held_) {
        PointerMove(p);
        return;
    }
    // The pointer jumps to where it went down: that is not motion.
    pointer_ = p;
    held_ = true;
    down_ = true;
}

void Input::PointerMove(Vector2 p) {
    Vector2 d = p - pointer_;
    delta_ = delta_ + d;
    if (held_) drag_ = drag_ + d;
    pointer_ = p;
}

void Input::PointerUp(Vector2 p) {
    PointerMove(p);
    if (!held_) return;
    held_ = false;
    up_ = true;
}

void Input::KeyDown(Key k) {
    KeyState& s = keys_[Index(k)];
    if (!s.held) s.down = true;
    s.held = true;
}

void Input::KeyUp(Key k) {
    KeyState& s = keys_[Index(k)];
    if (s.held) s.up = true;
    s.held = false;
}

void Input::EndFrame() {
    down_ = up_ = false;
    delta_ = drag_ = {};
    for (KeyState& s : keys_) s.down = s.up = false;
}

}  // namespace engine
