// The HUD's look in the window: panels are rounded cards, and light type carries a dark rim so
// that it reads over a light scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "front/gl.hpp"
#include "front/renderer.hpp"
#include "front/window_app.hpp"
#include "quiet_options.hpp"

using namespace engine;

namespace {

class HudLookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        world.MakeCurrent();
        front::RunOptions o = fronttest::QuietRunOptions();
        app = std::make_unique<front::WindowApp>(world, o);
        Node* cam = world.CreateNode("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->backgroundColor = Color::white();
        canvas = world.CreateNode("HUD");
        canvas->AddComponent<Canvas>();
    }
    Node* Widget(const char* name, Vector2 anchor, Vector2 pos, Vector2 size) {
        Node* n = world.CreateNode(name, canvas);
        auto* r = n->AddComponent<RectPosition>();
        r->anchorMin = r->anchorMax = anchor;
        r->sizeDelta = size;
        r->SetAnchoredPosition(pos);
        return n;
    }
    void Grab() {
        app->Step();
        auto& w = app->window();
        width = w.drawableWidth();
        height = w.drawableHeight();
        app->renderer().DrawFrame(world, w.view(), width, height);
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        front::gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        front::gl::ReadBuffer(GL_BACK);
        front::gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // Brightness (0 … 255) at a point of the screen given in 0 … 1 from the bottom left.
    int Light(float x, float y) const {
        const int px = std::clamp(static_cast<int>(x * static_cast<float>(width)), 0, width - 1);
        const int py = std::clamp(static_cast<int>(y * static_cast<float>(height)), 0, height - 1);
        const uint8_t* p = &pixels[(static_cast<size_t>(py) * width + px) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    }
    const uint8_t* At(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * 4];
    }

    World world;
    std::unique_ptr<front::WindowApp> app;
    Node* canvas = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(HudLookTest, PanelsAreRoundedCardsAndLightTypeHasADarkRim) {
    // A dark card 600 x 300 canvas units in the middle of the 1080 x 1920 canvas.
    Node* card = Widget("Card", {0.5f, 0.5f}, {0, 0}, {600, 300});
    card->AddComponent<Image>()->color = {0.1f, 0.1f, 0.4f, 1};
    // White type straight on the white scene, low on the screen.
    Node* label = Widget("Hint", {0.5f, 0.2f}, {0, 0}, {900, 120});
    auto* t = label->AddComponent<Text>();
    t->text = "HOLD AND DRAG";
    t->fontSize = 70;
    t->bold = true;
    Grab();
    const float hx = 300.f / 1080.f, hy = 150.f / 1920.f;
    EXPECT_LT(Light(0.5f, 0.5f), 80) << "the card's middle";
    EXPECT_LT(Light(0.5f - hx + 0.02f, 0.5f), 80) << "its left edge half way up";
    EXPECT_GT(Light(0.5f - hx + 0.002f, 0.5f - hy + 0.001f), 200) << "a rounded corner";
    EXPECT_GT(Light(0.5f + hx - 0.002f, 0.5f + hy - 0.001f), 200) << "a rounded corner";

    // Inside the label's box: white glyphs and, around them, dark rim pixels.
    int dark = 0, white = 0;
    const int x0 = width / 2 - 200, x1 = width / 2 + 200;
    const int y0 = static_cast<int>(0.2f * height) - 25, y1 = static_cast<int>(0.2f * height) + 25;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = At(x, y);
            const int l = (p[0] + p[1] + p[2]) / 3;
            dark += l < 90;
            white += l > 240;
        }
    EXPECT_GT(dark, 300) << "white type on white shows only through its rim";
    EXPECT_GT(white, 300);
}

}  // namespace
