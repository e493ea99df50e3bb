/*
 * Declares the gate that fries the entering segment and then plays SmokeBurst, if one is set.
 */
#pragma once
// Frying gate.
#include "game/donut/trigger_script.hpp"

namespace engine {
class ParticleEffect;
}

namespace sugarloop {

class TriggerFry : public engine::Behaviour<TriggerFry, TriggerScript> {
  public:
    engine::Handle<engine::ParticleEffect> SmokeBurst;

    void AddLayer(engine::NodeRef obj) override;
};

}  // namespace sugarloop
