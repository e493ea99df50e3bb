#include "front/primitive_mesh.hpp"

#include <cmath>
#include <numbers>

namespace front {

using engine::PrimitiveType;
using engine::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
    MeshData d;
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
        Vector3 n = va.normal + vb.normal + vc.normal;
        if (Vector3::Dot(face, n) < 0) std::swap(b, c);
        d.indices.insert(d.indices.end(), {a, b, c});
    }
    void QuadIdx(uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
        Tri(a, b, c);
        Tri(a, c, e);
    }
    // A grid of (rows + 1) x (cols + 1) vertices from a function of (u, v) in [0, 1].
    template <class F>
    void Grid(int rows, int cols, F&& f) {
        uint32_t base = static_cast<uint32_t>(d.vertices.size());
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= cols; ++j) {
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
                if (Vector3::Distance(a, e) > 1e-6f) Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
                if (Vector3::Distance(b, c) > 1e-6f) Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            }
    }
    void Disc(float y, float radius, int segments, Vector3 normal) {
        uint32_t centre = Add({0, y, 0}, normal);
        uint32_t first = static_cast<uint32_t>(d.vertices.size());
        for (int j = 0; j <= segments; ++j) {
            float a = 2 * kPi * static_cast<float>(j) / segments;
            Add({radius * std::cos(a), y, radius * std::sin(a)}, normal);
        }
        for (int j = 0; j < segments; ++j) Tri(centre, first + j, first + j + 1);
    }
};

MeshData Box() {
    Builder b;
    const Vector3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (Vector3 n : normals) {
        // Two axes across the face.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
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

MeshData Sphere(int rows = 16, int cols = 24) {
    Builder b;
    b.Grid(rows, cols, [](float v, float u) {
        float th = kPi * v, ph = 2 * kPi * u;
        Vector3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
        return std::pair{n * 0.5f, n};
    });
    return b.d;
}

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

MeshData Torus(int rings = 32, int sides = 16) {
    Builder b;
    b.Grid(rings, sides, [](float s, float t) {
        float u = 2 * kPi * s, v = 2 * kPi * t;
        Vector3 n{std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u)};
        float rr = kTorusRing + kTorusTube * std::cos(v);
        return std::pair{Vector3{rr * std::cos(u), kTorusTube * std::sin(v), rr * std::sin(u)}, n};
    });
    return b.d;
}

MeshData Flat(Vector3 n, Vector3 u, Vector3 v) {
    Builder b;
    uint32_t i0 = b.Add(-u * 0.5f - v * 0.5f, n), i1 = b.Add(u * 0.5f - v * 0.5f, n);
    uint32_t i2 = b.Add(u * 0.5f + v * 0.5f, n), i3 = b.Add(-u * 0.5f + v * 0.5f, n);
    b.QuadIdx(i0, i1, i2, i3);
    return b.d;
}

}  // namespace

MeshData BuildPrimitiveLow(PrimitiveType type, int level) {
    switch (type) {
        case PrimitiveType::Sphere:
            return level >= 3 ? Sphere(3, 6) : level == 2 ? Sphere(5, 8) : Sphere(8, 12);
        case PrimitiveType::Cylinder:
            return Cylinder(level >= 3 ? 6 : level == 2 ? 8 : 12);
        case PrimitiveType::Cone:
            return Cone(level >= 3 ? 6 : level == 2 ? 8 : 12);
        case PrimitiveType::Torus:
            return level >= 3 ? Torus(6, 4) : level == 2 ? Torus(10, 6) : Torus(16, 10);
        default:
            return BuildPrimitive(type);
    }
}

MeshData BuildPrimitive(PrimitiveType type) {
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
    return Box();
}

}  // namespace front
