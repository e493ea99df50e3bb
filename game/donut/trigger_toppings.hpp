#pragma once
// Topping gate: 1 bunties, 2 nuts, 3 strawberry, 4 sprinkles, 5 cherry, 6 kivi, 7 pine.
#include "game/donut/trigger_script.hpp"

namespace sugarloop {

class TriggerToppings : public engine::Behaviour<TriggerToppings, TriggerScript> {
  public:
    int childIndex = 1;

    void AddLayer(engine::NodeRef obj) override;
};

}  // namespace sugarloop
