// Adverts in the window: where the overlay draws the banner, the MREC and a full-screen advert,
// where a press lands on it, the hooks that let the application keep the game from a press and
// draw over the frame, and the mute switch of the sound.
#include "front/ad_overlay.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "front/gl.hpp"
#include "front/renderer.hpp"
#include "front/sdl_audio.hpp"
#include "front/window_app.hpp"
#include "quiet_options.hpp"
#define ALLOC_COUNTER_ELSEWHERE  // steady_frame_test.cpp defines operator new
#include "tests/support/alloc_counter.hpp"

using namespace engine;

namespace {

// Boxes are measured from the view's bottom-left corner with y growing upwards. A banner at y 0
// therefore lies along the bottom, and a close button above 0.8 * 960 = 768 is near the top.
TEST(AdOverlayLayout, BannerAlongTheBottomMrecInTheMiddleCloseButtonTopRight) {
    const float w = 540, h = 960;
    front::AdOverlay::Box banner = front::AdOverlay::BannerBox(w, h);
    EXPECT_EQ(banner.x, 0);
    EXPECT_EQ(banner.y, 0);
    EXPECT_EQ(banner.w, w);
    EXPECT_NEAR(banner.h, 50, 1e-3);
    // On a 540 x 960 view the MREC is 300 x 250 and centred, so its corner falls at x = (540 -
    // 300) / 2 = 120 and y = (960 - 250) / 2 = 355.
    front::AdOverlay::Box mrec = front::AdOverlay::MrecBox(w, h);
    EXPECT_NEAR(mrec.w, 300, 1e-3);
    EXPECT_NEAR(mrec.h, 250, 1e-3);
    EXPECT_NEAR(mrec.x + mrec.w / 2, w / 2, 1e-3);
    EXPECT_NEAR(mrec.y + mrec.h / 2, h / 2, 1e-3);
    front::AdOverlay::Box close = front::AdOverlay::CloseBox(w, h);
    EXPECT_GT(close.x, w / 2);
    EXPECT_GT(close.y, h * 0.8f);
    EXPECT_LE(close.x + close.w, w);
    EXPECT_LE(close.y + close.h, h);
    // Twice the size: everything scales with the view.
    EXPECT_NEAR(front::AdOverlay::MrecBox(2 * w, 2 * h).w, 600, 1e-3);
    // Nothing drawn yet: a press lands on the game.
    EXPECT_EQ(front::AdOverlay{}.HitTest({w / 2, h / 2}), front::AdOverlay::Hit::None);
}

TEST(AdOverlaySound, MutedOutputIsSilentAndEveryVoiceHoldsItsPlace) {
    front::SdlAudioBackend audio(false);
    auto clip = AudioClip::Make("s_music", 4.f);
    audio.Play(1, *clip, {});
    std::vector<float> out(2048);
    // The count is in floats, not stereo pairs: this takes the voice 512 samples into the clip,
    // and that is the place the mute has to keep.
    audio.Mix(out.data(), 512);
    audio.SetMuted(true);
    // Filled with ones, so that zeros afterwards prove that the muted mix wrote silence and did
    // not just leave the buffer alone.
    std::vector<float> silent(4096, 1.f);
    audio.Mix(silent.data(), 4096);
    for (float v : silent) ASSERT_EQ(v, 0.f);
    audio.SetMuted(false);
    // Unmuted it goes on from where it was: the same samples as a mix that was never muted.
    front::SdlAudioBackend fresh(false);
    fresh.Play(1, *clip, {});
    std::vector<float> a(512), b(512);
    // The second mix replaces the first, leaving samples 512 to 1023 in b. The muted voice must
    // give the same block; had it run on through the 4096 silent samples, it would resume at 4608.
    fresh.Mix(b.data(), 512);
    fresh.Mix(b.data(), 512);
    audio.Mix(a.data(), 512);
    EXPECT_EQ(a, b);
}

// Runs the real window over a small scene, a camera and one large button in the middle, with both
// application hooks connected to the fixture's counters and flag.
class AdOverlayWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a display this leaves SetUp early with app still null; a skip in SetUp also
        // keeps the test body from running.
        REQUIRE_DISPLAY();
        world.MakeCurrent();
        front::RunOptions o = fronttest::QuietRunOptions();
        // Returning true takes the event away from the game. Press and release are both taken
        // while covering is set, so the button is never left with half a click.
        o.interceptEvent = [this](front::WindowApp&, const SDL_Event& e) {
            return covering && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP);
        };
        o.drawOver = [this](front::WindowApp&, const front::ViewRect&) { ++drawnOver; };
        app = std::make_unique<front::WindowApp>(world, o);
        Node* cam = world.CreateNode("Main Camera");
        cam->tag = "MainCamera";
        // About (77, 153, 77) in bytes: dim enough in red to be told from the white MREC, yet
        // bright enough in green to be told from the advert's dark backdrop.
        cam->AddComponent<Camera>()->backgroundColor = {0.3f, 0.6f, 0.3f, 1};
        Node* canvas = world.CreateNode("Canvas");
        canvas->AddComponent<Canvas>();
        Node* b = world.CreateNode("Play", canvas);
        auto* rect = b->AddComponent<RectPosition>();
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->sizeDelta = {400, 400};
        rect->SetAnchoredPosition({0, 0});
        b->AddComponent<Image>();
        b->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
        // The first frame already passes through drawOver, which is what the drawnOver check at
        // the start of the drawing test relies on.
        app->Step();
    }

    // Draws the frame and the overlay, and reads the picture back (rows bottom-up).
    void Grab(const front::AdOverlayState& state) {
        auto& w = app->window();
        width = w.drawableWidth();
        height = w.drawableHeight();
        view = w.view();
        // The overlay goes on after the game's frame and into the same back buffer. The pixels are
        // read before anything swaps the buffers, because the back buffer's contents are undefined
        // after a swap.
        app->renderer().DrawFrame(world, view, width, height);
        overlay.Draw(app->renderer().batch(), app->renderer().text(), view, state);
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        front::gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        front::gl::ReadBuffer(GL_BACK);
        front::gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // A pixel of the view, in view pixels from its bottom-left corner.
    std::array<int, 3> At(float x, float y) const {
        // The picture covers the whole drawable, so the view's offset is added first. Rows already
        // run bottom-up as y does, and no flip is needed.
        int px = view.x + static_cast<int>(x), py = view.y + static_cast<int>(y);
        const uint8_t* p = &pixels[(static_cast<size_t>(py) * width + px) * 4];
        return {p[0], p[1], p[2]};
    }
    // Sends a click through SDL's own queue, so it takes the same way in as a real one. Press and
    // release get a Step each, which puts them in different frames.
    void Press(Vector2 screen) {
        // SDL's mouse events carry window coordinates, while callers give a point of the view.
        Vector2 w = app->window().ScreenToWindow(screen);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(app->window().sdl());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(std::lround(w.x));
            e.button.y = static_cast<Sint32>(std::lround(w.y));
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            app->Step();
        }
    }

    // Declared before app, which is built on it: members are destroyed in reverse order, so the
    // window goes first.
    World world;
    std::unique_ptr<front::WindowApp> app;
    front::AdOverlay overlay;
    front::ViewRect view;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0, clicks = 0, drawnOver = 0;
    bool covering = false;
};

TEST_F(AdOverlayWindow, DrawsTheBannerMrecAndAFullScreenAdvertWithItsCloseButton) {
    EXPECT_GT(drawnOver, 0) << "the application draws over every frame";
    const float w = static_cast<float>(app->window().view().w);
    const float h = static_cast<float>(app->window().view().h);
    front::AdOverlayState views;
    views.banner = front::AdOverlayState::View{{1.f, 0.92f, 0.016f, 1}, "AdMob Sandbox"};
    views.mrec = front::AdOverlayState::View{{1, 1, 1, 1}, "Lattice Exchange"};
    Grab(views);
    // A corner sample keeps clear of the label. The colour (1, 0.92, 0.016) comes to about (255,
    // 235, 4), within the limits below.
    auto banner = At(4, 4);
    EXPECT_GT(banner[0], 240);
    EXPECT_GT(banner[1], 220);
    EXPECT_LT(banner[2], 40) << "the yellow banner at the bottom";
    front::AdOverlay::Box m = front::AdOverlay::MrecBox(w, h);
    auto mrec = At(m.x + 4 * w / 540, m.y + 4 * w / 540);
    EXPECT_GT(mrec[0], 220) << "the light MREC box in the middle";
    auto above = At(w / 2, h * 0.9f);
    EXPECT_LT(above[0], 180) << "the game shows around them";
    // The point is in the middle of the MREC, yet the press still belongs to the game: banner and
    // MREC do not claim it.
    EXPECT_EQ(overlay.HitTest({w / 2, h / 2}), front::AdOverlay::Hit::None);

    front::AdOverlayState full = views;
    full.fullScreen =
        front::AdOverlayState::FullScreen{"REWARDED", "Orchard Bidding", 3.2, 0.4, true};
    Grab(full);
    // The uncovered background would show about 77 red and 153 green here, so both staying under
    // 60 means the backdrop hides it.
    auto backdrop = At(w * 0.15f, h * 0.6f);
    EXPECT_LT(backdrop[0], 60);
    EXPECT_LT(backdrop[1], 60) << "the advert covers the game";
    auto banner2 = At(4, 4);
    EXPECT_LT(banner2[1], 60) << "and the banner";
    front::AdOverlay::Box c = front::AdOverlay::CloseBox(w, h);
    auto close = At(c.x + 3, c.y + 3);
    EXPECT_GT(close[0], 200) << "the close button";
    // Two pixels in from the bar's left end, well inside the 0.4 that is filled.
    auto bar = At(w * 0.1f + 2, h * 0.3f + 2);
    EXPECT_GT(bar[0], 200) << "the progress bar's filled part";
    // HitTest is given no state and answers for the last Draw. The close button lies over the
    // advert, so its box has to win over the advert's.
    EXPECT_EQ(overlay.HitTest({c.x + c.w / 2, c.y + c.h / 2}), front::AdOverlay::Hit::Close);
    EXPECT_EQ(overlay.HitTest({w / 2, h / 2}), front::AdOverlay::Hit::Advert);
}

TEST_F(AdOverlayWindow, ACountdownOverTheGameDrawsWithoutHeapAllocations) {
    // The state refers to the network's own texts, as the window's presenter makes it.
    const std::string kind = "REWARDED", network = "Orchard Bidding", banner = "AdMob Sandbox";
    auto draw = [&](int frame) {
        front::AdOverlayState state;
        state.banner = front::AdOverlayState::View{{1, 1, 1, 1}, banner};
        // A cycle has 150 frames with the advert and 50 without. Frame 45 shows 5 - 45 / 30 = 3.5
        // seconds left and a progress of 45 / 150 = 0.3.
        if (frame % 200 < 150)
            state.fullScreen = front::AdOverlayState::FullScreen{
                kind, network, 5.0 - frame % 200 / 30.0, frame % 200 / 150.0, frame % 2 == 0};
        app->renderer().DrawFrame(world, app->window().view(), app->window().drawableWidth(),
                                  app->window().drawableHeight());
        overlay.Draw(app->renderer().batch(), app->renderer().text(), app->window().view(), state);
        // These frames are drawn without Step, so the end of the frame is announced to the text
        // renderer by hand.
        app->renderer().text().EndFrame();
    };
    // Without the hook the count would stay at zero and the test would pass without measuring
    // anything.
    ASSERT_TRUE(alloc_counter::hooked);
    alloc_counter::ownCodeOnly = true;  // the GL driver's mallocs are its own
    alloc_counter::Prepare();
    for (int i = 0; i < 200; ++i) draw(i);  // every label once: the texts are cached
    uint64_t allocations = 0;
    // Frames 200 to 399 repeat the first cycle exactly, even and odd frames included as 200 is
    // even, so no label here is new.
    for (int i = 200; i < 400; ++i) {
        alloc_counter::Counting counting(alloc_counter::Threads::This);
        draw(i);
        allocations += counting.Stop();
    }
    // The switch is global and would otherwise change what later tests count.
    alloc_counter::ownCodeOnly = false;
    EXPECT_EQ(allocations, 0u) << "heap allocations while the advert counts down over 200 frames";
}

TEST_F(AdOverlayWindow, AnEventTheApplicationTakesNeverReachesTheGame) {
    const Vector2 centre{static_cast<float>(app->window().view().w) / 2,
                         static_cast<float>(app->window().view().h) / 2};
    // Shows that a press at this point does reach the button; without it, the unchanged count
    // below could just be a miss.
    Press(centre);
    EXPECT_EQ(clicks, 1);
    covering = true;
    Press(centre);
    EXPECT_EQ(clicks, 1) << "the advert over the game takes the press";
    covering = false;
    // Exactly one more click: the press taken earlier was neither kept for later nor left the
    // button stuck.
    Press(centre);
    EXPECT_EQ(clicks, 2);
}

}  // namespace
