#pragma once
// Every material of the game's scenes, made once per content set-up and shared by the templates
// and the gameplay scene.
#include <string>
#include <vector>

#include "engine/render/material.hpp"

namespace sugarloop::content {

struct Palette {
    Palette();

    // Donut dough: [0] raw, [1] baked (SnakeController.donutMaterial).
    std::vector<engine::MaterialPtr> donutMaterial;
    // Juice and frying colours by index; index 1 is the fried look (GameManager.donutMaterials).
    std::vector<engine::MaterialPtr> donutMaterials;
    std::vector<std::string> donutMaterialNames;  // short names, same order
    // Multiplier block colours (SnakeController.blockColors).
    std::vector<engine::MaterialPtr> blockColors;
    // Hand skins by hand index (SnakeController.handMaterial, handCapMaterial, handTrailMaterial).
    std::vector<engine::MaterialPtr> handMaterial, handCapMaterial, handTrailMaterial;

    engine::MaterialPtr frame, cream, cream2, cream3, plate, bunties, chocobar, strawberry,
        sprinkles, cherry, banana, pine, doughBall;
    engine::MaterialPtr floor, floorEdge, gatePost, gateJuice, gateTopJuice, gateCream, gateFry,
        gatePlate, gateShape, gateTopping, knifeBlade, knifeHandle, cube, rail, drop, cash, magnet,
        shopWall, shopRoof, sellZone, thief, thiefHand, unicorn, unicornRod, button, customer,
        customerHand, endLine, flicker, characterSkin, characterBody, cakeStand, cakeBase, confetti,
        popupBack, hudPanel, hudButton, hudBar, hudFill, white, shadow;

    // The index of a juice colour by its short name, or -1.
    int JuiceIndex(const std::string& name) const;
};

}  // namespace sugarloop::content
