#pragma once
// The magnet volume: follows the head and collects every "Coin" donut that enters it.
#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace engine {
class BoxVolume;
}

namespace sugarloop {

class SnakeController;

class MagnetScript : public engine::Behaviour<MagnetScript> {
  public:
    engine::NodeRef Snake;
    engine::Handle<SnakeController> Player;
    engine::Handle<engine::BoxVolume> box;

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::BoxVolume& other) override;
};

}  // namespace sugarloop
