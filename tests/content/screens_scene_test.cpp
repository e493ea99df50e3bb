// The screens between the runs in the gameplay scene: every reference their components look up,
// buttons bound to operations that exist, a portrait layout that fits the screen without
// overlapping buttons, the pointer's zone events, a store choice reaching the next run, and the
// pictures: every sprite says what to draw, every advert offer wears the advert badge.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "content/templates.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_watch.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/flow/game_manager.hpp"
#include "game/screens/bonus_level.hpp"
#include "game/screens/daily_reward_panel.hpp"
#include "game/screens/draw_name.hpp"
#include "game/screens/fail_level.hpp"
#include "game/screens/prize_box_panel.hpp"
#include "game/screens/prize_calendar.hpp"
#include "game/screens/prize_day_view.hpp"
#include "game/screens/store.hpp"
#include "game/screens/unlock_shape.hpp"
#include "game/screens/win_multiplier.hpp"
#include "game/screens/win_pointer_curved.hpp"
#include "game/services/ads_button.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;
using engine::Node;

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x = 100 and one starting there are fine side by side.
bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Passes a null root on as null, so a missing screen reaches the caller's check in the same way as
// a missing button.
Node* Find(Node* root, std::string_view name) {
    return root ? root->FindBelow(name) : nullptr;
}

// Each test gets its own world. `gm` points into the loaded scene and is valid only after Load,
// which sets it again on every call.
struct Screens : ::testing::Test {
    engine::World world;
    GameManager* gm = nullptr;

    // Preferences a test needs at the start go into the world before this call. The screen size is
    // set before the scene loads, and one frame runs so that the components have had their first
    // tick when the test looks at them. It returns void because ASSERT_NE leaves the function
    // without a value.
    void Load(engine::Vector2 screen = {540, 960}) {
        world.MakeCurrent();
        world.input().SetScreenSize(screen);
        content::RegisterScenes(world);
        world.scenes().LoadNow(content::kGameplayScene);
        world.Frame(1.f / 60.f);
        gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
    }
    template <class T>
    T* On(const engine::NodeRef& n) {
        // An unset reference and a node without the component both give null, so one ASSERT_NE on
        // the result covers the two.
        return n ? n->GetComponent<T>() : nullptr;
    }
};

}  // namespace

// Goes screen by screen. Pointers that are used further on are checked with ASSERT, which ends the
// test before a null is followed. The rest use EXPECT, so one run reports as many missing
// references as it can.
TEST_F(Screens, ComponentsFindEverythingTheyLookUp) {
    Load();
    auto* win = On<WinMultiplier>(gm->ui_winMultiplier);
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->_pointer && win->_imgPos && win->currentCoinsText && win->multiplyCoinsText);
    auto* pointer = win->_pointer->node().GetComponent<WinPointerCurved>();
    ASSERT_NE(pointer, nullptr);
    // The pointer has to refer back to this very component, not merely to some WinMultiplier.
    EXPECT_EQ(pointer->_Pannel.get(), win);
    ASSERT_NE(win->_pointer->node().GetComponent<engine::Animator>(), nullptr);
    EXPECT_NE(world.Find("cashimg", true), nullptr);
    Node* multiplyParent = win->multiplyCoinsText->node().parent();
    ASSERT_GT(multiplyParent->childCount(), 0);
    EXPECT_NE(multiplyParent->parent(), nullptr);

    auto* unlock = On<UnlockShape>(gm->ui_unlockShape);
    ASSERT_NE(unlock, nullptr);
    EXPECT_TRUE(unlock->shapeImage && unlock->renderImage && unlock->claimImage &&
                unlock->Image3D && unlock->Shape3D && unlock->Hand3D && unlock->startLine &&
                unlock->endLine && unlock->unlockButton && unlock->skipButton &&
                unlock->shapePercentText && unlock->buttonPercenttext && unlock->ui_ClaimPanel &&
                unlock->tempStore);
    // The claim panel and the store are each reachable from two places, the game manager and this
    // component. Both must lead to the same object, or one would open a panel the other does not
    // know.
    EXPECT_EQ(unlock->ui_ClaimPanel.get(), gm->ui_claimDonut.get());
    EXPECT_EQ(unlock->tempStore.get(), On<Store>(gm->ui_Store));
    ASSERT_EQ(unlock->shapes.size(), 5u);
    ASSERT_EQ(unlock->shapesHand.size(), 5u);
    EXPECT_EQ(unlock->shapesBorder.size(), 5u);
    EXPECT_EQ(unlock->shapesHandBorder.size(), 5u);
    // Runs over Render_00 to Render_04. Shapes and hands use the same five names, so the name
    // alone does not tell which list an entry belongs to.
    for (int k = 0; k < 5; ++k) {
        const std::string name = "Render_0" + std::to_string(k);
        EXPECT_EQ(unlock->shapes[static_cast<size_t>(k)].name, name);
        EXPECT_EQ(unlock->shapesHand[static_cast<size_t>(k)].name, name);
    }
    EXPECT_GE(unlock->Shape3D->childCount(), 5);
    EXPECT_GE(unlock->Hand3D->childCount(), 5);
    EXPECT_NE(unlock->Shape3D->GetComponent<engine::Animator>(), nullptr);
    EXPECT_NE(unlock->unlockButton->GetComponent<engine::Button>(), nullptr);

    auto* store = On<Store>(gm->ui_Store);
    ASSERT_NE(store, nullptr);
    // The list holds addresses, so the loop looks at the store's own references and not at copies.
    for (const engine::NodeRef* n :
         {&store->shapeItems, &store->handItems, &store->ui_DonutButton, &store->ui_HandButton,
          &store->ui_useNowPanel, &store->ui_Image3D, &store->ui_useImage3D, &store->ui_useHand3D,
          &store->ui_tutorialPanel, &store->ui_showImage, &store->ui_Show3D, &store->ui_ShowImage3D,
          &store->ui_ShowHand3D, &store->CashButton, &store->FreeButton})
        EXPECT_TRUE(*n);
    EXPECT_TRUE(store->ui_useNowImage && store->HandAnimator && store->TutorialCashButton &&
                store->TutorialCloseButton);
    EXPECT_TRUE(store->HandAnimator->HasParameter("HandOut"));
    EXPECT_NE(store->CashButton->GetChild(0)->GetComponent<engine::Text>(), nullptr);
    // Six items against the five shapes of the unlock screen: item 0 has no counterpart there, and
    // unlock entry k belongs to item k + 1.
    for (Node* items : {store->shapeItems.get(), store->handItems.get()}) {
        ASSERT_EQ(items->childCount(), 6);
        for (Node* item : items->children()) {
            EXPECT_NE(item->GetComponent<engine::Button>(), nullptr);
            // At least three children are required before child 1, the item's picture, is taken by
            // position. Reordering the children of an item would break this lookup.
            ASSERT_GE(item->childCount(), 3);
            EXPECT_NE(item->GetChild(1)->GetComponent<engine::Image>(), nullptr);
        }
    }
    for (Node* previews : {store->ui_useImage3D.get(), store->ui_useHand3D.get(),
                           store->ui_ShowImage3D.get(), store->ui_ShowHand3D.get()}) {
        // One preview for each of the six store items.
        ASSERT_EQ(previews->childCount(), 6);
        for (Node* p : previews->children())
            EXPECT_NE(p->GetComponent<engine::MeshRenderer>(), nullptr);
    }

    auto* fail = On<FailLevel>(gm->ui_levelFail);
    ASSERT_NE(fail, nullptr);
    EXPECT_TRUE(fail->revivePanel && fail->gameOverPanel && fail->reviveFill && fail->reviveBtn &&
                fail->reviveBtnAnimator);
    // The count is asserted first because the button that takes the press is fetched as child 1.
    ASSERT_GE(fail->reviveBtn->node().childCount(), 2);
    EXPECT_NE(fail->reviveBtn->node().GetChild(1)->GetComponent<engine::Button>(), nullptr);

    EXPECT_NE(On<BonusLevel>(gm->ui_BonusPlayUI), nullptr);
    EXPECT_NE(On<DrawName>(gm->ui_DrawPanel), nullptr);

    auto* daily = On<DailyRewardPanel>(gm->ui_dailyRewardPanel);
    ASSERT_NE(daily, nullptr);
    PrizeBoxPanel* box = daily->RewardInterface.get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gm->rewardInterface.get(), box);
    EXPECT_EQ(&box->node(), gm->ui_dailyRewardPanel->parent()) << "ticks while the panel is shut";
    EXPECT_EQ(box->canvas.get(), gm->ui_dailyRewardPanel.get());
    EXPECT_TRUE(box->cashImage && box->coinSystem && box->buttonClaim && box->buttonDoubleClaim &&
                box->buttonGetNow && box->buttonClose && box->buttonCloseWindow &&
                box->textTimeDue && box->timeText && box->RewardText && box->rewardAvailable &&
                box->collectImage && box->dayView && box->rewardParticle && box->claimParticle &&
                box->rewardContainer && box->calendar);
    EXPECT_NE(box->RewardText->GetChild(0)->GetComponent<engine::Text>(), nullptr);
    auto* boxAnimator = box->rewardContainer->GetComponent<engine::Animator>();
    ASSERT_NE(boxAnimator, nullptr);
    EXPECT_TRUE(boxAnimator->HasParameter("BoxOpen"));
    EXPECT_GE(box->calendar->rewards.size(), 9u) << "days 1 to 8 and the box's entry 8";
}

// Walks the whole HUD and accepts a button if it has a binding, a listener, or another button
// inside it.
TEST_F(Screens, EveryButtonDoesSomething) {
    Load();
    int buttons = 0;
    for (engine::Button* b : gm->gameplayUI->GetComponentsInChildren<engine::Button>(true)) {
        ++buttons;
        // A button whose press lands on a button inside it (the revive button).
        const bool passesOn = b->node().GetComponentsInChildren<engine::Button>(true).size() > 1;
        // The search behind passesOn also finds the button itself, so it takes more than one
        // result to mean there is a button inside.
        EXPECT_TRUE(!b->onClick.bindings().empty() || b->onClick.listenerCount() > 0 || passesOn)
            << b->node().name;
        // Bindings name their operation by text, so a misspelt name compiles and would show only
        // when the button is pressed. Looking each one up finds it here.
        for (const auto& binding : b->onClick.bindings()) {
            ASSERT_TRUE(binding.target) << b->node().name;
            EXPECT_TRUE(binding.target->HasOperation(binding.operation))
                << b->node().name << " -> " << binding.operation;
        }
    }
    // Without a lower bound the loop would also pass on a HUD with no buttons at all.
    EXPECT_GT(buttons, 40);
}

namespace {

// The buttons a player sees together on one view of a screen.
std::vector<std::vector<Node*>> Views(GameManager& gm) {
    // A name that is not found stays in the list as null, so the layout test stops at it and does
    // not skip it silently.
    auto in = [](const engine::NodeRef& root, std::initializer_list<const char*> names) {
        std::vector<Node*> out;
        for (const char* n : names) out.push_back(Find(root.get(), n));
        return out;
    };
    Node* store = gm.ui_Store.get();
    std::vector<Node*> storeView =
        in(gm.ui_Store, {"Close", "ShapesTab", "HandsTab", "CashButton", "FreeButton"});
    // Adds the six shape items to the five named buttons, which makes eleven rectangles to keep
    // apart.
    for (Node* item : Find(store, "ShapeItems")->children()) storeView.push_back(item);
    // Only buttons within one inner list are compared with each other. ReviveButton and Retry are
    // in separate lists, as are Claim and GetNow, so those may share a place on the screen.
    return {
        in(gm.ui_winMultiplier, {"MultiplyButton", "CollectButton"}),
        in(gm.ui_unlockShape, {"UnlockButton", "SkipButton"}),
        in(gm.ui_claimDonut, {"ClaimButton", "NoThanks"}),
        storeView,
        in(gm.ui_Store, {"Use", "Later"}),
        in(gm.ui_Store, {"TutorialCashButton", "TutorialCloseButton"}),
        in(gm.ui_levelFail, {"ReviveButton"}),
        in(gm.ui_levelFail, {"Retry"}),
        in(gm.ui_BonusPlayUI, {"PlayBonus", "Skip"}),
        in(gm.ui_dailyRewardPanel, {"Claim", "DoubleClaim", "Close", "CloseWindow"}),
        in(gm.ui_dailyRewardPanel, {"GetNow", "Close", "CloseWindow"}),
        in(gm.ui_DrawPanel, {"Close"}),
    };
}

}  // namespace

// The first two sizes are both 9:16 at different scales, and 720 by 1600 is the taller 9:20, so
// both scaling and a change of shape are covered.
TEST_F(Screens, PortraitLayoutsFitTheScreenWithoutOverlappingButtons) {
    for (engine::Vector2 screen :
         {engine::Vector2{540, 960}, engine::Vector2{1080, 1920}, engine::Vector2{720, 1600}}) {
        // Loads the scene anew for each size, which also replaces `gm`, so the views must be
        // collected after this call.
        Load(screen);
        for (const std::vector<Node*>& view : Views(*gm)) {
            std::vector<engine::UiRect> rects;
            for (Node* b : view) {
                ASSERT_NE(b, nullptr);
                const engine::UiRect r = b->GetComponent<engine::RectPosition>()->ScreenRect();
                EXPECT_GE(r.min.x, 0.f) << b->name << " at " << screen.x;
                EXPECT_GE(r.min.y, 0.f) << b->name << " at " << screen.x;
                EXPECT_LE(r.max.x, screen.x) << b->name << " at " << screen.x;
                EXPECT_LE(r.max.y, screen.y) << b->name << " at " << screen.x;
                // Five per cent of the width is 27 pixels at 540, 36 at 720 and 54 at 1080.
                EXPECT_GT(r.width(), screen.x * 0.05f) << b->name << " is big enough to press";
                // Compares each button with the ones before it, so every pair is tested once.
                // rects[i] belongs to view[i] because each pass adds exactly one rectangle, and
                // the failure message depends on that.
                for (size_t i = 0; i < rects.size(); ++i)
                    EXPECT_FALSE(Overlap(rects[i], r)) << b->name << " overlaps " << view[i]->name;
                rects.push_back(r);
            }
        }
    }
}

// The multiplier is known in two ways, from the zone events that set multiplyVal and from the
// position through MultiplierAt. The test runs the pointer and checks that they differ only around
// a zone's edge.
TEST_F(Screens, ThePointersZoneEventsAgreeWithWhereItIs) {
    Load();
    auto* win = On<WinMultiplier>(gm->ui_winMultiplier);
    gm->ui_winMultiplier->SetActive(true);
    std::set<int> seen;
    int disagree = 0;
    // How far the pointer moves in one frame: 910 units, from -460 to 450, in 1.2 s at 60 frames a
    // second, about 12.6 units.
    const float perFrame = 910.f / 1.2f / 60.f;
    // 180 frames are 3 s, two and a half sweeps at that rate, enough to pass through every zone.
    for (int frame = 0; frame < 180; ++frame) {
        world.Frame(1.f / 60.f);
        const float x = win->_imgPos->anchoredPosition().x;
        seen.insert(win->multiplyVal);
        if (win->multiplyVal != WinMultiplier::MultiplierAt(x)) {
            // Only right at a zone's edge, where the event and the position may fall in
            // different frames.
            const float fromEdge = std::fmod(std::fabs(x - 450.f), 130.f);
            // Edges lie every 130 units down from 450: 320, 190, 60 and so on. At x = 195 the
            // distance is 255, which leaves 125, more than 117.4, so it counts as next to the edge
            // at 190. At x = 250 it leaves 70, and a disagreement there fails.
            EXPECT_TRUE(fromEdge < perFrame || fromEdge > 130.f - perFrame) << x;
            ++disagree;
        }
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    // Each disagreement may be excused by an edge nearby, so their number is limited too: the
    // events must not lag at every crossing for several frames.
    EXPECT_LT(disagree, 20);
    EXPECT_GE(win->_imgPos->anchoredPosition().x, -460.f - 1e-3f);
}

TEST_F(Screens, AShapeAndAHandChosenInTheStoreAreTheNextRunsOwn) {
    // Stored before Load so that the scene starts with them. In "000300" the 3 stands at position
    // 3 and in "000005" the 5 stands at position 5, the same items that are clicked below.
    world.prefs().SetInt("Level", 3);
    world.prefs().SetString("Shapes", "000300");
    world.prefs().SetString("Hands", "000005");
    Load();
    gm->ShowStore();
    world.Frame(1.f / 60.f);
    auto* store = On<Store>(gm->ui_Store);
    store->shapeItems->GetChild(3)->GetComponent<engine::Button>()->Click();
    store->ShowHandPanel();
    world.Frame(1.f / 60.f);
    store->handItems->GetChild(5)->GetComponent<engine::Button>()->Click();
    gm->HideStore();
    world.Frame(1.f / 60.f);
    // The saved number is one less than the item's position: item 3 gives shape 2 and item 5 gives
    // hand 4.
    EXPECT_EQ(world.prefs().GetInt("Shape", -1), 2);
    EXPECT_EQ(world.prefs().GetInt("Hand", -1), 4);
    const std::string shape(content::kDonutTemplateNames[2]);
    auto donutsOfTheLevel = [&] {
        int of = 0, other = 0;
        // Counts the level's donuts by name: those starting with the chosen template's name go to
        // `of`, the rest to `other`. The spelling "Dounut" has to match the node names.
        for (Node* n : world.FindAllWithTag("Coin"))
            if (n->name.find("Dounut") != std::string::npos)
                (n->name.find(shape) == 0 ? of : other) += 1;
        return std::pair{of, other};
    };
    // The level was already set up when the store opened, so a zero for the others shows that its
    // donuts were changed as well, not only those of later levels.
    auto [now, others] = donutsOfTheLevel();
    EXPECT_GT(now, 0);
    EXPECT_EQ(others, 0);
    // The next level is set up with them too.
    gm->LevelComplete();
    world.Frame(1.f / 60.f);
    EXPECT_EQ(gm->m_currentLevel, 4);
    auto [next, nextOthers] = donutsOfTheLevel();
    EXPECT_GT(next, 0);
    EXPECT_EQ(nextOthers, 0);
    SnakeController* snake = gm->PlayerController.get();
    // The index is the saved hand number, 4, not the position of the item in the store.
    EXPECT_EQ(snake->handObjLeft->material(), snake->handMaterial[4]);
}

TEST_F(Screens, EverySpriteNamesItsPictureAndEveryAdvertOfferWearsTheBadge) {
    Load();
    int named = 0;
    // Images with an empty sprite name are left out, as they have no picture to draw.
    for (Node* n : world.liveNodes())
        if (auto* image = n->GetComponent<engine::Image>(); image && !image->sprite.empty()) {
            ++named;
            EXPECT_NE(image->icon, engine::IconKind::None)
                << engine::NodePath(*n) << " shows \"" << image->sprite << "\" with no icon kind";
        }
    EXPECT_GT(named, 40);

    // Looks only at direct children, so a badge nested any deeper does not count.
    auto badged = [](const Node* n) {
        for (const Node* c : n->children())
            if (auto* i = c->GetComponent<engine::Image>();
                i && i->icon == engine::IconKind::AdvertBadge)
                return true;
        return false;
    };
    int offers = 0;
    for (AdsButton* ads : world.FindObjectsOfType<AdsButton>(true)) {
        ++offers;
        const Node* n = &ads->node();
        // The badge may hang under the offer's own node or beside it under the same parent.
        EXPECT_TRUE(badged(n) || (n->parent() && badged(n->parent()))) << engine::NodePath(*n);
    }
    EXPECT_GE(offers, 4) << "the three boosts and the magnet at least";

    // The unlock screen's target is drawn as the store item it unlocks, in colour and in shadow.
    auto* unlock = On<UnlockShape>(gm->ui_unlockShape);
    auto* store = On<Store>(gm->ui_Store);
    ASSERT_TRUE(unlock && store);
    // For each k the coloured picture, its shadow and the picture of store item k + 1 must share
    // one icon. For k = 0 that is item 1, since item 0 is never an unlock target.
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(unlock->shapes[k].icon, unlock->shapesBorder[k].icon);
        EXPECT_EQ(unlock->shapesHand[k].icon, unlock->shapesHandBorder[k].icon);
        auto itemIcon = [&](const engine::NodeRef& items) {
            return items->GetChild(static_cast<int>(k) + 1)
                ->GetChild(1)
                ->GetComponent<engine::Image>()
                ->icon;
        };
        EXPECT_EQ(unlock->shapes[k].icon, itemIcon(store->shapeItems)) << k;
        EXPECT_EQ(unlock->shapesHand[k].icon, itemIcon(store->handItems)) << k;
    }
    EXPECT_EQ(unlock->renderImage->fillOrigin, engine::FillOrigin::End)
        << "the shadow covers the missing part from the top";
}
