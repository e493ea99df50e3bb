#pragma once
// Builds a level's nodes from its plan: the floor and every track item, under a new level node
// that is left inactive (GameManager activates the level it plays).
#include "content/level_plan.hpp"
#include "content/palette.hpp"
#include "content/templates.hpp"

namespace sugarloop::content {

engine::Node* BuildLevel(engine::World& world, const TemplateLibrary& templates,
                         const Palette& palette, const LevelPlan& plan, engine::Node* parent);

}  // namespace sugarloop::content
