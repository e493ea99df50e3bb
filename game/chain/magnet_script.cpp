/*
 * Keeps a trigger volume on the head's position and passes each node tagged "Coin" that enters it
 * to the snake controller.
 */
#include "game/chain/magnet_script.hpp"

#include "engine/physics/box_volume.hpp"
#include "game/chain/chain_util.hpp"
#include "game/chain/snake_controller.hpp"

namespace sugarloop {

void MagnetScript::Start() {
    Player = Snake ? Snake->GetComponent<SnakeController>() : nullptr;
    box = node().GetComponent<engine::BoxVolume>();
}

void MagnetScript::FixedUpdate() {
    if (Snake) node().SetPosition(Snake->position());
}

void MagnetScript::OnTriggerEnter(engine::BoxVolume& other) {
    engine::Node& o = other.node();
    if (!o.CompareTag("Coin")) return;
    PlaySound(SoundKey::s_stackAdd);
    if (Player) Player->GrowSnake(&o);
    // Without the tag, a later entry of the same node is ignored.
    o.tag = "Untagged";
}

}  // namespace sugarloop
