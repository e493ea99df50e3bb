#pragma once
// The template library: every node template the gameplay scene and the level builder copy.
// Templates live in the world, outside every scene, so the library is built once and serves
// every later load of the gameplay scene.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/palette.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace sugarloop::content {

// Donut templates by shape index (SnakeController.changePrefab). 0 … 5 are the shapes of the
// store (5 is the starting shape), 6 the baked donut that a shape gate of index 6 makes out of
// dough, 7 the dough ball of the unicorn's shower.
inline constexpr std::array<std::string_view, 8> kDonutTemplateNames = {
    "Dounut_Heart", "Dounut_Star",    "Dounut_Octa",  "Dounut_Square",
    "Dounut_Ring",  "Dounut_Classic", "Dounut_Baked", "Dough_Ball"};
inline constexpr int kStartingShape = 5;
inline constexpr int kDoughShape = 7;

// Direct children of every donut template, in order. Frame and Juice are visible, so a plain
// donut counts 2 visible children into its price each time its layer is applied.
enum DonutChild {
    kFrame = 0,
    kPlate = 1,
    kCream = 2,
    kJuice = 3,  // children 0 bottom juice, 1 top juice
    kCream2 = 4,
    kCream3 = 5,
    kBunties = 6,
    kChocobar = 7,
    kStrawberry = 8,
    kSprinkles = 9,
    kCherry = 10,
    kBanana = 11,
    kPine = 12,
};

// Decoration names of the level format and the donut child that shows each one (juice layers
// are the children of kJuice).
struct DecorationSlot {
    std::string_view name;
    int child;
    int juiceChild;  // -1 unless the decoration is a juice layer
};
inline constexpr std::array<DecorationSlot, 11> kDecorations = {{
    {"bottomJuice", kJuice, 0},
    {"topJuice", kJuice, 1},
    {"nuts", kChocobar, -1},
    {"strawberry", kStrawberry, -1},
    {"cream", kCream, -1},
    {"bunties", kBunties, -1},
    {"sprinkles", kSprinkles, -1},
    {"cherry", kCherry, -1},
    {"banana", kBanana, -1},
    {"pine", kPine, -1},
    {"plate", kPlate, -1},
}};

// Face-ending characters by the name fragment the finish code tests.
inline constexpr std::array<std::string_view, 3> kCharacters = {"Poppy", "Squid", "Bunny"};

// Topping gate indices (TriggerToppings.childIndex) by name.
inline constexpr std::array<std::string_view, 8> kToppingNames = {
    "", "bunties", "nuts", "strawberry", "sprinkles", "cherry", "kivi", "pine"};

// Sets a gate copy's width: its volume, posts and curtain.
void SetGateWidth(engine::Node* gate, float width);

struct TemplateLibrary {
    TemplateLibrary(engine::World& world, const Palette& palette);

    std::vector<engine::NodeRef> donuts;  // by shape index
    engine::NodeRef popup;                // price popup: child 0 is the text
    engine::NodeRef multiplierBlock;      // a block with its text at child 0
    engine::NodeRef floor;
    engine::NodeRef cash, magnet;
    engine::NodeRef gateJuice, gateCream, gateFry, gatePlate, gateShape, gateTopping;
    engine::NodeRef knife, cube, drop, shop, sell, thief, unicorn, customer, endLine, cake;
    std::map<std::string, engine::NodeRef, std::less<>> characters;

    // Track half-width used by the templates (the head is kept within ±5).
    static constexpr float kTrackHalfWidth = 5.f;
};

}  // namespace sugarloop::content
