#pragma once
// Vertex data of the unit primitives (each fits the cube from -0.5 to 0.5): a box of size 1,
// a sphere of diameter 1, a cylinder and a cone of diameter 1 and height 1 along y (the cone's
// tip up), a torus of outer diameter 1 lying in the xz plane, a plane of 1 x 1 in xz facing up
// and a quad of 1 x 1 in xy facing -z. Triangles wind so that cross(b - a, c - a) points out.
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/renderer.hpp"

namespace front {

struct MeshVertex {
    engine::Vector3 position, normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

MeshData BuildPrimitive(engine::PrimitiveType type);
// The same shape with fewer faces, for things small on screen: level 1 for a few dozen pixels
// across, level 2 for a dozen, level 3 for a few, level 4 for a dot of two or three.
MeshData BuildPrimitiveLow(engine::PrimitiveType type, int level = 1);

// The donut shapes beyond the classic ring, lying in the xz plane within the unit square, with a
// hole in the middle, `kShapeHalfHeight` above and below y = 0 (as thick as the torus), softly
// rounded at their edges. Hearts point towards -z. The horseshoe (for the magnet) is half a ring
// standing in the xy plane, open downwards.
enum class DonutShape { Heart, Star, Octagon, Square, ThinRing, Horseshoe };
MeshData BuildDonutShape(DonutShape shape);
inline constexpr float kShapeHalfHeight = 0.17f;

// Torus proportions: ring radius and tube radius (outer radius = their sum = 0.5).
inline constexpr float kTorusRing = 0.33f;
inline constexpr float kTorusTube = 0.17f;

}  // namespace front
