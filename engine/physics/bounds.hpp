#pragma once
// An axis-aligned box in world space.
#include "engine/core/math.hpp"

namespace engine {

struct Bounds {
    Vector3 center{};
    Vector3 extents{};  // half the size on each axis

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 c, Vector3 e) : center(c), extents(e) {}

    constexpr Vector3 size() const { return extents * 2.f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }

    // On every axis each box must start strictly before the other ends: boxes that only meet
    // along a face, an edge or a corner do not intersect; a flat box inside another does.
    constexpr bool Intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x < b1.x && b0.x < a1.x && a0.y < b1.y && b0.y < a1.y && a0.z < b1.z &&
               b0.z < a1.z;
    }
    // Points on the faces count as inside.
    constexpr bool Contains(Vector3 p) const {
        Vector3 a0 = min(), a1 = max();
        return a0.x <= p.x && p.x <= a1.x && a0.y <= p.y && p.y <= a1.y && a0.z <= p.z &&
               p.z <= a1.z;
    }
};

}  // namespace engine
