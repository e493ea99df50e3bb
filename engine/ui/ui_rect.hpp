#pragma once
// An axis-aligned rectangle in UI space (canvas units or screen pixels, y up).
#include "engine/core/math.hpp"

namespace engine {

struct UiRect {
    Vector2 min{}, max{};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vector2 size() const { return {width(), height()}; }
    Vector2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    // Edges count as inside, so that touching rectangles leave no gap between them.
    bool Contains(Vector2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace engine
