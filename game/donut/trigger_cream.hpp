/*
 * Declares a gate that gives the entering segment cream, passing on creamIndex and a material
 * index that starts at 6.
 */
#pragma once
// Cream gate.
#include "game/donut/trigger_script.hpp"

namespace sugarloop {

class TriggerCream : public engine::Behaviour<TriggerCream, TriggerScript> {
  public:
    int creamIndex = 1;

  private:
    int materialPinkIndex = 7;
    int materialYellowIndex = 6;

  public:
    void AddLayer(engine::NodeRef obj) override;
};

}  // namespace sugarloop
