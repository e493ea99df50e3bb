#pragma once
// The size of the screen in pixels. The window front-end keeps it up to date with its view;
// headless runs keep the portrait default.
namespace engine {

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static void SetResolution(int w, int h) {
        width = w > 0 ? w : 1;
        height = h > 0 ? h : 1;
    }
    static float aspect() { return static_cast<float>(width) / static_cast<float>(height); }
};

}  // namespace engine
