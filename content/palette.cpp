/*
 * Fills the index-ordered material tables and the single named materials that give the scenes
 * their colours, with every RGBA value written out here. The constructor does all the work: small
 * local tables become vectors, and the remaining materials are made one by one through M. A
 * position in a vector is what other code refers to, so inserting or reordering a row changes what
 * existing indices pick. JuiceIndex goes the other way, from a short juice name to its position.
 */
#include "content/palette.hpp"

#include <algorithm>

namespace sugarloop::content {

using engine::Color;
using engine::Material;

namespace {
// Alpha defaults to 1, so a caller names a fifth argument only for a material that should carry
// another value, as hudPanel does with 0.80.
engine::MaterialPtr M(const char* name, float r, float g, float b, float a = 1.f) {
    return Material::Create(name, Color{r, g, b, a});
}
}  // namespace

Palette::Palette() {
    donutMaterial = {M("DoughRaw", 0.98f, 0.86f, 0.62f), M("DoughBaked", 0.80f, 0.52f, 0.25f)};

    // Index 1 is the fried look; 6 and 7 are the cream gate's yellow and pink.
    const struct {
        const char* name;
        Color color;
    } juices[] = {
        {"chocolate", {0.40f, 0.22f, 0.12f, 1}},  {"fried", {0.72f, 0.45f, 0.18f, 1}},
        {"strawberry", {0.96f, 0.42f, 0.62f, 1}}, {"blueberry", {0.35f, 0.42f, 0.90f, 1}},
        {"lemon", {0.98f, 0.90f, 0.30f, 1}},      {"mint", {0.45f, 0.88f, 0.62f, 1}},
        {"vanilla", {1.00f, 0.95f, 0.70f, 1}},    {"pink", {1.00f, 0.60f, 0.80f, 1}},
        {"orange", {1.00f, 0.60f, 0.20f, 1}},     {"grape", {0.58f, 0.30f, 0.70f, 1}},
    };
    // Each row feeds both vectors, so a material and its short name share one index, counted from
    // 0: strawberry is 2 and grape is 9. SceneLevelRules takes its limit from the number of rows,
    // so these ten allow materialIndex 0 to 9, and an added row raises the limit by itself.
    for (const auto& j : juices) {
        donutMaterials.push_back(Material::Create(std::string("Juice_") + j.name, j.color));
        // Stored without the "Juice_" prefix, because JuiceIndex compares against the bare name.
        donutMaterialNames.emplace_back(j.name);
    }

    blockColors = {M("Block_Red", 0.95f, 0.33f, 0.33f),    M("Block_Orange", 1.f, 0.62f, 0.25f),
                   M("Block_Yellow", 0.98f, 0.86f, 0.30f), M("Block_Green", 0.45f, 0.85f, 0.45f),
                   M("Block_Blue", 0.35f, 0.60f, 0.95f),   M("Block_Purple", 0.70f, 0.45f, 0.90f),
                   M("Block_Unused", 0.5f, 0.5f, 0.5f)};

    // One row holds all three colours of a hand, so that they cannot drift apart when hands are
    // added or moved.
    const struct {
        const char* name;
        Color skin, cap, trail;
    } hands[] = {
        {"Gold", {1.f, 0.82f, 0.30f, 1}, {0.95f, 0.70f, 0.15f, 1}, {1.f, 0.90f, 0.50f, 0.6f}},
        {"Robot", {0.70f, 0.74f, 0.80f, 1}, {0.40f, 0.45f, 0.55f, 1}, {0.60f, 0.85f, 1.f, 0.6f}},
        {"Alien", {0.50f, 0.90f, 0.40f, 1}, {0.30f, 0.65f, 0.25f, 1}, {0.70f, 1.f, 0.50f, 0.6f}},
        {"Candy", {1.f, 0.55f, 0.75f, 1}, {0.90f, 0.30f, 0.55f, 1}, {1.f, 0.75f, 0.90f, 0.6f}},
        {"Ice", {0.70f, 0.92f, 1.f, 1}, {0.45f, 0.75f, 0.95f, 1}, {0.85f, 0.97f, 1.f, 0.6f}},
        {"Glove", {0.98f, 0.98f, 0.98f, 1}, {0.85f, 0.20f, 0.25f, 1}, {1.f, 1.f, 1.f, 0.6f}},
    };
    // One push to each vector per row keeps the three equally long: index 3 gives the Candy skin,
    // cap and trail alike.
    for (const auto& h : hands) {
        handMaterial.push_back(Material::Create(std::string("Hand_") + h.name, h.skin));
        handCapMaterial.push_back(Material::Create(std::string("HandCap_") + h.name, h.cap));
        handTrailMaterial.push_back(Material::Create(std::string("HandTrail_") + h.name, h.trail));
    }

    frame = M("Frame", 0.95f, 0.80f, 0.55f);
    cream = M("Cream", 1.f, 0.75f, 0.85f);
    cream2 = M("Cream2", 1.f, 0.97f, 0.85f);
    cream3 = M("Cream3", 0.55f, 0.35f, 0.25f);
    plate = M("Plate", 0.95f, 0.95f, 0.98f);
    bunties = M("Bunties", 0.30f, 0.75f, 0.95f);
    chocobar = M("Chocobar", 0.45f, 0.28f, 0.15f);
    strawberry = M("Strawberry", 0.92f, 0.15f, 0.25f);
    sprinkles = M("Sprinkles", 0.98f, 0.98f, 0.40f);
    cherry = M("Cherry", 0.75f, 0.05f, 0.12f);
    banana = M("Banana", 0.55f, 0.80f, 0.25f);
    pine = M("Pine", 1.f, 0.80f, 0.20f);
    doughBall = M("DoughBall", 0.99f, 0.92f, 0.78f);

    floor = M("Floor", 0.98f, 0.92f, 0.95f);
    floorEdge = M("FloorEdge", 0.90f, 0.62f, 0.78f);
    gatePost = M("GatePost", 0.95f, 0.95f, 0.95f);
    // The seven gate materials from here to gateTopping share the alpha 0.55, while gatePost above
    // keeps the default of 1.
    gateJuice = M("GateJuice", 0.96f, 0.42f, 0.62f, 0.55f);
    gateTopJuice = M("GateTopJuice", 0.55f, 0.35f, 0.85f, 0.55f);
    gateCream = M("GateCream", 1.f, 0.85f, 0.90f, 0.55f);
    gateFry = M("GateFry", 1.f, 0.55f, 0.15f, 0.55f);
    gatePlate = M("GatePlate", 0.80f, 0.90f, 1.f, 0.55f);
    gateShape = M("GateShape", 0.60f, 0.90f, 0.95f, 0.55f);
    gateTopping = M("GateTopping", 0.65f, 0.95f, 0.55f, 0.55f);
    knifeBlade = M("KnifeBlade", 0.82f, 0.85f, 0.90f);
    knifeHandle = M("KnifeHandle", 0.35f, 0.22f, 0.12f);
    cube = M("Cube", 0.90f, 0.30f, 0.35f);
    rail = M("Rail", 0.55f, 0.55f, 0.60f);
    drop = M("Drop", 0.15f, 0.10f, 0.20f);
    cash = M("Cash", 0.35f, 0.80f, 0.35f);
    magnet = M("Magnet", 0.90f, 0.20f, 0.20f);
    shopWall = M("ShopWall", 0.98f, 0.85f, 0.60f);
    shopRoof = M("ShopRoof", 0.85f, 0.30f, 0.35f);
    sellZone = M("SellZone", 0.30f, 0.85f, 0.45f, 0.5f);
    thief = M("Thief", 0.25f, 0.25f, 0.30f);
    thiefHand = M("ThiefHand", 0.80f, 0.65f, 0.55f);
    unicorn = M("Unicorn", 0.95f, 0.75f, 0.98f);
    unicornRod = M("UnicornRod", 0.60f, 0.45f, 0.30f);
    button = M("Button", 0.95f, 0.25f, 0.30f);
    customer = M("Customer", 0.40f, 0.60f, 0.90f);
    customerHand = M("CustomerHand", 0.95f, 0.80f, 0.65f);
    endLine = M("EndLine", 0.10f, 0.10f, 0.10f);
    flicker = M("Flicker", 1.f, 1.f, 1.f);
    characterSkin = M("CharacterSkin", 0.98f, 0.80f, 0.70f);
    characterBody = M("CharacterBody", 0.55f, 0.35f, 0.75f);
    cakeStand = M("CakeStand", 0.95f, 0.95f, 1.f);
    cakeBase = M("CakeBase", 0.85f, 0.55f, 0.70f);
    confetti = M("Confetti", 1.f, 0.85f, 0.30f);
    popupBack = M("PopupBack", 0.f, 0.f, 0.f, 0.f);
    hudPanel = M("HudPanel", 0.10f, 0.08f, 0.15f, 0.80f);
    hudButton = M("HudButton", 1.f, 0.45f, 0.65f);
    hudBar = M("HudBar", 1.f, 1.f, 1.f, 0.6f);
    hudFill = M("HudFill", 1.f, 0.40f, 0.65f);
    white = M("White", 1.f, 1.f, 1.f);
    shadow = M("Shadow", 0.f, 0.f, 0.f, 0.25f);
}

// Linear search for an exact, case-sensitive match: "mint" gives 5, while "Mint", "Juice_mint" or
// an empty string give -1. Callers must test for -1 before using the result as an index.
int Palette::JuiceIndex(const std::string& name) const {
    auto it = std::find(donutMaterialNames.begin(), donutMaterialNames.end(), name);
    // The distance from begin() is the index; the cast narrows the iterator difference to int,
    // which is harmless for a table this short.
    return it == donutMaterialNames.end() ? -1 : static_cast<int>(it - donutMaterialNames.begin());
}

}  // namespace sugarloop::content
