// The notice over the game while progress is not being saved, and after a damaged save was set
// aside: what it says and when, and that the window draws it.
#include "front/saving_notice.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "display.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/render/camera.hpp"
#include "front/gl.hpp"
#include "front/renderer.hpp"
#include "front/window_app.hpp"

namespace {

using front::SavingNotice;

engine::SavingStatus Status(engine::SavingState state, std::filesystem::path damaged = {}) {
    return {state, state == engine::SavingState::NotSaving ? "disk full" : "", damaged};
}

TEST(SavingNoticeTest, SaysWhatThePlayerNeedsToKnowAndWhen) {
    using engine::SavingState;
    struct Step {
        engine::SavingStatus status;
        double seconds;
        const char* text;
    };
    const Step steps[] = {
        {Status(SavingState::Saving), 0, ""},
        {Status(SavingState::SetAsideDamaged, "prefs.sqlite3.damaged-1"), 1,
         SavingNotice::kDamaged},
        {Status(SavingState::SetAsideDamaged, "prefs.sqlite3.damaged-1"), 8.9,
         SavingNotice::kDamaged},
        // Saving fails later on: that matters more.
        {Status(SavingState::NotSaving, "prefs.sqlite3.damaged-1"), 9, SavingNotice::kNotSaving},
        {Status(SavingState::SetAsideDamaged, "prefs.sqlite3.damaged-1"), 9.5, ""},  // said once
        {Status(SavingState::NotSaving), 30, SavingNotice::kNotSaving},
        {Status(SavingState::Saving), 31, ""},  // the disk took the store again
    };
    SavingNotice notice;
    for (const Step& s : steps) {
        notice.Update(s.status, s.seconds);
        EXPECT_EQ(notice.text(), s.text) << "at " << s.seconds << " s";
    }
}

class SavingNoticeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        dir = std::filesystem::temp_directory_path() /
              ("sl_saving_notice_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Opens a window over a world with this store, runs a frame and reads the picture back.
    void Show(std::unique_ptr<engine::Preferences> prefs) {
        world.MakeCurrent();
        world.AttachPreferences(std::move(prefs));
        front::RunOptions o;
        o.sound = false;
        o.window.vsync = false;
        o.paceToWallClock = false;
        app = std::make_unique<front::WindowApp>(world, o);
        engine::Node* cam = world.CreateNode("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<engine::Camera>()->backgroundColor = {0.2f, 0.6f, 0.9f, 1};
        app->Step();
        auto& w = app->window();
        const int width = w.drawableWidth(), height = w.drawableHeight();
        view = w.view();
        // The frame again, as Render draws it, then read before the swap.
        app->renderer().DrawFrame(world, view, width, height);
        const_cast<SavingNotice&>(app->savingNotice())
            .Draw(app->renderer().batch(), app->renderer().text(), view);
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        front::gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
        front::gl::ReadBuffer(GL_BACK);
        front::gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        rowWidth = width;
    }
    // Pixels of the notice's box that are neither the sky blue of the camera nor near it.
    int NoticePixels() const {
        const SavingNotice::Box b =
            SavingNotice::BoxFor(static_cast<float>(view.w), static_cast<float>(view.h));
        int dark = 0;
        for (int y = static_cast<int>(b.y) + 2; y < static_cast<int>(b.y + b.h) - 2; ++y)
            for (int x = static_cast<int>(b.x) + 2; x < static_cast<int>(b.x + b.w) - 2; ++x) {
                const uint8_t* p =
                    &pixels[(static_cast<size_t>(y + view.y) * rowWidth + x + view.x) * 4];
                dark += p[2] < 100;  // the sky is 230 in blue
            }
        return dark;
    }

    std::filesystem::path dir;
    engine::World world;
    std::unique_ptr<front::WindowApp> app;
    front::ViewRect view{};
    std::vector<uint8_t> pixels;
    int rowWidth = 0;
};

TEST_F(SavingNoticeWindow, ShownWhileTheSavePlaceCannotBeWritten) {
    // A save directory that cannot be made (its parent is a file) holds for root too, where
    // permission bits would not.
    std::ofstream(dir / "file") << "x";
    Show(engine::Preferences::OpenDefault(dir / "file" / "save"));
    ASSERT_EQ(world.prefs().savingStatus().state, engine::SavingState::NotSaving);
    EXPECT_EQ(app->savingNotice().text(), SavingNotice::kNotSaving);
    EXPECT_GT(NoticePixels(), 1000) << "the notice's box is drawn over the game";
}

TEST_F(SavingNoticeWindow, ADamagedSaveSetAsideIsToldOnce) {
    std::ofstream(dir / engine::Preferences::kFileName) << std::string(4096, 'z');
    Show(engine::Preferences::OpenDefault(dir));
    ASSERT_EQ(world.prefs().savingStatus().state, engine::SavingState::SetAsideDamaged);
    EXPECT_EQ(app->savingNotice().text(), SavingNotice::kDamaged);
    EXPECT_GT(NoticePixels(), 1000);
}

TEST_F(SavingNoticeWindow, NothingWhileSaving) {
    Show(engine::Preferences::OpenDefault(dir));
    EXPECT_EQ(app->savingNotice().text(), "");
    EXPECT_EQ(NoticePixels(), 0);
}

}  // namespace
