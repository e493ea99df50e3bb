/*
 * Scales the turn by frame time, so the spin keeps its rate at any frame rate.
 */
#include "game/donut/rotate_sprite.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {

void RotateSprite::Update() {
    node().Rotate({0.f, 0.f, speed * engine::Time::deltaTime()});
}

}  // namespace sugarloop
