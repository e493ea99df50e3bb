#pragma once
// input/: the pointer and keys as the front-ends and tests feed them, and the drag translator
// that turns sideways drags into steering. Input is filled between frames, so a frame reads one
// consistent state.
//
// Input as the front-ends and tests drive it: one pointer (the mouse or the first finger) and
// keys. Events arrive between frames; "went down" and "went up" flags and the frame's motion
// hold for the next frame and are cleared at its end.
//
// Screen points are pixels with the origin at the bottom-left corner and y up.
#include <array>
#include <cstddef>

#include "engine/core/math.hpp"

namespace engine {

class World;

// Escape is the key the platform reports for the device's back button.
enum class Key {
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F11,
    Count
};

class Input {
  public:
    explicit Input(World& world);

    Vector2 screenSize() const { return screen_; }
    void SetScreenSize(Vector2 pixels);

    // Feeding the pointer. A down while held and an up or move while not held only move it.
    void PointerDown(Vector2 p);
    void PointerMove(Vector2 p);
    void PointerUp(Vector2 p);
    void PointerUp() { PointerUp(pointer_); }

    // Button 0 is the pointer; other buttons are never pressed.
    bool GetMouseButtonDown(int button = 0) const { return button == 0 && down_; }
    bool GetMouseButtonUp(int button = 0) const { return button == 0 && up_; }
    bool GetMouseButtonHeld(int button = 0) const { return button == 0 && held_; }
    Vector2 pointerPosition() const { return pointer_; }
    // All pointer motion in this frame, and the part of it made while held (a drag).
    Vector2 pointerDelta() const { return delta_; }
    Vector2 dragDelta() const { return drag_; }

    // Feeding keys.
    void KeyDown(Key k);
    void KeyUp(Key k);
    void PressKey(Key k) {
        KeyDown(k);
        KeyUp(k);
    }
    void PressBack() { PressKey(Key::Escape); }

    // Steering from keys and a gamepad, -1 (left) … +1 (right): the left arrow or A held steers
    // left, the right arrow or D right, and an analog axis (a stick, a script) adds to them.
    void SetAxis(float value);
    float analogAxis() const { return axis_; }
    float steerAxis() const;

    bool GetKeyDown(Key k) const { return keys_[Index(k)].down; }
    bool GetKeyUp(Key k) const { return keys_[Index(k)].up; }
    bool GetKey(Key k) const { return keys_[Index(k)].held; }

    // Nothing to prepare at present; front-ends may call it before feeding a frame's events.
    void BeginFrame() {}
    // Called by the loop at the end of each frame (its FrameEnd hook).
    void EndFrame();

  private:
    void MoveTo(Vector2 p);
    void Report(const char* action, Vector2 p) const;
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    static size_t Index(Key k) { return static_cast<size_t>(k); }

    World* world_;
    Vector2 screen_{1080, 1920};
    Vector2 pointer_{}, delta_{}, drag_{};
    bool held_ = false, down_ = false, up_ = false;
    float axis_ = 0;
    std::array<KeyState, static_cast<size_t>(Key::Count)> keys_{};
};

}  // namespace engine
