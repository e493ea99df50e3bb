/*
 * Declares the gate that plates the entering segment, after shaking Plates and triggering
 * plateAnim where these are set.
 */
#pragma once
// Plate gate.
#include "game/donut/trigger_script.hpp"

namespace engine {
class Animator;
}

namespace sugarloop {

class TriggerPlate : public engine::Behaviour<TriggerPlate, TriggerScript> {
  public:
    engine::NodeRef Plates;
    engine::Handle<engine::Animator> plateAnim;

    void AddLayer(engine::NodeRef obj) override;
};

}  // namespace sugarloop
