/*
 * Opens an SDL window with an OpenGL context and converts between window points and pixels of the
 * view inside it. The constructor either finishes with the context current and the GL functions
 * loaded, or undoes its steps and throws. Sizes, scale and view rectangle are asked of SDL anew on
 * each call, so a resize or a fullscreen switch needs no bookkeeping here. Both conversions rest
 * on that same view rectangle, which keeps them inverse to each other.
 */
#include "front/window.hpp"

#include <SDL2/SDL.h>

#include <stdexcept>
#include <string>

#include "engine/core/log.hpp"
#include "front/gl.hpp"

namespace front {

namespace {
// The shaders are GLSL ES 3.00: an OpenGL ES 3.0 context in the browser (WebGL 2), OpenGL 3.3
// core on the desktop.
#ifdef __EMSCRIPTEN__
constexpr int kContextMinor = 0, kContextProfile = SDL_GL_CONTEXT_PROFILE_ES;
constexpr const char* kContextName = "WebGL 2";
#else
constexpr int kContextMinor = 3, kContextProfile = SDL_GL_CONTEXT_PROFILE_CORE;
constexpr const char* kContextName = "OpenGL 3.3 core";
#endif
}  // namespace

Window::Window(const WindowOptions& options) : options_(options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
    // Attributes go before the window and context are created, because SDL reads them at that
    // point; set later, they would not affect this context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kContextMinor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kContextProfile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window_) {
        // The message is copied first, since the cleanup calls may replace SDL's error text.
        std::string err = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("SDL window: " + err);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error(std::string(kContextName) + " context: " + err);
    }
    SDL_GL_MakeCurrent(window_, context_);
    const char* missing = nullptr;
    // Loading comes after the context is made current, as function lookup may depend on it.
    if (!gl::Load(&missing)) {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error(std::string("OpenGL function missing: ") +
                                 (missing ? missing : "?"));
    }
    if (options.vsync) {
        // Adaptive first, plain vsync otherwise.
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    engine::Log::Info("Window {}x{}, OpenGL {} on {}, vsync {}", options.width, options.height,
                      reinterpret_cast<const char*>(gl::GetString(GL_VERSION)),
                      reinterpret_cast<const char*>(gl::GetString(GL_RENDERER)),
                      vsync_ ? "on" : "off");
}

// SDL's video stays initialised: shutting it down unloads the GL driver, whose leftovers at
// exit could then not be told apart from ours by the leak checker.
Window::~Window() {
    // The context goes before the window it was created for.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

float Window::pixelScale() const {
    int ww = 0, wh = 0;
    // Window size is in window units, the drawable in pixels: 500 units over 1000 pixels give 2. A
    // zero width yields 1 instead of dividing by zero.
    SDL_GetWindowSize(window_, &ww, &wh);
    return ww > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(ww) : 1.f;
}

ViewRect Window::view() const {
    // With a 1000x1000 drawable and aspect 0.5, the view is 500x1000 at x = 250, y = 0.
    return FitAspect(drawableWidth(), drawableHeight(), options_.aspect);
}

engine::Vector2 Window::WindowToScreen(float wx, float wy) const {
    // In that view at scale 2, window point (200, 100) becomes pixel (400, 800), then (150, 800)
    // within the view. Points over the left bar come out with negative x; nothing is clamped. The
    // `front::` prefix is needed because the member hides the free function.
    return front::WindowToScreen(view(), drawableHeight(), pixelScale(), wx, wy);
}

engine::Vector2 Window::ScreenToWindow(engine::Vector2 s) const {
    return front::ScreenToWindow(view(), drawableHeight(), pixelScale(), s);
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace front
