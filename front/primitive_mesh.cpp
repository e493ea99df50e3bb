/*
 * Makes the vertices and triangles of the unit primitives and the donut shapes in memory, with no
 * graphics calls. Each shape function fills a Builder, whose Grid, Disc and QuadIdx all end in
 * Tri, where a triangle's winding is settled from its vertices' normals; changing a normal can
 * therefore turn a face round. The three public functions pick a shape by its enum value and pass
 * it through Welded, which merges repeated vertices and rewrites the indices before the mesh is
 * returned by value.
 */
#include "front/primitive_mesh.hpp"

#include <cmath>
#include <numbers>

namespace front {

using engine::PrimitiveType;
using engine::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Vertices must be added before a triangle names them, since Tri reads their positions and normals
// back from the list.
struct Builder {
    MeshData d;
    // Returns the index to hand to Tri. The normal is normalised here, so callers may pass plain
    // sums such as a wall normal plus 0.7 of up.
    uint32_t Add(Vector3 p, Vector3 n) {
        d.vertices.push_back({p, n.normalized()});
        return static_cast<uint32_t>(d.vertices.size() - 1);
    }
    // Adds a triangle, turning it round when it faces against its vertices' normals.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const auto& va = d.vertices[a];
        const auto& vb = d.vertices[b];
        const auto& vc = d.vertices[c];
        Vector3 face = Vector3::Cross(vb.position - va.position, vc.position - va.position);
        // Just the sign of the dot product counts, so the normals are summed, not averaged. With a
        // (0,0,0), b (1,0,0), c (0,0,1) and normals up, the cross product is (0,-1,0), the dot is
        // negative, and b and c swap. A triangle without area gives 0 and keeps its order.
        Vector3 n = va.normal + vb.normal + vc.normal;
        if (Vector3::Dot(face, n) < 0) std::swap(b, c);
        d.indices.insert(d.indices.end(), {a, b, c});
    }
    // The corners must go round the quad's edge, in either direction; the split runs from a to c.
    void QuadIdx(uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
        Tri(a, b, c);
        Tri(a, c, e);
    }
    // A grid of (rows + 1) x (cols + 1) vertices from a function of (u, v) in [0, 1].
    template <class F>
    void Grid(int rows, int cols, F&& f) {
        // A grid may join a builder that already holds vertices, so its indices start from the
        // present count.
        uint32_t base = static_cast<uint32_t>(d.vertices.size());
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= cols; ++j) {
                // The row fraction comes first and the column fraction second. Both ends are
                // included, so on a closed shape the last column repeats the first: a 16 x 24
                // sphere makes 17 x 25 = 425 vertices before welding.
                auto [p, n] = f(static_cast<float>(i) / rows, static_cast<float>(j) / cols);
                Add(p, n);
            }
        auto at = [&](int i, int j) { return base + static_cast<uint32_t>(i * (cols + 1) + j); };
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                // Skip degenerate triangles at the poles.
                Vector3 a = d.vertices[at(i, j)].position, b = d.vertices[at(i + 1, j)].position;
                Vector3 c = d.vertices[at(i + 1, j + 1)].position,
                        e = d.vertices[at(i, j + 1)].position;
                // At a sphere's top row a and e are the same pole, so this triangle goes and the
                // other stays. The test has a tolerance because the sine of a rounded pi is not
                // exactly 0 at the bottom pole.
                if (Vector3::Distance(a, e) > 1e-6f) Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
                if (Vector3::Distance(b, c) > 1e-6f) Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            }
    }
    // A fan round its own centre vertex. The rim gets vertices of its own with the flat normal,
    // which keeps the edge between a cap and a cylinder's side sharp.
    void Disc(float y, float radius, int segments, Vector3 normal) {
        uint32_t centre = Add({0, y, 0}, normal);
        uint32_t first = static_cast<uint32_t>(d.vertices.size());
        // One vertex more than there are segments: the last repeats the first, so the fan below
        // needs no wrap-around.
        for (int j = 0; j <= segments; ++j) {
            float a = 2 * kPi * static_cast<float>(j) / segments;
            Add({radius * std::cos(a), y, radius * std::sin(a)}, normal);
        }
        for (int j = 0; j < segments; ++j) Tri(centre, first + j, first + j + 1);
    }
};

// One vertex for each place and normal: a grid's seam and a sphere's poles repeat vertices
// that are worked out once per instance when they are shared. The picture is the same.
MeshData Welded(MeshData d) {
    std::vector<MeshVertex> kept;
    std::vector<uint32_t> remap(d.vertices.size());
    // Normals have to agree too. A box therefore keeps 24 vertices for its 8 corners, as the three
    // faces meeting at a corner light differently.
    auto same = [](const MeshVertex& a, const MeshVertex& b) {
        return Vector3::Distance(a.position, b.position) < 1e-5f &&
               Vector3::Distance(a.normal, b.normal) < 1e-4f;
    };
    // Each vertex is compared with those kept so far and the first match wins. The work can grow
    // with the square of the vertex count, which suits meshes built once, not every frame.
    for (size_t i = 0; i < d.vertices.size(); ++i) {
        size_t k = 0;
        while (k < kept.size() && !same(kept[k], d.vertices[i])) ++k;
        if (k == kept.size()) kept.push_back(d.vertices[i]);
        remap[i] = static_cast<uint32_t>(k);
    }
    // The number and order of the indices stay as they were, so the winding chosen by Tri
    // survives.
    for (uint32_t& index : d.indices) index = remap[index];
    d.vertices = std::move(kept);
    return d;
}

MeshData Box() {
    Builder b;
    const Vector3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (Vector3 n : normals) {
        // Two axes across the face.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
        // The u above is x for the top and bottom faces and y for the others, so it is never
        // parallel to n and this product is never zero.
        Vector3 v = Vector3::Cross(n, u);
        Vector3 c = n * 0.5f;
        uint32_t i0 = b.Add(c - u * 0.5f - v * 0.5f, n);
        uint32_t i1 = b.Add(c + u * 0.5f - v * 0.5f, n);
        uint32_t i2 = b.Add(c + u * 0.5f + v * 0.5f, n);
        uint32_t i3 = b.Add(c - u * 0.5f + v * 0.5f, n);
        b.QuadIdx(i0, i1, i2, i3);
    }
    return b.d;
}

// Rows run from the +y pole down to the -y pole. The unit direction serves as the normal, and half
// of it as the position.
MeshData Sphere(int rows = 16, int cols = 24) {
    Builder b;
    b.Grid(rows, cols, [](float v, float u) {
        float th = kPi * v, ph = 2 * kPi * u;
        Vector3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
        return std::pair{n * 0.5f, n};
    });
    return b.d;
}

// One grid row makes the side, from y = 0.5 at v = 0 down to -0.5 at v = 1; the two discs close
// it.
MeshData Cylinder(int segments = 24) {
    Builder b;
    b.Grid(1, segments, [](float v, float u) {
        float ph = 2 * kPi * u;
        Vector3 n{std::cos(ph), 0, std::sin(ph)};
        return std::pair{Vector3{n.x * 0.5f, 0.5f - v, n.z * 0.5f}, n};
    });
    b.Disc(0.5f, 0.5f, segments, {0, 1, 0});
    b.Disc(-0.5f, 0.5f, segments, {0, -1, 0});
    return b.d;
}

// The side falls 1 while its radius grows 0.5, so (cos, 0.5, sin) is square to the slope: 0.5 -
// 0.5 = 0. The radius is 0 at the tip, where Grid drops the empty triangles.
MeshData Cone(int segments = 24) {
    Builder b;
    b.Grid(1, segments, [](float v, float u) {
        float ph = 2 * kPi * u;
        Vector3 n = Vector3{std::cos(ph), 0.5f, std::sin(ph)}.normalized();
        float r = 0.5f * v;
        return std::pair{Vector3{r * std::cos(ph), 0.5f - v, r * std::sin(ph)}, n};
    });
    b.Disc(-0.5f, 0.5f, segments, {0, -1, 0});
    return b.d;
}

MeshData Torus(int rings = 32, int sides = 16, float ring = kTorusRing, float tube = kTorusTube,
               float sweep = 1.f) {
    // s runs round the ring and t round the tube. A sweep of 0.5 stops half way round, at z >= 0,
    // and leaves both ends open.
    Builder b;
    b.Grid(rings, sides, [&](float s, float t) {
        float u = 2 * kPi * s * sweep, v = 2 * kPi * t;
        Vector3 n{std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u)};
        float rr = ring + tube * std::cos(v);
        return std::pair{Vector3{rr * std::cos(u), tube * std::sin(v), rr * std::sin(u)}, n};
    });
    return b.d;
}

// A one-sided quad centred on the origin; u and v are its full sides and n, square to both,
// decides which side faces out.
MeshData Flat(Vector3 n, Vector3 u, Vector3 v) {
    Builder b;
    uint32_t i0 = b.Add(-u * 0.5f - v * 0.5f, n), i1 = b.Add(u * 0.5f - v * 0.5f, n);
    uint32_t i2 = b.Add(u * 0.5f + v * 0.5f, n), i3 = b.Add(-u * 0.5f + v * 0.5f, n);
    b.QuadIdx(i0, i1, i2, i3);
    return b.d;
}

// A flat ring between an outline and the same outline shrunk towards its middle. `outline`
// gives a closed loop of points (x, z); `flat` keeps the walls' faces flat between the points.
MeshData ExtrudedRing(const std::vector<std::pair<float, float>>& outline, float hole, bool flat) {
    Builder b;
    const float h = kShapeHalfHeight;
    const size_t n = outline.size();
    // Scales a point towards the origin, so the outline has to enclose the origin. The index
    // wraps, which lets callers ask for the point after the last.
    auto at = [&](size_t i, float k) {
        auto [x, z] = outline[i % n];
        return Vector3{x * k, 0, z * k};
    };
    // Outward direction at a point (smooth: across its neighbours).
    auto outward = [&](size_t i) {
        // Adding n before taking 1 keeps the unsigned index from underflowing at i = 0.
        Vector3 t = at(i + 1, 1) - at(i + n - 1, 1);
        return Vector3{t.z, 0, -t.x}.normalized();
    };
    float signedArea = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector3 a = at(i, 1), c = at(i + 1, 1);
        signedArea += a.x * c.z - c.x * a.z;
    }
    const float flip = signedArea > 0 ? -1.f : 1.f;  // outward must point away from the hole
    const Vector3 up{0, 1, 0};
    for (int side = 0; side < 2; ++side) {
        const float k = side == 0 ? 1.f : hole, away = side == 0 ? 1.f : -1.f;
        for (size_t i = 0; i < n; ++i) {
            Vector3 na, nc;
            // Flat walls give both ends of a segment one normal, so corners stay creased after
            // welding. Smooth walls work out the same normal at a shared point from both sides,
            // and those vertices merge.
            if (flat) {
                Vector3 t = at(i + 1, 1) - at(i, 1);
                na = nc = Vector3{t.z, 0, -t.x}.normalized() * (flip * away);
            } else {
                na = outward(i) * (flip * away);
                nc = outward(i + 1) * (flip * away);
            }
            Vector3 a = at(i, k), c = at(i + 1, k);
            // Normals lean up and down at the rims so that the edges look rounded.
            uint32_t a0 = b.Add(a + Vector3{0, -h, 0}, na - up * 0.7f);
            uint32_t a1 = b.Add(a + Vector3{0, h, 0}, na + up * 0.7f);
            uint32_t c0 = b.Add(c + Vector3{0, -h, 0}, nc - up * 0.7f);
            uint32_t c1 = b.Add(c + Vector3{0, h, 0}, nc + up * 0.7f);
            b.QuadIdx(a0, c0, c1, a1);
        }
    }
    for (float y : {h, -h}) {
        const Vector3 n0{0, y > 0 ? 1.f : -1.f, 0};
        for (size_t i = 0; i < n; ++i) {
            uint32_t o0 = b.Add(at(i, 1) + Vector3{0, y, 0}, n0 + outward(i) * (0.25f * flip));
            uint32_t o1 =
                b.Add(at(i + 1, 1) + Vector3{0, y, 0}, n0 + outward(i + 1) * (0.25f * flip));
            uint32_t i0 = b.Add(at(i, hole) + Vector3{0, y, 0}, n0);
            uint32_t i1 = b.Add(at(i + 1, hole) + Vector3{0, y, 0}, n0);
            b.QuadIdx(o0, o1, i1, i0);
        }
    }
    return b.d;
}

MeshData DonutShapeMesh(DonutShape shape) {
    std::vector<std::pair<float, float>> pts;
    switch (shape) {
        case DonutShape::Heart: {
            // The classic heart curve, scaled into the unit square, lobes towards +z.
            const int n = 48;
            for (int i = 0; i < n; ++i) {
                float t = 2 * kPi * static_cast<float>(i) / n;
                float x = 16 * std::pow(std::sin(t), 3.f);
                float z =
                    13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
                // The curve spans 16 each way in x, and its tip is at z = -17, so x reaches 16 /
                // 34 = 0.47 and the tip lands at -14.5 / 34 = -0.43.
                pts.emplace_back(x / 34.f, (z + 2.5f) / 34.f);
            }
            return ExtrudedRing(pts, 0.38f, false);
        }
        case DonutShape::Star:
            for (int i = 0; i < 10; ++i) {
                float a = kPi / 2 + 2 * kPi * static_cast<float>(i) / 10;
                // Even points are the five tips and odd ones the notches between them; the first
                // tip points along +z.
                float r = i % 2 == 0 ? 0.5f : 0.27f;
                pts.emplace_back(r * std::cos(a), r * std::sin(a));
            }
            return ExtrudedRing(pts, 0.4f, true);
        case DonutShape::Octagon:
            for (int i = 0; i < 8; ++i) {
                // The start of an eighth of pi puts flat sides, not corners, across the x and z
                // axes.
                float a = kPi / 8 + 2 * kPi * static_cast<float>(i) / 8;
                pts.emplace_back(0.5f * std::cos(a), 0.5f * std::sin(a));
            }
            return ExtrudedRing(pts, 0.42f, true);
        case DonutShape::Square: {
            // A rounded square (a superellipse).
            const int n = 40;
            for (int i = 0; i < n; ++i) {
                float t = 2 * kPi * static_cast<float>(i) / n;
                float c = std::cos(t), sn = std::sin(t);
                // The root is taken of the absolute value, as a negative base would give NaN, and
                // the sign put back. At 45 degrees 0.707 becomes 0.841, so x is 0.395 where a
                // circle would have 0.332.
                float x = 0.47f * std::copysign(std::pow(std::fabs(c), 0.5f), c);
                float z = 0.47f * std::copysign(std::pow(std::fabs(sn), 0.5f), sn);
                pts.emplace_back(x, z);
            }
            return ExtrudedRing(pts, 0.45f, false);
        }
        case DonutShape::ThinRing:
            return Torus(32, 12, 0.38f, 0.12f);
        case DonutShape::Horseshoe: {
            // Half a ring standing in the xy plane, open downwards.
            MeshData d = Torus(16, 10, 0.3f, 0.14f, 0.5f);
            for (MeshVertex& v : d.vertices) {
                // The half ring covered z >= 0; with y and z exchanged it covers y >= 0, an arch
                // whose ends stop at y = 0.
                v.position = {v.position.x, v.position.z, v.position.y};
                v.normal = {v.normal.x, v.normal.z, v.normal.y};
            }
            // Swapping two axes mirrors the mesh: turn the triangles back round.
            for (size_t i = 0; i + 2 < d.indices.size(); i += 3)
                std::swap(d.indices[i + 1], d.indices[i + 2]);
            return d;
        }
    }
    return Torus(32, 12);
}

MeshData Primitive(PrimitiveType type);

// Levels of 1 or less give the finest of these meshes and 4 or more the coarsest; the box, plane
// and quad come back unchanged. A level 4 sphere has 8 triangles, the full one 720.
MeshData PrimitiveLow(PrimitiveType type, int level) {
    switch (type) {
        case PrimitiveType::Sphere:
            return level >= 4   ? Sphere(2, 4)
                   : level == 3 ? Sphere(3, 5)
                   : level == 2 ? Sphere(5, 8)
                                : Sphere(8, 12);
        case PrimitiveType::Cylinder:
            return Cylinder(level >= 4 ? 4 : level == 3 ? 6 : level == 2 ? 8 : 12);
        case PrimitiveType::Cone:
            return Cone(level >= 4 ? 4 : level == 3 ? 6 : level == 2 ? 8 : 12);
        case PrimitiveType::Torus:
            // The tube needs fewer sides than the ring: it is a few pixels thick at most.
            return level >= 4   ? Torus(4, 3)
                   : level == 3 ? Torus(6, 3)
                   : level == 2 ? Torus(10, 4)
                                : Torus(16, 10);
        default:
            return Primitive(type);
    }
}

MeshData Primitive(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Box:
            return Box();
        case PrimitiveType::Sphere:
            return Sphere();
        case PrimitiveType::Cylinder:
            return Cylinder();
        case PrimitiveType::Cone:
            return Cone();
        case PrimitiveType::Torus:
            return Torus();
        case PrimitiveType::Plane:
            return Flat({0, 1, 0}, {1, 0, 0}, {0, 0, 1});
        case PrimitiveType::Quad:
            return Flat({0, 0, -1}, {1, 0, 0}, {0, 1, 0});
    }
    // Reached just for a value outside the enum.
    return Box();
}

}  // namespace

MeshData BuildDonutShape(DonutShape shape) {
    return Welded(DonutShapeMesh(shape));
}

MeshData BuildPrimitive(PrimitiveType type) {
    return Welded(Primitive(type));
}

MeshData BuildPrimitiveLow(PrimitiveType type, int level) {
    return Welded(PrimitiveLow(type, level));
}

}  // namespace front
