#pragma once
// Where the portrait view sits inside the window's drawable area, and the conversions between
// window points (SDL: origin top-left, y down, in window units) and the engine's screen pixels
// (origin bottom-left of the view, y up).
#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace front {

struct ViewRect {
    int x = 0, y = 0, w = 1, h = 1;  // drawable pixels; y from the bottom (as glViewport takes it)
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The largest rectangle of the given aspect (width / height) centred in the drawable area;
// bars fill the rest.
inline ViewRect FitAspect(int drawableW, int drawableH, float aspect) {
    drawableW = std::max(drawableW, 1);
    drawableH = std::max(drawableH, 1);
    ViewRect r;
    if (static_cast<float>(drawableW) / static_cast<float>(drawableH) > aspect) {
        r.h = drawableH;
        r.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(drawableH) * aspect)));
    } else {
        r.w = drawableW;
        r.h = std::max(1, static_cast<int>(std::lround(static_cast<float>(drawableW) / aspect)));
    }
    r.x = (drawableW - r.w) / 2;
    r.y = (drawableH - r.h) / 2;
    return r;
}

// `pixelScale` is drawable pixels per window unit (above 1 on high-density screens).
inline engine::Vector2 WindowToScreen(const ViewRect& v, int drawableH, float pixelScale, float wx,
                                      float wy) {
    float px = wx * pixelScale, py = static_cast<float>(drawableH) - wy * pixelScale;
    return {px - static_cast<float>(v.x), py - static_cast<float>(v.y)};
}

inline engine::Vector2 ScreenToWindow(const ViewRect& v, int drawableH, float pixelScale,
                                      engine::Vector2 s) {
    float px = s.x + static_cast<float>(v.x), py = s.y + static_cast<float>(v.y);
    return {px / pixelScale, (static_cast<float>(drawableH) - py) / pixelScale};
}

}  // namespace front
