/*
 * Folds pointer, key and axis events into state that a frame can poll. Held buttons and keys, the
 * pointer's position and the axis last until another event changes them, while edge flags and
 * motion sums build up until EndFrame, hooked to the loop's FrameEnd, clears them. The feeding
 * calls also tell the world's observer when there is one.
 */
#include "engine/input/input.hpp"

#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"

namespace engine {

Input::Input(World& world) : world_(&world) {
    world.loop().Add(LoopHook::FrameEnd, this,
                     [](void* self, float) { static_cast<Input*>(self)->EndFrame(); });
}

Input& World::input() {
    return Subsystem<Input>();
}

void Input::Report(const char* action, Vector2 p) const {
    if (Observer* o = world_->observer())
        o->Report("input.pointer", nullptr,
                  {{"action", std::string(action)}, {"x", double{p.x}}, {"y", double{p.y}}});
}

void Input::SetScreenSize(Vector2 pixels) {
    if (pixels.x == screen_.x && pixels.y == screen_.y) return;
    screen_ = pixels;
    if (Observer* o = world_->observer())
        o->Report("input.screen", nullptr, {{"w", double{pixels.x}}, {"h", double{pixels.y}}});
}

void Input::PointerDown(Vector2 p) {
    Report("down", p);
    if (held_) {
        MoveTo(p);
        return;
    }
    // The pointer jumps to where it went down: that is not motion.
    pointer_ = p;
    held_ = true;
    down_ = true;
}

void Input::PointerMove(Vector2 p) {
    Report("move", p);
    MoveTo(p);
}

// Motion is summed, so moves of 10 and then 15 pixels between two frames read as 25.
void Input::MoveTo(Vector2 p) {
    Vector2 d = p - pointer_;
    delta_ = delta_ + d;
    if (held_) drag_ = drag_ + d;
    pointer_ = p;
}

void Input::PointerUp(Vector2 p) {
    Report("up", p);
    // Moves before held_ is cleared, so the last stretch up to the release still counts as drag.
    MoveTo(p);
    if (!held_) return;
    held_ = false;
    up_ = true;
}

void Input::KeyDown(Key k) {
    if (Observer* o = world_->observer())
        o->Report("input.key", nullptr, {{"key", int64_t{static_cast<int>(k)}}, {"down", true}});
    KeyState& s = keys_[Index(k)];
    // A repeated KeyDown while held raises no new flag. A press and release within one frame
    // leaves down and up both set and held false.
    if (!s.held) s.down = true;
    s.held = true;
}

void Input::KeyUp(Key k) {
    if (Observer* o = world_->observer())
        o->Report("input.key", nullptr, {{"key", int64_t{static_cast<int>(k)}}, {"down", false}});
    KeyState& s = keys_[Index(k)];
    if (s.held) s.up = true;
    s.held = false;
}

void Input::SetAxis(float value) {
    // NaN is no position of a stick.
    value = value == value ? Mathf::Clamp(value, -1.f, 1.f) : 0.f;
    // Compared after clamping, so 1.5 following 1 is no change and goes unreported.
    if (value == axis_) return;
    axis_ = value;
    if (Observer* o = world_->observer()) o->Report("input.axis", nullptr, {{"x", double{value}}});
}

// Opposite keys cancel. The right arrow with the axis at 0.5 sums to 1.5 and is clamped to 1.
float Input::steerAxis() const {
    float keys = 0;
    if (GetKey(Key::LeftArrow) || GetKey(Key::A)) keys -= 1;
    if (GetKey(Key::RightArrow) || GetKey(Key::D)) keys += 1;
    return Mathf::Clamp(keys + axis_, -1.f, 1.f);
}

void Input::EndFrame() {
    down_ = up_ = false;
    delta_ = drag_ = {};
    for (KeyState& s : keys_) s.down = s.up = false;
}

}  // namespace engine
