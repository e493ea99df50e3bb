#pragma once
// Juice gate: childIndex 3 fills the donut (bottom juice), 5 glazes it (top juice).
#include "game/donut/trigger_script.hpp"

namespace sugarloop {

class TriggerJuice : public engine::Behaviour<TriggerJuice, TriggerScript> {
  public:
    int childIndex = 0;
    int materialIndex = 0;  // into the level controller's donutMaterials

    void AddLayer(engine::NodeRef obj) override;
};

}  // namespace sugarloop
