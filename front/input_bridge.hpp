#pragma once
// Turns SDL events into the engine's input: the mouse (touches arrive as mouse events) feeds the
// pointer and presses on-screen buttons and drags sliders; keys feed the keyboard, Escape being
// the back key and F11 the game's fullscreen switch; a gamepad's left stick feeds the steering
// axis, its d-pad the arrow keys and its Back or B button the back key; focus changes send the
// pause notifications. F12 is the window's own (a screenshot).
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"

namespace engine {
class World;
}  // namespace engine

namespace front {

class Window;

// The engine key of an SDL key, or false when the engine has none.
bool MapKey(SDL_Keycode key, engine::Key& out);

class InputBridge {
  public:
    InputBridge(engine::World& world, Window* window);
    ~InputBridge();
    InputBridge(const InputBridge&) = delete;
    InputBridge& operator=(const InputBridge&) = delete;

    void Handle(const SDL_Event& event);

    // A pointer press at a screen point, as the mouse gives it (also used by the autoplay).
    void PointerDown(engine::Vector2 screen);
    void PointerMove(engine::Vector2 screen);
    void PointerUp(engine::Vector2 screen);

    bool quitRequested() const { return quit_; }
    // True once after F12.
    bool TakeScreenshotRequest() {
        bool r = screenshot_;
        screenshot_ = false;
        return r;
    }
    const engine::Button* pressedButton() const { return pressed_.get(); }
    int clicks() const { return clicks_; }

  private:
    engine::Vector2 ToScreen(int x, int y) const;
    void DragSlider(engine::Vector2 screen);
    void Gamepad(const SDL_Event& event);

    // A stick nearer the centre than this (of its full travel) is at rest.
    static constexpr float kStickDeadZone = 0.2f;

    engine::World& world_;
    Window* window_;
    engine::Handle<engine::Button> pressed_;
    engine::Handle<engine::Slider> slider_;
    bool quit_ = false, screenshot_ = false;
    int clicks_ = 0;
    bool gamepads_ = false;  // the game controller subsystem started
    std::vector<SDL_GameController*> open_;
};

}  // namespace front
