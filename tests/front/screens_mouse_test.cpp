// The screens between the runs played with the mouse. Every button a screen shows takes a press
// at its centre through the window's input path (a button whose press lands on a button inside
// it passes it on); and a won level is clicked through its win and unlock screens with SDL mouse
// events until the next level starts.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "content/level_loader.hpp"
#include "display.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/ui_watch.hpp"
#include "front/input_bridge.hpp"
#include "front/window.hpp"
#include "front/window_app.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/store.hpp"
#include "game/state/game_constants.hpp"
#include "quiet_options.hpp"

using namespace sugarloop;
using engine::Node;
using engine::Vector2;

namespace {

Node* Find(Node* root, std::string_view name) {
    return root ? root->FindBelow(name) : nullptr;
}

bool Shown(const engine::NodeRef& n) {
    return n && n->activeInHierarchy();
}

Vector2 Centre(const Node& n) {
    return n.GetComponent<engine::RectPosition>()->ScreenRect().center();
}

bool Clickable(const Node* n) {
    auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
    return b && n->activeInHierarchy() && b->IsInteractable();
}

// One view of a screen: how the game brings it up, the panel on top, and the buttons it must
// show.
struct View {
    const char* name;
    std::function<void(engine::World&, GameManager&)> open;
    const char* panel;
    std::vector<const char*> buttons;
    std::function<void(engine::Preferences&)> prepare = nullptr;
};

void RunSeconds(engine::World& w, float seconds) {
    for (float t = 0; t < seconds; t += 1.f / 60.f) w.Frame(1.f / 60.f);
}

std::vector<View> Views() {
    auto unlock = [](engine::World& w, GameManager& gm) {
        gm.ShowUnlockPanel();
        RunSeconds(w, 1.8f);  // the fill, then the skip button
    };
    // The advert offers can be pressed only while a rewarded advert is ready.
    auto prize = [](engine::World& w, GameManager& gm) {
        GameConstants::isRewardedAdReady = true;
        gm.ShowDailyRewardPanel();
        RunSeconds(w, 1.5f);  // the box opens
    };
    return {
        {"win",
         [](engine::World& w, GameManager& gm) {
             GameConstants::isRewardedAdReady = true;
             SnakeController::m_cash = 50;
             gm.ScoreMultiplier();
             w.Frame(1.f / 60.f);
         },
         "WinMultiplier",
         {"MultiplierBar", "MultiplyButton", "CollectButton", "WatchAdButton"}},
        {"unlock", unlock, "UnlockShape", {"SkipButton"}},
        {"claim",
         unlock,
         "ClaimPanel",
         {"NoThanks"},
         [](engine::Preferences& p) { p.SetFloat("Render", 0.2f); }},
        {"store",
         [](engine::World& w, GameManager& gm) {
             GameConstants::isRewardedAdReady = true;
             gm.ShowStore();
             w.Frame(1.f / 60.f);
         },
         "Store",
         {"Close", "ShapesTab", "HandsTab", "CashButton", "FreeButton"},
         [](engine::Preferences& p) { p.SetInt("Coins", 1600); }},
        {"use now",
         [](engine::World& w, GameManager& gm) {
             gm.ShowStore();
             w.Frame(1.f / 60.f);
             gm.ui_Store->GetComponent<Store>()->UnlockWithCash(0);
             w.Frame(1.f / 60.f);
         },
         "UseNowPanel",
         {"Use", "Later"},
         [](engine::Preferences& p) { p.SetInt("Coins", 1600); }},
        {"store tutorial",
         [](engine::World& w, GameManager& gm) {
             gm.showTutorial = true;
             gm.ShowStore();
             w.Frame(1.f / 60.f);
         },
         "TutorialPanel",
         {"TutorialCashButton"},
         [](engine::Preferences& p) { p.SetInt("Coins", 1600); }},
        {"revive",
         [](engine::World& w, GameManager& gm) {
             GameConstants::isRewardedAdReady = true;
             gm.LevelFail();
             w.Frame(1.f / 60.f);
         },
         "LevelFail",
         {"Revive"}},
        {"game over",
         [](engine::World& w, GameManager& gm) {
             GameConstants::isRewardedAdReady = false;
             gm.LevelFail();
             w.Frame(1.f / 60.f);
         },
         "LevelFail",
         {"Retry"}},
        {"bonus offer",
         [](engine::World& w, GameManager& gm) {
             GameConstants::isRewardedAdReady = true;
             gm.ui_BonusPlayUI->SetActive(true);
             w.Frame(1.f / 60.f);
         },
         "BonusPlay",
         {"PlayBonus", "Skip"}},
        {"prize due", prize, "DailyRewardPanel", {"Claim", "DoubleClaim", "CloseWindow"}},
        {"prize waiting",
         prize,
         "DailyRewardPanel",
         {"GetNow", "Close", "CloseWindow"},
         [](engine::Preferences& p) {
             p.SetInt("RewardDay", 1);
             p.SetInt("LastReward", 1);
             p.SetString("LastRewardTime", "2099-01-01T00:00:00.0000000+00:00");
         }},
        {"name panel",
         [](engine::World& w, GameManager& gm) {
             gm.OpenDrawPanel();
             w.Frame(1.f / 60.f);
         },
         "DrawPanel",
         {"Close"}},
    };
}

class ScreenButtons : public ::testing::TestWithParam<size_t> {};

TEST_P(ScreenButtons, EveryShownButtonTakesAPressAtItsCentre) {
    const View view = Views()[GetParam()];
    engine::World world;
    world.MakeCurrent();
    world.input().SetScreenSize({540, 960});
    GameConstants::InitializeConstants();
    if (view.prepare) view.prepare(world.prefs());
    content::RegisterScenes(world);
    world.scenes().LoadNow(content::kGameplayScene);
    RunSeconds(world, 0.1f);  // the level is set up and every screen has had its first tick
    GameManager* gm = GameManager::inst.get();
    ASSERT_NE(gm, nullptr);
    view.open(world, *gm);

    Node* hud = Find(gm->gameplayUI.get(), view.panel);
    ASSERT_NE(hud, nullptr) << view.panel;
    ASSERT_TRUE(hud->activeInHierarchy()) << view.panel << " is up";
    for (const char* name : view.buttons) {
        // The first shown one of that name: a screen's panels reuse names ("Close").
        Node* b = nullptr;
        for (engine::Button* c : hud->GetComponentsInChildren<engine::Button>(true))
            if (c->node().name == name && c->node().activeInHierarchy()) b = b ? b : &c->node();
        ASSERT_NE(b, nullptr) << name << " is shown";
        EXPECT_TRUE(Clickable(b)) << name << " can be pressed";
    }
    // The mouse's own path: a press at the centre of every button the panel on top shows holds
    // that button, or the button inside it that takes its presses; a release elsewhere clicks
    // nothing.
    front::InputBridge mouse(world, nullptr);
    int checked = 0;
    for (engine::Button* b : hud->GetComponentsInChildren<engine::Button>(false)) {
        if (!Clickable(&b->node())) continue;
        mouse.PointerDown(Centre(b->node()));
        const engine::Button* held = mouse.pressedButton();
        bool ok = held == b;
        for (const Node* n = held ? &held->node() : nullptr; n && !ok; n = n->parent())
            ok = n == &b->node();
        EXPECT_TRUE(ok) << engine::NodePath(b->node()) << " is covered by "
                        << (held ? engine::NodePath(held->node()) : std::string("nothing"));
        mouse.PointerUp({-100, -100});
        ++checked;
    }
    EXPECT_GE(checked, static_cast<int>(view.buttons.size()));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenButtons, ::testing::Range<size_t>(0, Views().size()),
                         [](const auto& info) {
                             std::string n = Views()[info.param].name;
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

// A short straight level: the run reaches the finish about 1 s after it starts.
constexpr const char* kShortRun = R"({
  "name": "Short Run", "length": 80,
  "items": [{"kind": "donut", "x": 0, "z": 10}, {"kind": "endline", "z": 25},
            {"kind": "face", "character": "Poppy", "z": 40}]
})";

class WindowScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        world.MakeCurrent();
        front::RunOptions o = fronttest::QuietRunOptions();
        app = std::make_unique<front::WindowApp>(world, o);
        const content::LevelPlan plan =
            content::ParseLevel(kShortRun, "short_run.json", content::SceneLevelRules());
        content::ContentOptions c;
        c.regular.assign(24, plan);
        c.bonus = {plan};
        content::RegisterScenes(world, c);
        world.scenes().LoadNow(content::kBootScene);
    }

    // Frames until `done` holds, at most `seconds` of game time.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            app->Step();
        }
        return done();
    }
    void Push(Uint32 type, Vector2 screen) {
        const Vector2 w = app->window().ScreenToWindow(screen);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(app->window().sdl());
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = static_cast<Sint32>(std::lround(w.x));
            e.motion.y = static_cast<Sint32>(std::lround(w.y));
        } else {
            e.button.windowID = SDL_GetWindowID(app->window().sdl());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(std::lround(w.x));
            e.button.y = static_cast<Sint32>(std::lround(w.y));
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Click(const Node& button) {
        const Vector2 c = Centre(button);
        Push(SDL_MOUSEBUTTONDOWN, c);
        app->Step();
        Push(SDL_MOUSEBUTTONUP, c);
        app->Step();
    }
    // A click of the mouse that lands before the next frame: down and up in one go.
    void ClickBeforeTheNextFrame(const Node& button) {
        const Vector2 c = Centre(button);
        Push(SDL_MOUSEBUTTONDOWN, c);
        Push(SDL_MOUSEBUTTONUP, c);
        app->Step();
    }
    // Plays level 1 to its win screen; the frame that shows it has just run.
    void WinLevelOne() {
        ASSERT_TRUE(StepUntil([&] { return WaitingForStart(); }, 6)) << "level 1 is set up";
        StartRun();
        ASSERT_TRUE(StepUntil([&] { return GameConstants::IsPlayerMoving; }, 1));
        ASSERT_TRUE(StepUntil([&] { return Shown(Gm()->ui_winMultiplier); }, 15))
            << "the level is won";
    }
    void ExpectFirstFrameClickPays(const char* button, int credited) {
        WinLevelOne();
        if (HasFatalFailure()) return;
        const int coins = world.prefs().GetInt("Coins", -1);
        Node* b = Find(Gm()->ui_winMultiplier.get(), button);
        ASSERT_TRUE(Clickable(b));
        ClickBeforeTheNextFrame(*b);
        EndDrag();
        ASSERT_TRUE(StepUntil([&] { return Shown(Gm()->ui_unlockShape); }, 3))
            << "the win screen hands over";
        EXPECT_EQ(world.prefs().GetInt("Coins", -1), coins + credited);
    }
    // The finger goes down on the track and drags a little: the run starts.
    void StartRun() {
        const Vector2 s = world.input().screenSize();
        Push(SDL_MOUSEBUTTONDOWN, {s.x * 0.5f, s.y * 0.4f});
        app->Step();
        for (int i = 1; i <= 6; ++i) {
            Push(SDL_MOUSEMOTION, {s.x * 0.5f + static_cast<float>(i % 2), s.y * 0.4f});
            app->Step();
        }
    }
    void EndDrag() {
        const Vector2 s = world.input().screenSize();
        Push(SDL_MOUSEBUTTONUP, {s.x * 0.5f, s.y * 0.4f});
        app->Step();
    }
    GameManager* Gm() const { return GameManager::inst.get(); }
    bool WaitingForStart() {
        GameManager* gm = Gm();
        SnakeController* snake = gm ? gm->PlayerController.get() : nullptr;
        return world.scenes().activeIndex() == content::kGameplayScene && snake &&
               snake->IsWaitingForStart() && Shown(gm->ui_swipe);
    }

    engine::World world{engine::WorldConfig{.seed = 1}};
    std::unique_ptr<front::WindowApp> app;
};

// The win screen's controls clicked in the very frame it appears, before it has had a tick of
// its own, pay what the same click a frame later pays (the pointer starts in a 2x zone): never
// less than the plain earnings of 116.
TEST_F(WindowScreens, AStopOfThePointerClickedOnTheWinScreensFirstFramePaysTheMultipliedWin) {
    ExpectFirstFrameClickPays("MultiplierBar", 2 * 116);
}

TEST_F(WindowScreens, ACollectClickedOnTheWinScreensFirstFramePaysThePlainWin) {
    ExpectFirstFrameClickPays("CollectButton", 116);
}

TEST_F(WindowScreens, AWonLevelIsClickedThroughItsScreensToTheNextLevel) {
    ASSERT_TRUE(StepUntil([&] { return WaitingForStart(); }, 6)) << "level 1 is set up";
    EXPECT_EQ(Gm()->m_currentLevel, 1);
    StartRun();
    ASSERT_TRUE(StepUntil([&] { return GameConstants::IsPlayerMoving; }, 1)) << "the run starts";
    ASSERT_TRUE(StepUntil([&] { return Shown(Gm()->ui_winMultiplier); }, 15)) << "the level is won";
    EndDrag();
    // Money 1 + the starting donut 5 + the donut 5 = 11; the face eats both at 10x and 11x:
    // 11 + 50 + 55 = 116 on the win screen; collecting credits it to the 100 coins.
    const int coins = world.prefs().GetInt("Coins", -1);
    EXPECT_EQ(coins, 100);
    Node* collect = Find(Gm()->ui_winMultiplier.get(), "CollectButton");
    ASSERT_TRUE(StepUntil([&] { return Clickable(collect); }, 1));
    Click(*collect);

    ASSERT_TRUE(StepUntil([&] { return Shown(Gm()->ui_unlockShape); }, 3))
        << "the win screen hands over to the unlock screen";
    EXPECT_EQ(world.prefs().GetInt("Coins", -1), 100 + 116);
    Node* skip = Find(Gm()->ui_unlockShape.get(), "SkipButton");
    ASSERT_TRUE(StepUntil([&] { return Clickable(skip); }, 3)) << "the bar has filled";
    Click(*skip);

    ASSERT_TRUE(StepUntil([&] { return WaitingForStart(); }, 2)) << "level 2 is set up";
    EXPECT_FALSE(Shown(Gm()->ui_winMultiplier));
    EXPECT_FALSE(Shown(Gm()->ui_unlockShape));
    EXPECT_EQ(Gm()->m_currentLevel, 2);
    EXPECT_EQ(world.prefs().GetInt("Level", 0), 2);
    StartRun();
    EXPECT_TRUE(StepUntil([&] { return GameConstants::IsPlayerMoving; }, 1))
        << "the next level starts";
    EndDrag();
}

}  // namespace
