#pragma once
// The size of the screen in pixels, for code that has no world at hand. It mirrors the input's
// screen size (Input::screenSize, which cameras and canvases use): the window front-end sets
// both to its view; headless runs keep the portrait default of both.
namespace engine {

struct Screen {
    static inline int width = 1080;
    static inline int height = 1920;
    static void SetResolution(int w, int h) {
        width = w > 0 ? w : 1;
        height = h > 0 ? h : 1;
    }
    static float aspect() { return static_cast<float>(width) / static_cast<float>(height); }
};

}  // namespace engine
