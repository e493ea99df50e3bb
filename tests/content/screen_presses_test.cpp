// Presses on the screens between the runs of the gameplay scene. Every button whose press shows
// a rewarded advert can be pressed only while one is ready. And every button of every screen,
// pressed at the first frame it can be pressed (a screen that has not had its first tick yet),
// does what the same press one frame later does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "content/content.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/ui_query.hpp"
#include "engine/ui/ui_watch.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/store.hpp"
#include "game/services/ads_button.hpp"
#include "game/services/advert_gate.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;
using engine::Node;

namespace {

// An ad network with a rewarded advert always ready; a shown advert is watched to the end at
// once when `grants` is set.
class ReadyNetwork : public engine::Behaviour<ReadyNetwork, AdNetwork> {
  public:
    int rewardedShown = 0;
    bool grants = false;
    void ShowInterstitial() override {}
    bool ShowRewardedAd(std::function<void()> onReward) override {
        ++rewardedShown;
        if (grants && onReward) onReward();
        return true;
    }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowMrec() override {}
    void HideMrec() override {}
};

constexpr float kFrame = 1.f / 60.f;

void RunSeconds(engine::World& w, float seconds) {
    for (float t = 0; t < seconds; t += kFrame) w.Frame(kFrame);
}

Node* Find(Node* root, std::string_view name) {
    return root ? root->FindBelow(name) : nullptr;
}

// The gameplay scene with a rewarded advert ready, loaded but not yet run when `run` is false.
struct Game {
    engine::World world;
    GameManager* gm = nullptr;
    engine::Handle<ReadyNetwork> net;  // gone with the scene when a press reloads it

    explicit Game(const std::function<void(engine::Preferences&)>& prepare = nullptr,
                  bool run = true) {
        world.MakeCurrent();
        world.input().SetScreenSize({540, 960});
        GameConstants::InitializeConstants();
        if (prepare) prepare(world.prefs());
        content::RegisterScenes(world);
        world.scenes().LoadNow(content::kGameplayScene);
        net = world.CreateNode("ReadyNetwork")->AddComponent<ReadyNetwork>();
        Plug();
        if (run) RunSeconds(world, 0.1f);
        gm = GameManager::inst.get();
    }
    void Plug() {
        AdvertGate::network = net.get();
        GameConstants::isMaxInitialized = true;
        GameConstants::isRewardedAdReady = true;
    }
    std::vector<engine::Button*> Buttons() {
        return gm->gameplayUI->GetComponentsInChildren<engine::Button>(true);
    }
};

bool Pressable(const engine::Button* b) {
    return b && b->IsInteractable() && b->node().GetComponent<engine::RectPosition>();
}

// Whether a finger on the centre of `b` reaches it (or the button inside it that takes its
// presses).
bool Reaches(engine::World& w, engine::Button* b) {
    const auto centre = b->node().GetComponent<engine::RectPosition>()->ScreenRect().center();
    engine::Button* reached = engine::ui::ButtonAt(w, centre);
    for (Node* n = reached ? &reached->node() : nullptr; n; n = n->parent())
        if (n == &b->node()) return true;
    return false;
}

}  // namespace

TEST(RewardedOffers, EveryButtonThatShowsARewardedAdvertIsPressableOnlyWhileOneIsReady) {
    std::vector<std::string> offers;
    const size_t count = Game().Buttons().size();
    ASSERT_GT(count, 40u);
    for (size_t i = 0; i < count; ++i) {
        Game g;
        engine::Button* b = g.Buttons()[i];
        const std::string path = engine::NodePath(b->node());
        SCOPED_TRACE(path);
        // Shown as the game would show it, then pressed.
        std::vector<Node*> chain;
        for (Node* n = &b->node(); n && n != g.gm->gameplayUI.get(); n = n->parent())
            chain.insert(chain.begin(), n);
        for (Node* n : chain) n->SetActive(true);
        g.world.Frame(kFrame);
        if (!b->IsInteractable()) continue;
        b->Click();
        g.world.Frame(kFrame);
        if (!g.net || g.net->rewardedShown == 0) continue;
        offers.push_back(b->node().name);

        AdsButton* gate = nullptr;
        for (AdsButton* a : g.world.FindObjectsOfType<AdsButton>(true))
            if (a->ClickableButton.get() == b || a->AdIcon.get() == b) gate = a;
        ASSERT_NE(gate, nullptr) << "a rewarded offer with nothing keeping it to a ready advert";
        // Shown with no advert ready it cannot be pressed; shown with one it can.
        for (Node* n : chain) n->SetActive(true);
        GameConstants::isRewardedAdReady = false;
        gate->node().SetActive(false);
        gate->node().SetActive(true);
        EXPECT_FALSE(b->interactable) << "pressable with no advert ready";
        GameConstants::isRewardedAdReady = true;
        gate->node().SetActive(false);
        gate->node().SetActive(true);
        EXPECT_TRUE(b->interactable) << "not pressable with an advert ready";
    }
    // The walk finds every kind of offer the screens make.
    for (const char* name :
         {"MultiplyButton", "WatchAdButton", "UnlockButton", "ClaimButton", "FreeButton",
          "AdUnlock", "DoubleClaim", "GetNow", "PlayBonus", "Revive"})
        EXPECT_NE(std::find(offers.begin(), offers.end(), name), offers.end()) << name;
}

namespace {

// One view of a screen: how the game brings it up and where its buttons are. A view opened at
// load is pressed before the scene's first frame.
struct View {
    const char* name;
    std::function<void(engine::World&, GameManager&)> open;
    const char* panel;  // where its buttons are; empty: the whole HUD
    std::function<void(engine::Preferences&)> prepare = nullptr;
    std::vector<const char*> only = {};  // the buttons to press, when not all of the panel's
    bool atLoad = false;
};

std::vector<View> Views() {
    auto nothing = [](engine::World&, GameManager&) {};
    auto win = [](engine::World&, GameManager& gm) {
        SnakeController::m_cash = 150;
        gm.ScoreMultiplier();
    };
    auto unlock = [](engine::World&, GameManager& gm) { gm.ShowUnlockPanel(); };
    auto store = [](engine::World&, GameManager& gm) { gm.ShowStore(); };
    auto coins = [](engine::Preferences& p) { p.SetInt("Coins", 1600); };
    auto prize = [](engine::World&, GameManager& gm) { gm.ShowDailyRewardPanel(); };
    return {
        {"start_screen_at_load",
         nothing,
         "",
         [](engine::Preferences& p) {
             p.SetInt("Level", 4);
             p.SetInt("Coins", 0);
         },
         {"IncreaseSpeed", "IncreaseScore", "Shield", "MagnetButton", "StoreButton",
          "DailyRewardButton", "SettingButton"},
         true},
        {"win", win, "WinMultiplier"},
        {"unlock", unlock, "UnlockShape"},
        {"claim", unlock, "ClaimPanel", [](engine::Preferences& p) { p.SetFloat("Render", 0.2f); }},
        {"store", store, "Store", coins},
        {"use_now",
         [](engine::World& w, GameManager& gm) {
             gm.ShowStore();
             w.Frame(kFrame);
             gm.ui_Store->GetComponent<Store>()->UnlockWithCash(0);
         },
         "UseNowPanel", coins},
        {"store_tutorial",
         [](engine::World&, GameManager& gm) {
             gm.showTutorial = true;
             gm.ShowStore();
         },
         "TutorialPanel", coins},
        {"fail", [](engine::World&, GameManager& gm) { gm.LevelFail(); }, "LevelFail"},
        {"bonus_offer", [](engine::World&, GameManager& gm) { gm.ui_BonusPlayUI->SetActive(true); },
         "BonusPlay"},
        {"prize_due", prize, "DailyRewardPanel"},
        {"prize_waiting", prize, "DailyRewardPanel",
         [](engine::Preferences& p) {
             p.SetInt("RewardDay", 1);
             p.SetInt("LastReward", 1);
             p.SetString("LastRewardTime", "2099-01-01T00:00:00.0000000+00:00");
         }},
        {"name_panel", [](engine::World&, GameManager& gm) { gm.OpenDrawPanel(); }, "DrawPanel"},
    };
}

// What a press leaves behind that a player keeps: the store (less the claim's own clock time)
// and the boosts bought for the run.
std::string Outcome(engine::World& w) {
    std::ostringstream out;
    for (const engine::PrefEntry& e : w.prefs().Entries()) {
        if (e.key == "LastRewardTime") continue;
        out << e.key << '=';
        std::visit([&](const auto& v) { out << v; }, e.value);
        out << ' ';
    }
    out << "scoreToAdd=" << GameConstants::scoreToAdd << " shieldTime=" << GameConstants::shieldTime
        << " magnet=" << GameConstants::magnetRecieved;
    return out.str();
}

struct Pressed {
    bool pressed = false;
    int coinsBefore = 0;
    std::string outcome;
};

// The view opened in a fresh game; the button at `index` of its panel pressed at the first frame
// it can be pressed, or `later` frames after that.
Pressed PressAt(const View& view, size_t index, int later) {
    Game g(view.prepare, !view.atLoad);
    g.net->grants = true;
    GameManager* gm = GameManager::inst.get();
    if (!gm) return {};
    view.open(g.world, *gm);
    Node* panel = *view.panel ? Find(gm->gameplayUI.get(), view.panel) : gm->gameplayUI.get();
    if (!panel) return {};
    engine::Button* b = panel->GetComponentsInChildren<engine::Button>(true)[index];
    Pressed p;
    p.coinsBefore = g.world.prefs().GetInt("Coins", 100);
    for (int f = 0; f < 200 && !(Pressable(b) && Reaches(g.world, b)); ++f) g.world.Frame(kFrame);
    if (!Pressable(b) || !Reaches(g.world, b)) return p;
    for (int f = 0; f < later; ++f) g.world.Frame(kFrame);
    if (!Pressable(b) || !Reaches(g.world, b)) return p;
    const auto centre = b->node().GetComponent<engine::RectPosition>()->ScreenRect().center();
    p.pressed = engine::ui::Press(g.world, centre);
    RunSeconds(g.world, 2.6f);
    p.outcome = Outcome(g.world);
    return p;
}

class FirstFramePress : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(FirstFramePress, EveryButtonPressedAtItsFirstFrameDoesWhatAPressAFrameLaterDoes) {
    const View view = Views()[GetParam()];
    std::vector<std::string> names;
    {
        Game g(view.prepare, !view.atLoad);
        view.open(g.world, *GameManager::inst);
        Node* panel = *view.panel ? Find(GameManager::inst->gameplayUI.get(), view.panel)
                                  : GameManager::inst->gameplayUI.get();
        ASSERT_NE(panel, nullptr) << view.panel;
        for (engine::Button* b : panel->GetComponentsInChildren<engine::Button>(true))
            names.push_back(b->node().name);
    }
    int pressed = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!view.only.empty() && std::find_if(view.only.begin(), view.only.end(), [&](auto n) {
                                      return names[i] == n;
                                  }) == view.only.end())
            continue;
        SCOPED_TRACE(names[i]);
        const Pressed first = PressAt(view, i, 0);
        if (!first.pressed) continue;
        ++pressed;
        const Pressed later = PressAt(view, i, 1);
        ASSERT_TRUE(later.pressed);
        EXPECT_EQ(first.outcome, later.outcome);
    }
    EXPECT_GE(pressed, view.only.empty() ? 1 : static_cast<int>(view.only.size()) - 1)
        << "buttons of " << view.name << " pressed";
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstFramePress, ::testing::Range<size_t>(0, Views().size()),
                         [](const auto& info) { return std::string(Views()[info.param].name); });

TEST(FirstFramePress, AWinCollectedAtTheScreensFirstFrameNeverPaysLessThanThePlainEarnings) {
    for (const char* name : {"MultiplyButton", "MultiplierBar", "CollectButton"}) {
        SCOPED_TRACE(name);
        Game g;
        g.net->grants = true;
        const int before = g.world.prefs().GetInt("Coins", -1);
        SnakeController::m_cash = 150;
        g.gm->ScoreMultiplier();
        engine::Button* b =
            Find(g.gm->ui_winMultiplier.get(), name)->GetComponent<engine::Button>();
        ASSERT_TRUE(Pressable(b));
        EXPECT_TRUE(engine::ui::Press(
            g.world, b->node().GetComponent<engine::RectPosition>()->ScreenRect().center()));
        RunSeconds(g.world, 2.6f);
        EXPECT_GE(g.world.prefs().GetInt("Coins", -1), before + 150);
        EXPECT_FALSE(g.world.prefs().HasKey("PendingEarnings"));
    }
}
