// The player options in the window: fullscreen follows the saved setting from the first frames
// of a start and F11 switches and saves it; the arrow keys and A/D steer the head as a drag does.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "content/content.hpp"
#include "display.hpp"
#include "engine/app/application.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/prefs/sqlite_backend.hpp"
#include "front/window_app.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/state/game_constants.hpp"
#include "quiet_options.hpp"

using namespace sugarloop;

namespace {

// One start of the game in the window over a preference file.
struct Start {
    // The fixed seed gives each start the same game. The world stands before app so that it
    // outlives the window built on it.
    engine::World world{engine::WorldConfig{.seed = 1}};
    std::unique_ptr<front::WindowApp> app;

    explicit Start(const std::filesystem::path& prefsFile) {
        std::string whyNot;
        // A constructor cannot use ASSERT, so a failed open is recorded with its reason and the
        // start goes on without the saved preferences.
        auto backend = engine::SqliteBackend::Open(prefsFile, whyNot);
        EXPECT_TRUE(backend) << whyNot;
        if (backend)
            world.AttachPreferences(std::make_unique<engine::Preferences>(std::move(backend)));
        world.MakeCurrent();
        // The window comes after the preferences, so the saved fullscreen setting is there for it
        // to read, and before the first scene is loaded.
        app = std::make_unique<front::WindowApp>(world, fronttest::QuietRunOptions());
        content::RegisterScenes(world);
        world.scenes().LoadNow(content::kBootScene);
    }
    // Counts game frames at 60 a second, not real time: 0.5 seconds is at most 30 steps. The
    // condition is tried before each step and once more after the last, so one that already holds
    // costs no step.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            app->Step();
        }
        return done();
    }
    // This just queues the event; the game sees it at the next Step.
    void Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(app->window().sdl());
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    bool SdlFullscreen() const {
        // Asks SDL itself, as a check on what the window reports. The flag is made of several
        // bits, and a window in either kind of fullscreen gives a non-zero result.
        return (SDL_GetWindowFlags(app->window().sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    bool WaitingForStart() {
        GameManager* gm = GameManager::inst.get();
        // There may be no manager or controller while scenes load. A non-null snake implies a
        // non-null gm, which is why gm is used below without a test of its own.
        SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
        return world.scenes().activeIndex() == content::kGameplayScene && snake &&
               snake->IsWaitingForStart() && gm->ui_swipe && gm->ui_swipe->activeInHierarchy();
    }
    engine::Node* Head() const {
        GameManager* gm = GameManager::inst.get();
        return gm && gm->PlayerController ? &gm->PlayerController->node() : nullptr;
    }
};

class WindowOptions : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        // The process id keeps test programs running side by side out of each other's preferences.
        dir = std::filesystem::temp_directory_path() /
              ("sugarloop_options_" + std::to_string(getpid()));
        // Clears what an earlier run may have left. The directory is not made again here, so
        // opening the preference file has to create it.
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

}  // namespace

TEST_F(WindowOptions, FullscreenIsSwitchedByF11AndRememberedAtTheNextStart) {
    const auto file = dir / "prefs.sqlite3";
    {
        // Each start lives in its own block, so its window and preference file are closed before
        // the next one opens the same file.
        Start first(file);
        first.app->Step();
        EXPECT_FALSE(first.app->window().fullscreen()) << "a fresh game opens in a window";
        first.Key(SDLK_F11, true);
        first.Key(SDLK_F11, false);
        ASSERT_TRUE(first.StepUntil([&] { return first.app->window().fullscreen(); }, 1))
            << "F11 fills the screen";
        EXPECT_TRUE(first.SdlFullscreen());
        // The fallback of -1 tells a setting that was never saved from a saved 0.
        EXPECT_EQ(first.world.prefs().GetInt("Fullscreen", -1), 1) << "and saves it";
        first.app->Step();  // the frame's changes are committed at its end
    }
    {
        Start second(file);
        ASSERT_TRUE(second.StepUntil([&] { return second.app->window().fullscreen(); }, 0.5))
            << "the next start fills the screen from its first frames";
        EXPECT_TRUE(second.SdlFullscreen());
        // Switched off, it stays off at the start after.
        second.Key(SDLK_F11, true);
        second.Key(SDLK_F11, false);
        ASSERT_TRUE(second.StepUntil([&] { return !second.app->window().fullscreen(); }, 1));
        EXPECT_EQ(second.world.prefs().GetInt("Fullscreen", -1), 0);
        // Commits the 0 before this start closes; the third start depends on it.
        second.app->Step();
    }
    Start third(file);
    // 30 frames are the same half second the second start was given to fill the screen, so a late
    // switch would show here.
    for (int i = 0; i < 30; ++i) third.app->Step();
    EXPECT_FALSE(third.app->window().fullscreen());
}

TEST_F(WindowOptions, ArrowKeysAndADSteerTheHeadAndTheFirstKeyStartsTheRun) {
    Start s(dir / "prefs.sqlite3");
    ASSERT_TRUE(s.StepUntil([&] { return s.WaitingForStart(); }, 6)) << "level 1 is set up";
    engine::Node* head = s.Head();
    ASSERT_TRUE(head);
    const float x0 = head->position().x;
    struct Case {
        SDL_Keycode key;
        // Right and left take turns, so the head goes out about 2.4 units and comes back; two
        // moves to the right in a row would add up to 4.8.
        float direction;
    } cases[] = {{SDLK_RIGHT, 1}, {SDLK_LEFT, -1}, {SDLK_d, 1}, {SDLK_a, -1}};
    float x = x0;
    for (const Case& c : cases) {
        s.Key(c.key, true);
        for (int i = 0; i < 12; ++i) s.app->Step();  // 0.2 s: 2.4 units, inside the track
        s.Key(c.key, false);
        // One more frame lets the release take effect before the distance is measured; the limits
        // of 1.5 and 3 leave room for it.
        s.app->Step();
        const float moved = head->position().x - x;
        // Multiplying by the direction makes a correct move positive either way: -2.4 to the left
        // times -1 is 2.4.
        EXPECT_GT(moved * c.direction, 1.5f) << SDL_GetKeyName(c.key) << " moved " << moved;
        EXPECT_LT(moved * c.direction, 3.f) << SDL_GetKeyName(c.key) << " moved " << moved;
        // The next key is measured from where this one left the head, so small differences do not
        // add up.
        x = head->position().x;
        EXPECT_TRUE(GameConstants::IsPlayerMoving) << "the first key started the run";
    }
    // Released, the head holds its line.
    for (int i = 0; i < 10; ++i) s.app->Step();
    // Exact equality is meant: ten frames without a key must not move the head sideways at all.
    EXPECT_EQ(head->position().x, x);
}
