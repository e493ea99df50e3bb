/*
 * Checks the node tree that BuildLevel makes from a parsed level: names, tags, child order,
 * components and the settings carried into them. Each test hands its item objects to Build, which
 * wraps them in a complete level, runs ParseLevel and then BuildLevel, and keeps the root node in
 * the fixture. Tests then reach into the tree by child index, so the order of children is part of
 * what is checked. Because the JSON goes through the real parser, a change to the level format can
 * fail here as well.
 */
#include "content/level_builder.hpp"

#include <gtest/gtest.h>

#include "content/level_loader.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/box_volume.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/chain/pickup_movement.hpp"
#include "game/donut/trigger_cream.hpp"
#include "game/donut/trigger_juice.hpp"
#include "game/donut/trigger_shape_change.hpp"
#include "game/donut/trigger_toppings.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;
using namespace sugarloop::content;
using engine::Node;

namespace {

// GoogleTest makes a new fixture for each test, so no nodes carry over. Members are destroyed in
// reverse order, which means templates goes before the palette and world it was built from; keep
// that order when adding members.
struct Built : ::testing::Test {
    engine::World world;
    Palette palette;
    std::unique_ptr<TemplateLibrary> templates;
    // Null until Build has run, so Item must not be called before it.
    Node* level = nullptr;

    // Takes one or more item objects separated by commas. The text must not be empty: the endline
    // that follows starts with a comma, and "[, {" is not valid JSON.
    void Build(const std::string& items) {
        templates = std::make_unique<TemplateLibrary>(world, palette);
        const std::string json = R"({"name": "Built", "length": 300, "items": [)" + items +
                                 R"(, {"kind": "endline", "z": 250}, {"kind": "cake", "z": 265}]})";
        level = BuildLevel(world, *templates, palette, ParseLevel(json, "built.json"), nullptr);
    }
    // The level's children after the floor and its two edges.
    Node* Item(int i) const { return level->GetChild(3 + i); }
};

void ExpectAt(const Node* n, float x, float y, float z) {
    EXPECT_FLOAT_EQ(n->position().x, x) << n->name;
    EXPECT_FLOAT_EQ(n->position().y, y) << n->name;
    EXPECT_FLOAT_EQ(n->position().z, z) << n->name;
}

}  // namespace

TEST_F(Built, LevelStaysInactiveUntilTheGameChoosesIt) {
    Build(R"({"kind": "donut", "x": 1, "z": 10})");
    EXPECT_FALSE(level->activeSelf());
    EXPECT_EQ(level->name, "Built");
    Node* floor = level->GetChild(0);
    EXPECT_EQ(floor->name, "Floor");
    // The floor's box has to reach z 300, the length that Build writes into the level.
    EXPECT_FLOAT_EQ(floor->GetComponent<engine::BoxVolume>()->bounds().max().z, 300.f);
}

TEST_F(Built, DonutsAndTheirDecorations) {
    Build(
        R"({"kind": "donut", "x": 1.5, "z": 10, "decorations": ["bottomJuice", "cherry", "plate"]})");
    Node* d = Item(0);
    // The item gives no y, so 0.45 is the height the builder itself sets a donut at.
    ExpectAt(d, 1.5f, 0.45f, 10);
    EXPECT_EQ(d->tag, "Coin");
    EXPECT_EQ(d->name, "Dounut_Classic");
    // The juice node holds one child per layer. "bottomJuice" switches on child 0 and must leave
    // child 1 off.
    EXPECT_TRUE(d->GetChild(kJuice)->GetChild(0)->activeSelf());
    EXPECT_FALSE(d->GetChild(kJuice)->GetChild(1)->activeSelf());
    EXPECT_TRUE(d->GetChild(kCherry)->activeSelf());
    EXPECT_TRUE(d->GetChild(kPlate)->activeSelf());
    EXPECT_FALSE(d->GetChild(kCream)->activeSelf());
}

TEST_F(Built, GatesTakeTheirSettings) {
    Build(
        R"({"kind": "gate", "type": "juice", "layer": "top", "materialIndex": 4, "x": -2, "z": 20, "width": 6},
             {"kind": "gate", "type": "cream", "variant": 2, "z": 30},
             {"kind": "gate", "type": "shape", "shapeIndex": 6, "tag": "Gate_Heart", "z": 40},
             {"kind": "gate", "type": "topping", "topping": "pine", "z": 50})");
    Node* juice = Item(0);
    EXPECT_EQ(juice->tag, "Gate_Juice");
    ExpectAt(juice, -2, 0, 20);
    auto* j = juice->GetComponent<TriggerJuice>();
    // The juice gate's "top" layer arrives as child index 5, while the material stays a separate
    // index into the palette.
    EXPECT_EQ(j->childIndex, 5);
    EXPECT_EQ(j->materialIndex, 4);
    EXPECT_FLOAT_EQ(juice->GetComponent<engine::BoxVolume>()->size().x, 6);
    EXPECT_EQ(juice->GetChild(2)->GetComponent<engine::MeshRenderer>()->material(),
              palette.donutMaterials[4]);
    EXPECT_EQ(Item(1)->GetComponent<TriggerCream>()->creamIndex, 2);
    EXPECT_EQ(Item(2)->GetComponent<TriggerShapeChange>()->shapeIndex, 6);
    EXPECT_EQ(Item(2)->tag, "Gate_Heart");
    EXPECT_EQ(Item(3)->GetComponent<TriggerToppings>()->childIndex, 7);
}

// The tagged obstacle is child 0 of the node that carries the Animator, so a sweep can move the
// parent. The cube has no moveFrom or moveTo: it still gets an Animator, but its controller has no
// "Sweep" state.
TEST_F(Built, MovingObstaclesSweepTheirParent) {
    Build(
        R"({"kind": "knife", "moveFrom": -4, "moveTo": -1, "period": 2, "z": 60}, {"kind": "cube", "x": 3, "z": 70})");
    Node* mover = Item(0);
    ASSERT_NE(mover->GetComponent<engine::Animator>(), nullptr);
    EXPECT_TRUE(mover->GetComponent<engine::Animator>()->controller()->FindState("Sweep"));
    EXPECT_EQ(mover->GetChild(0)->tag, "Obstacle");
    Node* cube = Item(1);
    ExpectAt(cube, 3, 0, 70);
    EXPECT_EQ(cube->GetChild(0)->name, "Cube");
    EXPECT_FALSE(cube->GetComponent<engine::Animator>()->controller()->FindState("Sweep"));
}

TEST_F(Built, ShopsSellZonesAndCustomersFaceTheirSide) {
    Build(R"({"kind": "shop", "side": "left", "z": 80},
             {"kind": "sell", "x": 4, "z": 90, "width": 2, "dir": "right"},
             {"kind": "customer", "side": "left", "z": 200})");
    Node* shop = Item(0);
    EXPECT_EQ(shop->GetChild(0)->tag, "Sell");
    // Left is negative x. The shop stands further out than its sell zone, so its x must be the
    // smaller of the two.
    EXPECT_LT(shop->GetChild(0)->position().x, 0);
    EXPECT_EQ(shop->GetChild(1)->tag, "Shop");
    EXPECT_LT(shop->GetChild(1)->position().x, shop->GetChild(0)->position().x);
    // A sold donut flies from the zone towards its child 0.
    EXPECT_LT(shop->GetChild(0)->GetChild(0)->position().x, shop->GetChild(0)->position().x);
    Node* sell = Item(1);
    EXPECT_GT(sell->GetChild(0)->position().x, sell->position().x);
    EXPECT_FLOAT_EQ(sell->GetComponent<engine::BoxVolume>()->size().x, 2);
    Node* customer = Item(2);
    EXPECT_EQ(customer->tag, "Finish");
    EXPECT_LT(customer->GetChild(2)->position().x, 0);
}

TEST_F(Built, SwingingPickUps) {
    Build(R"({"kind": "swing", "item": "donut", "posX": -4, "l": 8, "t": 6, "z": 100},
             {"kind": "swing", "item": "cash", "posX": -5, "l": 10, "rotate": true, "z": 110})");
    Node* holder = Item(0);
    auto* swing = holder->GetComponent<PickupMovement>();
    ASSERT_NE(swing, nullptr);
    EXPECT_TRUE(swing->m_stop);
    EXPECT_FLOAT_EQ(swing->posX, -4);
    EXPECT_FLOAT_EQ(swing->l, 8);
    EXPECT_FLOAT_EQ(swing->t, 6);
    // A swinging donut hangs as child 0 under the holder that has the PickupMovement, whereas
    // swinging cash carries the component on its own tagged node.
    EXPECT_EQ(holder->GetChild(0)->tag, "Coin");  // the donut rides on the swing
    Node* cash = Item(1);
    EXPECT_EQ(cash->tag, "Cash");
    // Stops the test on a null component before the next line dereferences it.
    ASSERT_NE(cash->GetComponent<PickupMovement>(), nullptr);
    EXPECT_TRUE(cash->GetComponent<PickupMovement>()->m_rotation);
}
