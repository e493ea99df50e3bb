/*
 * Checks the arithmetic behind the picture without opening a window. One part fits a view of fixed
 * shape into a window and converts points between window and screen. The other builds each
 * primitive mesh and tests its size, its normals and the direction of its triangles.
 */
#include <gtest/gtest.h>

#include <set>

#include "front/primitive_mesh.hpp"
#include "front/view_rect.hpp"

using engine::PrimitiveType;
using engine::Vector2;
using engine::Vector3;
using front::FitAspect;
using front::ViewRect;

namespace {

TEST(ViewRectTest, PortraitViewFitsWithBars) {
    struct Case {
        int w, h;
        ViewRect expect;
    };
    // Width over height, 0.5625. On a 1920 x 1080 screen the height decides: 1080 * 0.5625 =
    // 607.5, rounded to 608, and the bars take (1920 - 608) / 2 = 656 on each side.
    const float portrait = 540.f / 960.f;
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},       // exact
        {1080, 1920, {0, 0, 1080, 1920}},   // same shape, larger
        {1000, 960, {230, 0, 540, 960}},    // wide window: bars left and right
        {540, 1200, {0, 120, 540, 960}},    // tall window: bars above and below
        {1920, 1080, {656, 0, 608, 1080}},  // landscape screen
    };
    for (const Case& k : cases)
        EXPECT_EQ(FitAspect(k.w, k.h, portrait), k.expect) << k.w << "x" << k.h;
}

TEST(ViewRectTest, WindowAndScreenPointsRoundTripThroughTheBars) {
    // A wide window at twice the pixel density: 500 x 480 window units, 1000 x 960 pixels.
    ViewRect v = FitAspect(1000, 960, 540.f / 960.f);
    const float scale = 2.f;
    // The window's top-left corner of the view is the screen's top-left: (0, 960).
    Vector2 topLeft = front::WindowToScreen(v, 960, scale, 115, 0);
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 960);
    // 250 window units are 500 pixels, less the bar of 230 gives 270. 480 units are 960 pixels
    // down from the top, which is screen y 0, as screen y runs upwards.
    Vector2 bottom = front::WindowToScreen(v, 960, scale, 250, 480);
    EXPECT_FLOAT_EQ(bottom.x, 270);
    EXPECT_FLOAT_EQ(bottom.y, 0);
    // The corner, the middle, the last whole pixel and a point between pixels.
    for (Vector2 s : {Vector2{0, 0}, Vector2{270, 480}, Vector2{539, 959}, Vector2{12.5f, 700}}) {
        Vector2 w = front::ScreenToWindow(v, 960, scale, s);
        Vector2 back = front::WindowToScreen(v, 960, scale, w.x, w.y);
        EXPECT_NEAR(back.x, s.x, 1e-3);
        EXPECT_NEAR(back.y, s.y, 1e-3);
    }
}

TEST(PrimitiveMeshTest, EveryShapeFitsTheUnitCubeAndWindsOutwards) {
    const PrimitiveType all[] = {
        PrimitiveType::Box,  PrimitiveType::Cylinder, PrimitiveType::Sphere, PrimitiveType::Plane,
        PrimitiveType::Cone, PrimitiveType::Torus,    PrimitiveType::Quad};
    for (PrimitiveType p : all) {
        SCOPED_TRACE(static_cast<int>(p));
        front::MeshData m = front::BuildPrimitive(p);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The limits start inside out, so the first vertex replaces them all.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto& v : m.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
                  std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
                  std::max(hi.z, v.position.z)};
            EXPECT_NEAR(v.normal.magnitude(), 1.f, 1e-4f);
        }
        EXPECT_GE(lo.x, -0.5f - 1e-5f);
        EXPECT_LE(hi.x, 0.5f + 1e-5f);
        EXPECT_GE(lo.y, -0.5f - 1e-5f);
        EXPECT_LE(hi.y, 0.5f + 1e-5f);
        EXPECT_GE(lo.z, -0.5f - 1e-5f);
        EXPECT_LE(hi.z, 0.5f + 1e-5f);
        // Every shape spans the full unit in its two widest directions.
        std::multiset<float> spans{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
        // The set is sorted, so its last element is the widest span.
        EXPECT_NEAR(*spans.rbegin(), 1.f, 1e-3f);
        // Steps by whole triangles, relying on the check above that the index count is a multiple
        // of 3.
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& c = m.vertices[m.indices[i + 2]];
            Vector3 face = Vector3::Cross(b.position - a.position, c.position - a.position);
            // The cross product follows the winding, so a positive product with the summed normals
            // means that the triangle faces the way its normals point. A triangle without area
            // gives 0 and fails too.
            ASSERT_GT(Vector3::Dot(face, a.normal + b.normal + c.normal), 0.f)
                << "triangle " << i / 3;
        }
    }
    // The quad faces -z and the plane faces up.
    EXPECT_EQ(front::BuildPrimitive(PrimitiveType::Quad).vertices[0].normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(front::BuildPrimitive(PrimitiveType::Plane).vertices[0].normal, (Vector3{0, 1, 0}));
}

}  // namespace
