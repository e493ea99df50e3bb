#pragma once
// The SDL2 window with its OpenGL 3.3 core context. The view keeps a portrait aspect inside
// the window, with bars where the window's shape differs.
#include <string>

#include "engine/core/math.hpp"
#include "front/view_rect.hpp"

struct SDL_Window;

namespace front {

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "Sugarloop";
    bool vsync = true;
    bool resizable = true;
    float aspect = 540.f / 960.f;  // of the view inside the window
};

class Window {
  public:
    // Throws std::runtime_error when SDL, the window or the GL context cannot be created.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    // Fills the screen (the desktop's resolution) or goes back to a window.
    void SetFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    bool vsync() const { return vsync_; }

    int drawableWidth() const;
    int drawableHeight() const;
    // Drawable pixels per window unit.
    float pixelScale() const;
    ViewRect view() const;

    engine::Vector2 WindowToScreen(float wx, float wy) const;
    engine::Vector2 ScreenToWindow(engine::Vector2 screen) const;

    void Swap();

  private:
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
};

}  // namespace front
