#pragma once
// Builds a level's nodes from its spec: the floor and every track item, under a new level node
// that is left inactive (GameManager activates the level it plays).
#include "content/level_spec.hpp"
#include "content/palette.hpp"
#include "content/templates.hpp"

namespace sugarloop::content {

engine::Node* BuildLevel(engine::World& world, const TemplateLibrary& templates,
                         const Palette& palette, const LevelSpec& spec, engine::Node* parent);

}  // namespace sugarloop::content
