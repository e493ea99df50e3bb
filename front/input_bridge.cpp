/*
 * Routes SDL events from Handle to the world's input, the UI widgets and the app's pause switch.
 * Pointer events are first turned into screen points, then PointerDown chooses either a slider or
 * a button, which PointerMove and PointerUp go on using until release. Gamepad keeps the list of
 * open controllers and turns their sticks and buttons into the same axis and key calls. Quit and
 * screenshot requests are only recorded here as flags for the owner to read.
 */
#include "front/input_bridge.hpp"

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/app/application.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_query.hpp"
#include "front/window.hpp"

namespace front {

using engine::Key;
using engine::Vector2;

// Letters and digits are mapped by offset, so Key must keep A to Z and Alpha0 to Alpha9
// consecutive and in order: SDLK_c is 2 past SDLK_a and gives Key::A + 2. On false, out is left
// untouched, so a caller may read it only after true.
bool MapKey(SDL_Keycode k, Key& out) {
    if (k >= SDLK_a && k <= SDLK_z) {
        out = static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
        return true;
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        out = static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
        return true;
    }
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            out = Key::Escape;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::Return;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_BACKSPACE:
            out = Key::Backspace;
            return true;
        case SDLK_TAB:
            out = Key::Tab;
            return true;
        case SDLK_LEFT:
            out = Key::LeftArrow;
            return true;
        case SDLK_RIGHT:
            out = Key::RightArrow;
            return true;
        case SDLK_UP:
            out = Key::UpArrow;
            return true;
        case SDLK_DOWN:
            out = Key::DownArrow;
            return true;
        case SDLK_F11:
            out = Key::F11;
            return true;
        default:
            return false;
    }
}

InputBridge::InputBridge(engine::World& world, Window* window) : world_(world), window_(window) {
    // No gamepad support is no reason to stop: the keyboard and the mouse still steer.
    gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!gamepads_) engine::Log::Info("No gamepads: {}", SDL_GetError());
}

// Controllers are closed while their subsystem is still running. The subsystem is quit only if the
// constructor started it, which keeps SDL's start and quit counts balanced.
InputBridge::~InputBridge() {
    for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
    if (gamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputBridge::Gamepad(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device, which is a device index, the form SDL_GameControllerOpen takes.
            // A controller that fails to open is not listed.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                open_.push_back(c);
                engine::Log::Info("Gamepad: {}", SDL_GameControllerName(c));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // For a removed device, which is an instance id rather than an index, so it is
            // compared with the id of each open controller. The erase invalidates the iterator, so
            // the loop must stop right after it.
            for (auto it = open_.begin(); it != open_.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    open_.erase(it);
                    // A stick that was tilted when unplugged sends no centring event, so the axis
                    // is zeroed here or the steering would stay on.
                    world_.input().SetAxis(0);
                    break;
                }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                // The raw value is scaled to about -1 to 1: 16384 gives 0.5 and passes through,
                // while 3276 gives 0.1 and counts as 0. Values past the dead zone are not
                // rescaled, so the axis steps from 0 straight to about 0.2.
                float v = static_cast<float>(e.caxis.value) / 32767.f;
                world_.input().SetAxis(std::fabs(v) < kStickDeadZone ? 0.f : v);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            Key k;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    k = Key::LeftArrow;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    k = Key::RightArrow;
                    break;
                case SDL_CONTROLLER_BUTTON_BACK:
                case SDL_CONTROLLER_BUTTON_B:
                    k = Key::Escape;
                    break;
                default:
                    // Leaves before k is used, since other buttons never set it.
                    return;
            }
            if (down)
                world_.input().KeyDown(k);
            else
                world_.input().KeyUp(k);
            break;
        }
        default:
            break;
    }
}

// Without a window the coordinates pass through unchanged.
Vector2 InputBridge::ToScreen(int x, int y) const {
    if (!window_) return {static_cast<float>(x), static_cast<float>(y)};
    return window_->WindowToScreen(static_cast<float>(x), static_cast<float>(y));
}

void InputBridge::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_KEYDOWN: {
            // F12 is caught before MapKey and so never reaches the engine. The flag stays set
            // until TakeScreenshotRequest clears it.
            if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
                screenshot_ = true;
                break;
            }
            Key k;
            // Auto-repeats are dropped, so holding a key gives a single KeyDown until its release.
            if (!e.key.repeat && MapKey(e.key.keysym.sym, k)) world_.input().KeyDown(k);
            break;
        }
        case SDL_KEYUP: {
            Key k;
            if (MapKey(e.key.keysym.sym, k)) world_.input().KeyUp(k);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) PointerDown(ToScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            PointerMove(ToScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) PointerUp(ToScreen(e.button.x, e.button.y));
            break;
        case SDL_WINDOWEVENT:
            // Events of another (or an earlier) window are not ours.
            if (window_ && e.window.windowID != SDL_GetWindowID(window_->sdl())) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    world_.app().SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    world_.app().SetPaused(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Gamepad(e);
            break;
        // These come from the system for the whole app, not as window events, so no window id is
        // checked.
        case SDL_APP_WILLENTERBACKGROUND:
            world_.app().SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            world_.app().SetPaused(false);
            break;
        default:
            break;
    }
}

void InputBridge::PointerDown(Vector2 p) {
    world_.input().PointerDown(p);
    // A slider under the pointer takes the drag; otherwise the button under it is held.
    slider_ = nullptr;
    auto canvases = engine::ui::ScreenCanvasesInDrawOrder(world_);
    // Both lists are in draw order, so walking them backwards finds the topmost slider first.
    // Disabled or non-interactable sliders are passed over, letting one beneath take the press.
    for (auto c = canvases.rbegin(); c != canvases.rend() && !slider_; ++c) {
        auto nodes = engine::ui::NodesInDrawOrder(**c);
        for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
            auto* s = (*n)->GetComponent<engine::Slider>();
            auto* r = (*n)->GetComponent<engine::RectPosition>();
            if (s && r && s->isActiveAndEnabled() && s->interactable && r->ContainsScreenPoint(p)) {
                slider_ = s;
                break;
            }
        }
    }
    if (slider_) {
        // Applied on the press itself, so a tap on the track moves the slider without any motion.
        DragSlider(p);
        return;
    }
    pressed_ = engine::ui::ButtonAt(world_, p);
}

void InputBridge::PointerMove(Vector2 p) {
    world_.input().PointerMove(p);
    if (slider_) DragSlider(p);
}

void InputBridge::PointerUp(Vector2 p) {
    world_.input().PointerUp(p);
    if (slider_) {
        DragSlider(p);
        slider_ = nullptr;
        return;
    }
    // A click is a press and a release on the same button.
    engine::Button* b = pressed_.get();
    // Cleared before Click, so code run by the click already finds no button held.
    pressed_ = nullptr;
    // The button is looked up again at the release point, so sliding off before letting go cancels
    // the click. The count rises only when Click returns true.
    if (b && engine::ui::ButtonAt(world_, p) == b && b->Click()) ++clicks_;
}

// Sets the value from the horizontal position alone, so a drag may stray above or below the
// slider. With the left edge at 100 and a width of 200, x = 150 gives 0.25 and x = 350 is clamped
// to 1. An empty rectangle is skipped to avoid dividing by zero.
void InputBridge::DragSlider(Vector2 p) {
    engine::Slider* s = slider_.get();
    if (!s) return;
    auto* r = s->node().GetComponent<engine::RectPosition>();
    if (!r) return;
    engine::UiRect rect = r->ScreenRect();
    if (rect.width() <= 0) return;
    s->SetNormalizedValue(engine::Mathf::Clamp01((p.x - rect.min.x) / rect.width()));
}

}  // namespace front
