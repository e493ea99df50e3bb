#pragma once
// The game's content: the four scenes by build index, built from the template library and the
// level files. Front-ends call RegisterScenes once and load the boot scene.
#include <vector>

#include "content/level_loader.hpp"
#include "content/level_plan.hpp"
#include "game/flow/build_index.hpp"

namespace engine {
class World;
}

namespace sugarloop::content {

enum SceneIndex {
    kBootScene = BuildIndex::Boot,
    kSplashScene = BuildIndex::Splash,
    kGameplayScene = BuildIndex::Gameplay,
    kRestartScene = BuildIndex::Restart,
};

struct ContentOptions {
    // The levels of the gameplay scene; when `regular` is empty the built-in catalog is used
    // (content/levels/catalog.json), both for the regular and the bonus levels.
    std::vector<LevelPlan> regular;
    std::vector<LevelPlan> bonus;
};

// The rules the level files are checked against (sizes of the scene's material and template
// lists).
LevelRules SceneLevelRules();

// Registers the boot, splash, gameplay and restart scenes. Throws LevelError when the built-in
// catalog cannot be read.
void RegisterScenes(engine::World& world, ContentOptions options = {});

// Creates the objects that live for the whole process (the boot object with its ad-manager node,
// the sound manager) unless they exist. The boot scene does this; so does the gameplay scene
// when it is loaded directly.
void EnsurePersistentObjects(engine::World& world);

}  // namespace sugarloop::content
