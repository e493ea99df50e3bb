// How the window frames the game's follow camera: the geometry, and a picture that shows the
// head and the chain where the framing says they are.
#include "front/framing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render.hpp"
#include "front/gl.hpp"
#include "front/renderer.hpp"
#include "front/window_app.hpp"

using namespace engine;

namespace {

// The game's camera rig in a run: 13 up and 15 behind the head, 30° down, a 60° view, on the
// portrait 540 x 960 view.
constexpr float kAspect = 540.f / 960.f;
const Vector3 kHead{0, 0.45f, 100};
const Vector3 kCamera = kHead + Vector3{0, 12.55f, -15};
const Quaternion kLook = Quaternion::Euler(30, 0, 0);

front::FramedView Rig(const front::ViewFraming& f, Quaternion look = kLook) {
    return front::FrameView(kCamera, look, 60, kAspect, 0.3f, 1000, f);
}

TEST(FramingTest, TheChainFramingBringsTheHorizonUnderTheHudAndTheHeadUpFromTheBottom) {
    const Vector3 farAhead = kHead + Vector3{0, -0.45f, 5000};
    const front::FramedView plain = Rig({}), framed = Rig(front::ChainFraming());
    // As the game's camera sees it: the far track meets the top edge, under the level bar, and
    // the head sits a third of the way up.
    EXPECT_GT(front::ToViewport(plain, farAhead).y, 0.98f);
    EXPECT_NEAR(front::ToViewport(plain, kHead).y, 0.33f, 0.03f);

    EXPECT_NEAR(front::ToViewport(framed, farAhead).y, 0.8f, 0.01f);
    const Vector3 head = front::ToViewport(framed, kHead);
    EXPECT_GT(head.y, 0.2f);
    EXPECT_LT(head.y, 0.3f);
    EXPECT_NEAR(head.x, 0.5f, 1e-3f);
    // The chain ahead (3.5 apart) climbs the picture without leaving it, and the track's edges
    // by the head (x = ±4.5) stay in view.
    float last = head.y;
    for (int k = 1; k <= 200; k += 7) {
        Vector3 v = front::ToViewport(framed, kHead + Vector3{0, 0, 3.5f * static_cast<float>(k)});
        EXPECT_GT(v.y, last) << k;
        EXPECT_LT(v.y, 0.8f) << k;
        last = v.y;
    }
    for (float side : {-4.5f, 4.5f}) {
        Vector3 edge = front::ToViewport(framed, kHead + Vector3{side, -0.45f, 0});
        EXPECT_GT(edge.x, 0.f);
        EXPECT_LT(edge.x, 1.f);
    }
}

TEST(FramingTest, TheCameraKeepsItsPlaceHeadingAndShakeAndAFlatLookIsLeftAlone) {
    // A shaken camera (a little yaw and roll on top of its look) keeps its heading and roll.
    const Quaternion shaken = kLook * Quaternion::Euler(0.4f, -1.2f, 0.9f);
    const front::FramedView f = Rig(front::ChainFraming(), shaken);
    EXPECT_EQ(f.position, kCamera);
    const Vector3 before = shaken * Vector3::forward(), after = f.rotation * Vector3::forward();
    EXPECT_NEAR(std::atan2(after.x, after.z), std::atan2(before.x, before.z), 5e-3f);
    EXPECT_NEAR(Vector3::Dot(f.rotation * Vector3::right(), shaken * Vector3::right()), 1.f, 1e-4f);
    EXPECT_LT(after.y, 0.f) << "still looking down the track";
    EXPECT_GT(after.y, before.y) << "lifted";

    // Looking along the horizon already: only the wider view.
    const front::FramedView level = Rig(front::ChainFraming(), Quaternion::Euler(5, 0, 0));
    EXPECT_NEAR(Quaternion::Dot(level.rotation, Quaternion::Euler(5, 0, 0)), 1.f, 1e-6f);
    EXPECT_NEAR(level.fieldOfView, 68.f, 1e-4f);
}

TEST(FramingTest, WithoutAFramingTheCameraIsDrawnAsItIs) {
    World world;
    world.MakeCurrent();
    world.input().SetScreenSize({540, 960});
    Node* n = world.CreateNode("Main Camera");
    n->SetPosition(kCamera);
    n->SetRotation(kLook);
    auto* cam = n->AddComponent<Camera>();
    const front::FramedView f = front::FrameCamera(*cam, {});
    const Matrix4 view = cam->worldToCameraMatrix(), proj = cam->projectionMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(f.view.at(r, c), view.at(r, c), 1e-5f) << r << c;
            EXPECT_NEAR(f.proj.at(r, c), proj.at(r, c), 1e-5f) << r << c;
        }
    const Vector3 v = front::ToViewport(f, kHead), w = cam->WorldToViewportPoint(kHead);
    EXPECT_NEAR(v.x, w.x, 1e-4f);
    EXPECT_NEAR(v.y, w.y, 1e-4f);
}

// The picture: a red head and a green donut far ahead, drawn with the chain framing.
TEST(FramedWindowTest, ThePictureShowsTheHeadAndTheChainWhereTheFramingPutsThem) {
    REQUIRE_DISPLAY();
    World world;
    world.MakeCurrent();
    front::RunOptions o;
    o.sound = false;
    o.window.vsync = false;
    o.paceToWallClock = false;
    o.framing = front::ChainFraming();
    front::WindowApp app(world, o);
    Node* camNode = world.CreateNode("Main Camera");
    camNode->tag = "MainCamera";
    camNode->SetPosition(kCamera);
    camNode->SetRotation(kLook);
    camNode->AddComponent<Camera>()->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    Node* sun = world.CreateNode("Light");
    sun->SetEulerAngles({30, 0, 0});
    sun->AddComponent<Light>();
    const Vector3 ahead = kHead + Vector3{0, 0, 3.5f * 40};
    auto ball = [&](Vector3 at, Color c, float size) {
        Node* b = world.CreateNode("Ball");
        b->SetPosition(at);
        b->SetLocalScale({size, size, size});
        b->AddComponent<MeshRenderer>(PrimitiveType::Sphere, Material::Create("Ball", c));
    };
    ball(kHead, {1, 0, 0, 1}, 1.2f);
    ball(ahead, {0, 1, 0, 1}, 6.f);

    app.Step();
    auto& w = app.window();
    const int width = w.drawableWidth(), height = w.drawableHeight();
    ASSERT_EQ(w.view(), (front::ViewRect{0, 0, 540, 960}));
    app.renderer().DrawFrame(world, w.view(), width, height);
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    front::gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    front::gl::ReadBuffer(GL_BACK);
    front::gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Centre (y from the bottom, in 0 … 1) of the pixels where one channel stands out.
    auto centre = [&](int channel) {
        double sumX = 0, sumY = 0;
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * width + x) * 4];
                const int others = std::max(p[(channel + 1) % 3], p[(channel + 2) % 3]);
                if (p[channel] > 90 && p[channel] > 2 * others + 30) {
                    sumX += x;
                    sumY += y;
                    ++n;
                }
            }
        return n ? Vector3{static_cast<float>(sumX / n / width),
                           static_cast<float>(sumY / n / height), static_cast<float>(n)}
                 : Vector3{-1, -1, 0};
    };
    const front::FramedView framed = Rig(front::ChainFraming());
    for (auto [channel, at] : {std::pair{0, kHead}, std::pair{1, ahead}}) {
        SCOPED_TRACE(channel == 0 ? "the head" : "the chain ahead");
        const Vector3 seen = centre(channel), expected = front::ToViewport(framed, at);
        ASSERT_GT(seen.z, 20.f) << "drawn";
        EXPECT_NEAR(seen.x, expected.x, 0.02f);
        EXPECT_NEAR(seen.y, expected.y, 0.02f);
        EXPECT_LT(seen.y, 0.8f) << "under the HUD's top rows";
    }
}

}  // namespace
