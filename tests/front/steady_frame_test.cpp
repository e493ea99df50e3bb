// A steady scene draws without heap allocations in our code: the renderer's buffers, the text
// blocks, the trail rings and the atlases keep what they grew to. Allocations on the drawing
// thread are counted while the window draws (the engine's own frame around it is not counted).
// Under AddressSanitizer its allocator hooks see every malloc and operator new, and the first
// caller outside the sanitizer and the C++ runtime tells ours (this program) from the GL
// driver's; elsewhere operator new is replaced, which sees only ours.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "display.hpp"
#include "engine/core/node.hpp"
#include "engine/core/sanitizers.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "front/demo_scene.hpp"
#include "front/renderer.hpp"
#include "front/window_app.hpp"
#include "quiet_options.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

using namespace engine;

class SteadyFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        world.MakeCurrent();
        front::RunOptions o = fronttest::QuietRunOptions();
        app = std::make_unique<front::WindowApp>(world, o);
        front::BuildDemoScene(world);
        // Beside the demo: see-through and mirrored meshes and a canvas standing in the world.
        Node* glass = world.CreateNode("Glass");
        glass->SetPosition({1, 1, 2});
        glass->AddComponent<MeshRenderer>(PrimitiveType::Sphere,
                                          Material::Create("Glass", {0.6f, 0.9f, 1.f, 0.5f}));
        Node* mirror = world.CreateNode("Mirrored");
        mirror->SetPosition({-1, 1, 2});
        mirror->SetLocalScale({-1, 1, 1});
        mirror->AddComponent<MeshRenderer>(PrimitiveType::Torus,
                                           Material::Create("Mint", {0.4f, 0.9f, 0.6f, 1}));
        Node* sign = world.CreateNode("Sign");
        sign->SetPosition({0, 2, 4});
        sign->SetLocalScale({0.01f, 0.01f, 0.01f});
        sign->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
        Node* label = world.CreateNode("Label", sign);
        label->AddComponent<RectPosition>()->sizeDelta = {300, 80};
        label->AddComponent<Text>()->text = "World canvas";
        // What the renderer draws is counted, not the engine's frame around it.
        auto draw = world.onRender;
        world.onRender = [this, draw] {
            alloc_counter::countingHere = counting;
            draw();
            alloc_counter::countingHere = false;
        };
    }
    void TearDown() override { alloc_counter::countingHere = false; }

    World world;
    std::unique_ptr<front::WindowApp> app;
    bool counting = false;
};

TEST_F(SteadyFrameTest, MovingSceneDrawsWithoutHeapAllocations) {
    // Long enough for every buffer to reach its size and the particles to loop.
    ASSERT_TRUE(alloc_counter::hooked);
    alloc_counter::ownCodeOnly = true;  // the GL driver's mallocs are its own
    alloc_counter::Prepare();
    for (int i = 0; i < 240; ++i) app->Step();
    const auto& stats = app->renderer().stats();
    ASSERT_GT(stats.meshes, 5) << "the demo's meshes are drawn";
    ASSERT_GT(stats.trails, 0) << "the trail is drawn";
    ASSERT_GT(stats.texts, 0) << "the world text is drawn";
    alloc_counter::allocations = 0;
    counting = true;
    for (int i = 0; i < 120; ++i) app->Step();
    counting = false;
    EXPECT_EQ(alloc_counter::allocations.load(), 0u)
        << "heap allocations while drawing 120 steady frames";
}

TEST_F(SteadyFrameTest, TextsAreRasterisedOncePerStringAndSize) {
    for (int i = 0; i < 5; ++i) app->Step();
    front::TextCache& text = app->renderer().text();
    const uint64_t warm = text.rasterised();
    ASSERT_GT(warm, 0u) << "the demo's texts were rasterised";
    for (int i = 0; i < 60; ++i) app->Step();
    EXPECT_EQ(text.rasterised(), warm) << "unchanged texts are drawn from the cache";

    Text* title = nullptr;
    for (Node* n : world.liveNodes())
        if (auto* t = n->GetComponent<Text>(); t && t->text == "Sugarloop") title = t;
    ASSERT_NE(title, nullptr);
    title->text = "Donuts!";
    app->Step();
    EXPECT_EQ(text.rasterised(), warm + 1) << "a new string is rasterised once";
    for (int i = 0; i < 10; ++i) app->Step();
    EXPECT_EQ(text.rasterised(), warm + 1);
    title->text = "Sugarloop";
    app->Step();
    EXPECT_EQ(text.rasterised(), warm + 1) << "the earlier string is still cached";
}

}  // namespace
