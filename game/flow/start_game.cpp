/*
 * Loads scene 1 as soon as the component's Start is called.
 */
#include "game/flow/start_game.hpp"

#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {

void StartGame::Start() {
    world().scenes().LoadScene(1);
}

}  // namespace sugarloop
