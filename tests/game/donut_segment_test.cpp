// A donut on its own: the decoration record, the set-up on activation, the price of every
// decoration, the kitchen order and the gates that ask for them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "donut_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/tween/tween.hpp"
#include "game/donut/trigger_cream.hpp"
#include "game/donut/trigger_fry.hpp"
#include "game/donut/trigger_juice.hpp"
#include "game/donut/trigger_plate.hpp"
#include "game/donut/trigger_shape_change.hpp"
#include "game/donut/trigger_toppings.hpp"

namespace sugarloop {
namespace {

using testing::Deco;
using testing::DonutScene;

TEST(DonutLayerTest, ConstructorsStoreEachFlagUnderItsOwnName) {
    // Setting one flag and reading another as false catches a value stored under the wrong name.
    DonutLayer pineOnly{.hasPine = true};
    EXPECT_TRUE(pineOnly.hasPine);
    EXPECT_FALSE(pineOnly.hasBanana);

    // Six of the eleven flags are set and the other five are checked to be false, so a value
    // landing in the wrong group would show. Designated initialisers must follow the order of
    // declaration, so reordering these fields in `DonutLayer` stops this from compiling.
    DonutLayer full{.hasBottomJuice = true,
                    .hasNuts = true,
                    .hasStrawberryCream = true,
                    .hasSprinkles = true,
                    .hasBanana = true,
                    .hasPlate = true};
    EXPECT_TRUE(full.hasBottomJuice && full.hasNuts && full.hasStrawberryCream &&
                full.hasSprinkles && full.hasBanana && full.hasPlate);
    EXPECT_FALSE(full.hasTopJuice || full.hasStrawberry || full.hasBunties || full.hasCherry ||
                 full.hasPine);

    DonutLayer copy(full);
    EXPECT_EQ(copy, full);

    DonutLayer empty{};
    EXPECT_FALSE(empty.hasBottomJuice || empty.hasTopJuice || empty.hasNuts ||
                 empty.hasStrawberry || empty.hasStrawberryCream || empty.hasBunties ||
                 empty.hasSprinkles || empty.hasCherry || empty.hasBanana || empty.hasPine ||
                 empty.hasPlate);
}

TEST(SnakeBodyActivationTest, DecoratedDonutReadsItsVisibleDecorationsAndCountsItsChildren) {
    DonutScene s;
    SnakeBody* b = s.Segment("Dounut_Round", false,
                             {Deco::BottomJuice, Deco::Cherry, Deco::Pine, Deco::Plate});
    // An `ASSERT`, since the next line dereferences the record.
    ASSERT_TRUE(b->donutLayer);
    const DonutLayer& l = *b->donutLayer;
    EXPECT_TRUE(l.hasBottomJuice);
    // The record is taken before the looks are applied, so it says no top juice although that node
    // is visible by the time the test looks.
    EXPECT_FALSE(l.hasTopJuice);
    EXPECT_TRUE(l.hasCherry);
    EXPECT_TRUE(l.hasPine);
    EXPECT_FALSE(l.hasBanana);
    EXPECT_FALSE(l.hasPlate);  // the plate is never read
    EXPECT_TRUE(b->m_bottom_juice->activeSelf());
    EXPECT_TRUE(b->m_top_juice->activeSelf());  // juice shows both layers
    // Visible on the template but absent from the record, so applying the record hides it; that is
    // also why the plate is missing from the child count below.
    EXPECT_FALSE(b->donutPlate->activeSelf());
    EXPECT_TRUE(b->m_cherry->activeSelf());
    EXPECT_FALSE(b->m_cream->activeSelf());
    // 1 + Base, BottomJuice, TopJuice, Frame, Cherry, Pine, JuiceFx
    EXPECT_EQ(b->m_price, 8);

    // every activation records the looks afresh and counts the children again; a record someone
    // else still holds is left as it was
    auto before = b->donutLayer;
    // The local `before` is a second owner of the record, which is what makes the activation
    // create a new one instead of overwriting it.
    b->node().SetActive(false);
    b->node().SetActive(true);
    EXPECT_NE(b->donutLayer, before);
    EXPECT_FALSE(before->hasTopJuice);
    EXPECT_TRUE(b->donutLayer->hasTopJuice);  // now visible, so now recorded
    // The count is added to the old price and not started over: 8 plus the same seven visible
    // children gives 15.
    EXPECT_EQ(b->m_price, 15);
    // one only the donut holds is filled in place
    const DonutLayer* own = b->donutLayer.get();
    // `own` is a plain pointer, so the donut remains the sole owner of its record and the next
    // activation may reuse it.
    b->m_top_juice->SetActive(false);
    b->m_bottom_juice->SetActive(false);
    b->node().SetActive(false);
    b->node().SetActive(true);
    EXPECT_EQ(b->donutLayer.get(), own);
    EXPECT_FALSE(b->donutLayer->hasTopJuice);
    EXPECT_FALSE(b->donutLayer->hasBottomJuice);
}

TEST(SnakeBodyActivationTest, DoughAndPlainNodesKeepTheirLooksAndPrice) {
    DonutScene s;
    SnakeBody* dough = s.Segment("Dounut_Dough", false, {Deco::BottomJuice, Deco::Plate});
    // Dough is read like a finished donut, but the juice looks are not applied back and no
    // children are counted: the top juice stays hidden and the price stays at 1.
    EXPECT_TRUE(dough->donutLayer->hasBottomJuice);
    EXPECT_FALSE(dough->m_top_juice->activeSelf());
    EXPECT_FALSE(dough->donutPlate->activeSelf());  // hidden by the snapshot step all the same
    EXPECT_EQ(dough->m_price, 1);

    engine::Node* t = s.Template("Cake_Slice", {Deco::BottomJuice, Deco::Plate});
    // Set on the template so the copy wakes up with 5; finding 5 afterwards shows that activation
    // counted nothing.
    t->GetComponent<SnakeBody>()->m_price = 5;
    SnakeBody* plain = s.world.Instantiate(*t)->GetComponent<SnakeBody>();
    // The name makes the difference, as this node is otherwise built like the donuts: its visible
    // juice goes unread, and the record exists but has the flag clear.
    EXPECT_FALSE(plain->donutLayer->hasBottomJuice);
    EXPECT_TRUE(plain->donutPlate->activeSelf());
    EXPECT_EQ(plain->m_price, 5);
}

TEST(SnakeBodyActivationTest, ReplaceShowsAHandedRecordAndAddsTheChildCountAgain) {
    DonutScene s;
    SnakeBody* b = s.Segment("Dounut_Star", false);
    const int price = b->m_price;  // 1 + Base, Frame, JuiceFx
    ASSERT_EQ(price, 4);
    auto layer = std::make_shared<DonutLayer>();
    layer->hasBanana = true;
    layer->hasTopJuice = true;
    // The plate flag takes effect here, unlike on activation, where the plate is hidden whatever
    // it looked like.
    layer->hasPlate = true;
    b->donutLayer = layer;
    b->InitializeReplace();
    // The test still holds `layer`, yet the donut keeps this same record: replacing shows what it
    // was handed and takes no new reading.
    EXPECT_EQ(b->donutLayer, layer);
    EXPECT_TRUE(b->m_banana->activeSelf());
    // Just the top juice was asked for, but the two juice layers are shown together.
    EXPECT_TRUE(b->m_bottom_juice->activeSelf());
    EXPECT_TRUE(b->donutPlate->activeSelf());
    EXPECT_FALSE(b->m_pine->activeSelf());
    // The children are counted after the looks are applied and added to the 4 already there,
    // giving 11.
    EXPECT_EQ(b->m_price, price + 7);  // Base, BottomJuice, TopJuice, Frame, Plate, Banana, JuiceFx
}

// ---- Price table ------------------------------------------------------------------------------

void Filled(SnakeBody& b) {
    // Sets the state directly instead of calling `AddBottomJuice`, so no price, money, popup or
    // slowdown comes along and the mesh stays without a material.
    b.is_filled = true;
    b.donutLayer->hasBottomJuice = true;
}
void Fried(SnakeBody& b) {
    // Frying is set by flag as well: the height stays at 0.45 and the mesh bare, which lets the
    // "fry twice" row see that a second `Fry` did not move the donut.
    Filled(b);
    b.is_baked = true;
}

// One row is one operation on a fresh donut: `prepare` brings about the starting state, `op` is
// what gets measured, and the two steps are differences from just before `op`. A refused
// decoration has zero steps but may still slow the head or take the gate, so those results have
// columns of their own.
struct PriceCase {
    const char* what;
    const char* name;
    std::function<void(SnakeBody&)> prepare;
    std::function<void(SnakeBody&)> op;
    int priceStep;
    int cashStep;  // also the popup
    std::function<bool(SnakeBody&)> shows;
    float speed;  // 20: left alone
    bool onceGate;
};

TEST(SnakeBodyDecorationTest, PriceRunMoneyPopupSpeedAndLooksOfEveryDecoration) {
    // With a boost of 3, a decoration worth 1 pays 4 and one worth 2 pays 5, while frying, plates
    // and shape changes pay a bare 1. Strawberry breaks the pattern: it adds 2 to the price but
    // pays 4.
    constexpr int k = 3;  // the score boost
    auto none = [](SnakeBody&) {};
    const PriceCase cases[] = {
        {"bottom juice", "Dounut_A", none, [](SnakeBody& b) { b.AddBottomJuice(2); }, 1, k + 1,
         [](SnakeBody& b) {
             // Index 2 in the call picks Blue from the fixture's material list.
             return b.is_filled && b.donutLayer->hasBottomJuice && b.m_bottom_juice->activeSelf() &&
                    b.m_bottom_mesh->material()->name == "Blue";
         },
         17, true},
        {"bottom juice on a filled donut", "Dounut_A", Filled,
         [](SnakeBody& b) { b.AddBottomJuice(2); }, 0, 0,
         [](SnakeBody& b) { return b.m_bottom_mesh->material() == nullptr; }, 20, true},
        {"top juice on a fried donut", "Dounut_A", Fried, [](SnakeBody& b) { b.AddTopJuice(0); }, 2,
         k + 2,
         [](SnakeBody& b) {
             return b.donutLayer->hasTopJuice && b.m_top_juice->activeSelf() &&
                    b.m_top_mesh->material()->name == "Pink";
         },
         17, true},
        {"top juice before frying", "Dounut_A", Filled, [](SnakeBody& b) { b.AddTopJuice(0); }, 0,
         0, [](SnakeBody& b) { return !b.donutLayer->hasTopJuice && !b.m_top_juice->activeSelf(); },
         20, true},
        {"cream", "Dounut_A", Filled, [](SnakeBody& b) { b.AddCreamPink(1, 6); }, 2, k + 2,
         [](SnakeBody& b) { return b.donutLayer->hasStrawberryCream && b.m_cream->activeSelf(); },
         12, true},
        {"second cream", "Dounut_A",
         [](SnakeBody& b) {
             // The first cream is applied for real and earns its own price, popup and slowdown.
             // The loop takes its baselines after this, so the row measures the second cream,
             // which pays in full again.
             Filled(b);
             b.AddCreamPink(2, 6);
         },
         [](SnakeBody& b) { b.AddCreamPink(2, 6); }, 2, k + 2,
         [](SnakeBody& b) { return b.m_cream2->activeSelf() && !b.m_cream->activeSelf(); }, 12,
         true},
        {"cream of an unknown kind", "Dounut_A", Filled, [](SnakeBody& b) { b.AddCreamPink(7, 6); },
         2, k + 2,
         [](SnakeBody& b) {
             // Kind 7 matches none of the three cream nodes: nothing new appears, yet the record,
             // price and money change as they do for a known kind.
             return b.donutLayer->hasStrawberryCream && !b.m_cream->activeSelf() &&
                    !b.m_cream2->activeSelf() && !b.m_cream3->activeSelf();
         },
         12, true},
        {"cream on an empty donut", "Dounut_A", none, [](SnakeBody& b) { b.AddCreamPink(3, 6); }, 0,
         0,
         [](SnakeBody& b) {
             return !b.donutLayer->hasStrawberryCream && !b.m_cream3->activeSelf();
         },
         20, true},
        {"cherry", "Dounut_A", Filled, [](SnakeBody& b) { b.AddCherry(); }, 2, k + 2,
         [](SnakeBody& b) { return b.donutLayer->hasCherry && b.m_cherry->activeSelf(); }, 12,
         true},
        {"second cherry", "Dounut_A",
         [](SnakeBody& b) {
             Filled(b);
             // The flag alone is enough for a refusal, with the cherry node still hidden. A
             // refused cherry leaves `once_gate` clear, whereas refused cream and juice set it.
             b.donutLayer->hasCherry = true;
         },
         [](SnakeBody& b) { b.AddCherry(); }, 0, 0,
         [](SnakeBody& b) { return !b.m_cherry->activeSelf(); }, 20, false},
        {"cherry on an empty donut", "Dounut_A", none, [](SnakeBody& b) { b.AddCherry(); }, 0, 0,
         [](SnakeBody& b) { return !b.donutLayer->hasCherry; }, 20, false},
        {"pine", "Dounut_A", Filled, [](SnakeBody& b) { b.AddPine(); }, 2, k + 2,
         [](SnakeBody& b) { return b.donutLayer->hasPine && b.m_pine->activeSelf(); }, 12, true},
        {"kivi", "Dounut_A", Filled, [](SnakeBody& b) { b.AddKivi(); }, 2, k + 2,
         [](SnakeBody& b) { return b.donutLayer->hasBanana && b.m_banana->activeSelf(); }, 12,
         true},
        {"bunties", "Dounut_A", Filled, [](SnakeBody& b) { b.AddBunties(); }, 1, k + 1,
         [](SnakeBody& b) { return b.donutLayer->hasBunties && b.m_bunties->activeSelf(); }, 12,
         true},
        {"nuts", "Dounut_A", Filled, [](SnakeBody& b) { b.AddNuts(); }, 2, k + 2,
         [](SnakeBody& b) { return b.donutLayer->hasNuts && b.m_chocobar->activeSelf(); }, 12,
         true},
        {"strawberry", "Dounut_A", Filled, [](SnakeBody& b) { b.AddStrawberry(); }, 2, k + 1,
         [](SnakeBody& b) { return b.donutLayer->hasStrawberry && b.m_strawberry->activeSelf(); },
         12, true},
        {"sprinkles on an empty donut", "Dounut_A", none, [](SnakeBody& b) { b.AddSprinkles(); }, 1,
         k + 1,
         [](SnakeBody& b) { return b.donutLayer->hasSprinkles && b.m_sprinkles->activeSelf(); }, 20,
         true},
        {"sprinkles again", "Dounut_A", [](SnakeBody& b) { b.donutLayer->hasSprinkles = true; },
         [](SnakeBody& b) { b.AddSprinkles(); }, 1, k + 1,
         [](SnakeBody& b) { return b.m_sprinkles->activeSelf(); }, 20, true},
        {"sprinkles again on dough", "Dounut_Dough",
         [](SnakeBody& b) { b.donutLayer->hasSprinkles = true; },
         [](SnakeBody& b) { b.AddSprinkles(); }, 0, 0,
         [](SnakeBody& b) { return !b.m_sprinkles->activeSelf(); }, 20, false},
        {"fry", "Dounut_A", Filled, [](SnakeBody& b) { b.Fry(); }, 1, 1,
         [](SnakeBody& b) {
             // A fried donut sinks from 0.45 to 0.2 and loses its frame; leaving the fryer's
             // volume lifts it again, as the last test shows.
             return b.is_baked && b.node().position().y == 0.2f &&
                    b.m_bottom_mesh->material()->name == "Fried" && !b.m_frame->activeSelf();
         },
         17, true},
        {"fry an empty donut", "Dounut_A", none, [](SnakeBody& b) { b.Fry(); }, 0, 0,
         [](SnakeBody& b) {
             // A refused fry leaves height, material and frame alone but still slows the head to
             // 17 and takes the gate.
             return !b.is_baked && b.node().position().y == 0.45f &&
                    b.m_bottom_mesh->material() == nullptr && b.m_frame->activeSelf();
         },
         17, true},
        {"fry twice", "Dounut_A", Fried, [](SnakeBody& b) { b.Fry(); }, 0, 0,
         [](SnakeBody& b) { return b.node().position().y == 0.45f; }, 17, true},
        {"plate", "Dounut_A", none, [](SnakeBody& b) { b.AddPlate(); }, 1, 1,
         [](SnakeBody& b) { return b.donutLayer->hasPlate && b.donutPlate->activeSelf(); }, 17,
         false},
        {"second plate", "Dounut_A", [](SnakeBody& b) { b.AddPlate(); },
         [](SnakeBody& b) { b.AddPlate(); }, 1, 1,
         [](SnakeBody& b) { return b.donutPlate->activeSelf(); }, 17, false},
        {"shape change", "Dounut_A", none, [](SnakeBody& b) { b.ChangeShape(6); }, 1, 1,
         [](SnakeBody&) { return true; }, 17, true},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.what);
        DonutScene s;
        // Static, so it is set again for each row once the scene is built.
        GameConstants::scoreToAdd = k;
        SnakeBody* b = s.Segment(c.name);
        c.prepare(*b);
        // A decoration applied in `prepare` has already set this flag and slowed the head, so both
        // are reset here to make the last two checks speak of `op` alone.
        b->once_gate = false;
        s.move->playerSpeed = 20.f;
        // Baselines come after `prepare`: activation has already raised the price, and an earlier
        // cream may have left a popup on show.
        const int price = b->m_price;
        const int cash = SnakeController::m_cash;
        const size_t popups = s.Popups().size();

        c.op(*b);

        EXPECT_EQ(b->m_price - price, c.priceStep);
        EXPECT_EQ(SnakeController::m_cash - cash, c.cashStep);
        const auto shown = s.Popups();
        if (c.cashStep != 0) {
            // Has to stop on a mismatch, since the next line indexes the new popup. Popups come in
            // pool order, so the newest is expected right behind the earlier ones; for bottom
            // juice it reads "+$4".
            ASSERT_EQ(shown.size(), popups + 1);
            EXPECT_EQ(shown[popups], "+$" + std::to_string(c.cashStep));
        } else {
            EXPECT_EQ(shown.size(), popups);
        }
        EXPECT_TRUE(c.shows(*b));
        // A head left alone stays at 20; applied juice brings it to 17, applied cream or cherry to
        // 12.
        EXPECT_EQ(s.move->playerSpeed, c.speed);
        EXPECT_EQ(b->once_gate, c.onceGate);
    }
}

TEST(SnakeBodyDecorationTest, FeedbackOfAppliedAndRefusedDecorations) {
    DonutScene s;
    SnakeBody* b = s.Segment();
    engine::Node& n = b->node();

    // Direct calls like this one are not held back by `once_gate`: the first juice sets the flag,
    // yet the later calls on the same donut still act.
    b->AddBottomJuice(2);
    EXPECT_TRUE(b->juiceParticle->isPlaying());
    EXPECT_EQ(b->juiceParticle->startColor.b, s.gm->donutMaterials[2]->color.b);
    EXPECT_EQ(s.Sounds(), std::vector<std::string>{"stackAdd"});
    EXPECT_TRUE(engine::Tween::IsTweening(&n));

    // an already filled donut still gets the coloured burst and the punch, but no sound
    engine::Tween::Kill(&n);
    // The old tween is killed and the old burst cleared first, otherwise the checks below would
    // pass on leftovers of the first juice.
    b->juiceParticle->Clear();
    b->AddBottomJuice(0);
    EXPECT_TRUE(b->juiceParticle->isPlaying());
    EXPECT_EQ(b->juiceParticle->startColor.g, s.gm->donutMaterials[0]->color.g);
    // The mesh keeps its first colour because the donut was already filled; index 0 reaches the
    // burst alone.
    EXPECT_EQ(b->m_bottom_mesh->material()->name, "Blue");
    EXPECT_EQ(s.Sounds().size(), 1u);
    EXPECT_TRUE(engine::Tween::IsTweening(&n));

    // nuts turn the donut even when nothing is added; cherry stays still
    SnakeBody* empty = s.Segment();
    // The cherry has to come before the nuts: once they have started a tween, its stillness could
    // no longer be seen.
    empty->AddCherry();
    EXPECT_FALSE(engine::Tween::IsTweening(&empty->node()));
    empty->AddNuts();
    EXPECT_TRUE(engine::Tween::IsTweening(&empty->node()));
    // The nuts were refused because the donut is empty, so a running tween is no sign that a
    // decoration was applied.
    EXPECT_FALSE(empty->donutLayer->hasNuts);

    // Accepted because the first juice filled this donut; a refused fry would not change its
    // state.
    b->Fry();
    EXPECT_EQ(s.Sounds().back(), "fry");
    EXPECT_EQ(s.Haptics(engine::HapticKind::Warning), 1);
}

TEST(SnakeBodyDecorationTest, JuiceGateWithAMissingMaterialFillsTheDonutAndLogs) {
    DonutScene s;
    SnakeBody* b = s.Segment();
    engine::Node* gateNode = s.world.CreateNode("JuiceGate");
    auto* gate = gateNode->AddComponent<TriggerJuice>();
    gate->childIndex = 3;
    // Lies beyond the fixture's three materials, while `childIndex` 3 still picks the bottom
    // juice, so the call gets as far as looking up the colour.
    gate->materialIndex = 9;
    // Capturing has to start before `AddLayer`, during which the message is logged.
    engine::Log::Capture log;
    gate->AddLayer(&b->node());
    // The missing material costs the donut its colour but not its progress: it counts as filled
    // and the burst plays, while the mesh is left without a material.
    EXPECT_TRUE(b->is_filled);
    EXPECT_TRUE(b->juiceParticle->isPlaying());
    EXPECT_EQ(b->m_bottom_mesh->material(), nullptr);
    EXPECT_TRUE(log.Contains("Donut material 9"));
}

// ---- Gates --------------------------------------------------------------------------------------

TEST(DecorationGateTest, ToppingAndJuiceGatesPickTheirDecorationByIndex) {
    struct Row {
        int childIndex;
        std::function<bool(const DonutLayer&)> added;  // null: nothing
    };
    // Indexes 1 to 7 each pick a topping; 0 and 8 probe just outside that range on either side and
    // must change nothing.
    const Row toppings[] = {
        {0, nullptr},
        {1, [](const DonutLayer& l) { return l.hasBunties; }},
        {2, [](const DonutLayer& l) { return l.hasNuts; }},
        {3, [](const DonutLayer& l) { return l.hasStrawberry; }},
        {4, [](const DonutLayer& l) { return l.hasSprinkles; }},
        {5, [](const DonutLayer& l) { return l.hasCherry; }},
        {6, [](const DonutLayer& l) { return l.hasBanana; }},
        {7, [](const DonutLayer& l) { return l.hasPine; }},
        {8, nullptr},
    };
    for (const Row& r : toppings) {
        SCOPED_TRACE(r.childIndex);
        DonutScene s;
        SnakeBody* b = s.Segment();
        // Toppings such as cherry and nuts refuse an empty donut, so without this a correct index
        // would look like one that picks nothing.
        Filled(*b);
        const int price = b->m_price;
        auto* gate = s.world.CreateNode("Toppings")->AddComponent<TriggerToppings>();
        gate->childIndex = r.childIndex;
        gate->AddLayer(&b->node());
        // An empty `std::function` converts to false, which marks the rows where no decoration is
        // expected.
        if (r.added) {
            EXPECT_TRUE(r.added(*b->donutLayer));
            // Checks just that the price rose; the exact steps are covered by the price table.
            EXPECT_GT(b->m_price, price);
        } else {
            EXPECT_EQ(b->m_price, price);
        }
    }
    const Row juices[] = {
        {3, [](const DonutLayer& l) { return l.hasBottomJuice; }},
        {5, [](const DonutLayer& l) { return l.hasTopJuice; }},
        {4, nullptr},
    };
    for (const Row& r : juices) {
        SCOPED_TRACE(r.childIndex);
        DonutScene s;
        SnakeBody* b = s.Segment();
        b->is_baked = true;  // fried but not filled: either juice applies
        const int price = b->m_price;
        auto* gate = s.world.CreateNode("Juice")->AddComponent<TriggerJuice>();
        gate->childIndex = r.childIndex;
        gate->AddLayer(&b->node());
        if (r.added)
            EXPECT_TRUE(r.added(*b->donutLayer));
        else
            EXPECT_EQ(b->m_price, price);
        // An index that picks no juice must not burst either, unlike bottom juice on an already
        // filled donut, which is refused but still bursts.
        EXPECT_EQ(b->juiceParticle->isPlaying(), r.added != nullptr);
    }
}

TEST(DecorationGateTest, FryPlateAndShapeGatesGiveTheirFeedback) {
    DonutScene s;
    SnakeBody* b = s.Segment();

    auto* fry = s.world.CreateNode("Fryer")->AddComponent<TriggerFry>();
    fry->SmokeBurst = s.world.CreateNode("Smoke")->AddComponent<engine::ParticleEffect>();
    fry->AddLayer(&b->node());
    EXPECT_FALSE(b->is_baked);  // not filled
    // The smoke is the fryer's own feedback and plays although the empty donut was refused.
    EXPECT_TRUE(fry->SmokeBurst->isPlaying());

    auto* plate = s.world.CreateNode("PlateGate")->AddComponent<TriggerPlate>();
    plate->Plates = s.world.CreateNode("Plates");
    plate->AddLayer(&b->node());
    EXPECT_TRUE(b->donutLayer->hasPlate);
    EXPECT_TRUE(engine::Tween::IsTweening(plate->Plates.get()));

    auto* shape = s.world.CreateNode("ShapeGate")->AddComponent<TriggerShapeChange>();
    shape->shapeParticle = s.world.CreateNode("Sparks")->AddComponent<engine::ParticleEffect>();
    // Moved away first, so a z of 30 on the particle's node shows that the effect was brought to
    // the donut.
    b->node().SetPosition({1.5f, 0.45f, 30});
    shape->AddLayer(&b->node());
    EXPECT_TRUE(shape->shapeParticle->isPlaying());
    EXPECT_EQ(shape->shapeParticle->node().position().z, 30.f);
    EXPECT_TRUE(b->once_gate);

    auto* cream = s.world.CreateNode("CreamGate")->AddComponent<TriggerCream>();
    // The default kind, 1, is the one shown by `m_cream`, as the last check confirms.
    EXPECT_EQ(cream->creamIndex, 1);
    // Not filled any earlier, because the fryer check above needs an empty donut while cream needs
    // a filled one.
    Filled(*b);
    cream->AddLayer(&b->node());
    EXPECT_TRUE(b->m_cream->activeSelf());
}

// Runs the segment through gate volumes the way the physics step would: enter, then exit.
TEST(DecorationGateTest, KitchenOrderThroughGatesAndOneGateAtATime) {
    DonutScene s;
    SnakeBody* b = s.Segment();
    // The gates share one tag and differ by the component `setup` adds, which is what decides the
    // decoration; the name serves the trace output.
    auto gate = [&](const char* name, auto setup) {
        engine::BoxVolume& v = s.Other("Gate_Kitchen", name);
        setup(v.node());
        return &v;
    };
    engine::BoxVolume* cream =
        gate("Cream", [](engine::Node& n) { n.AddComponent<TriggerCream>(); });
    engine::BoxVolume* bottom =
        gate("Bottom", [](engine::Node& n) { n.AddComponent<TriggerJuice>()->childIndex = 3; });
    engine::BoxVolume* top =
        gate("Top", [](engine::Node& n) { n.AddComponent<TriggerJuice>()->childIndex = 5; });
    engine::BoxVolume* fry = gate("Fry", [](engine::Node& n) { n.AddComponent<TriggerFry>(); });

    // The four flags are the donut's state after leaving `gate`. They build up from row to row,
    // since the same donut goes through the steps in order.
    struct Step {
        engine::BoxVolume* gate;
        bool filled, baked, topJuice, cream;
    };
    // The order matters: three gates are refused on the empty donut, bottom juice fills it, top
    // juice is refused once more because the donut is still raw, frying opens the way for top
    // juice, and cream comes last.
    const Step steps[] = {
        {cream, false, false, false, false},  // cream needs a filled donut
        {fry, false, false, false, false},    // so does frying
        {top, false, false, false, false},    // top juice needs a fried donut
        {bottom, true, false, false, false}, {top, true, false, false, false},
        {fry, true, true, false, false},     {top, true, true, true, false},
        {cream, true, true, true, true},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.gate->node().name);
        b->OnTriggerEnter(*st.gate);
        // Set even when the decoration was refused, and cleared on leaving; without the exit
        // between rows the next gate would be ignored.
        EXPECT_TRUE(b->once_gate);
        b->OnTriggerExit(*st.gate);
        EXPECT_FALSE(b->once_gate);
        EXPECT_EQ(b->is_filled, st.filled);
        EXPECT_EQ(b->is_baked, st.baked);
        EXPECT_EQ(b->donutLayer->hasTopJuice, st.topJuice);
        EXPECT_EQ(b->donutLayer->hasStrawberryCream, st.cream);
    }

    // still inside one gate when the next one starts: the second does nothing
    SnakeBody* d = s.Segment();
    // Both donuts are in the same gate at once. The flag belongs to the segment, so `b` being
    // inside does not block `d`.
    b->OnTriggerEnter(*bottom);
    d->OnTriggerEnter(*bottom);
    EXPECT_TRUE(d->is_filled);
    // `d` is filled and could take cream, so the refusal comes from the gate it has not left yet;
    // after the exit below, the same cream gate works.
    d->OnTriggerEnter(*cream);
    EXPECT_FALSE(d->donutLayer->hasStrawberryCream);
    d->OnTriggerExit(*bottom);
    d->OnTriggerEnter(*cream);
    EXPECT_TRUE(d->donutLayer->hasStrawberryCream);
}

TEST(DecorationGateTest, LeavingAGatePutsAFriedDonutBackAndResetsItsScale) {
    DonutScene s;
    SnakeBody* b = s.Segment();
    // An empty donut would be refused by the fryer and stay at 0.45, leaving no height for the
    // exit to restore.
    Filled(*b);
    engine::BoxVolume& fryer = s.Other("Gate_Fry", "Fryer");
    fryer.node().AddComponent<TriggerFry>();
    // An off-centre x and a z away from zero let the exit be seen to change the height alone: from
    // (0.7, 0.2, 12) to (0.7, 0.45, 12).
    b->node().SetPosition({0.7f, 0.45f, 12});
    b->OnTriggerEnter(fryer);
    EXPECT_EQ(b->node().position().y, 0.2f);
    // An odd scale for the exit to bring back to one.
    b->node().SetLocalScale({1.3f, 1.3f, 1.3f});
    b->OnTriggerExit(fryer);
    EXPECT_EQ(b->node().position(), engine::Vector3(0.7f, 0.45f, 12));
    EXPECT_EQ(b->node().localScale(), engine::Vector3::one());
    EXPECT_FALSE(b->once_gate);

    // during the finish the scale is left alone, and only gate volumes lift the donut
    s.snake->changeScale = true;
    b->node().SetLocalScale({2, 2, 2});
    // Together with the scale above and the flag below, this puts the three things that leaving a
    // gate resets off their normal values; leaving the untagged sign must change none of them.
    b->node().SetPosition({0, 0.2f, 12});
    b->once_gate = true;
    engine::BoxVolume& sign = s.Other("Untagged", "Sign");
    b->OnTriggerExit(sign);
    EXPECT_EQ(b->node().localScale(), engine::Vector3(2, 2, 2));
    EXPECT_EQ(b->node().position().y, 0.2f);
    EXPECT_TRUE(b->once_gate);
}

}  // namespace
}  // namespace sugarloop
