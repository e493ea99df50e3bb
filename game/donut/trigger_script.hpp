#pragma once
// Base of the decoration gates: a segment entering the gate hands its node to AddLayer.
#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace sugarloop {

class TriggerScript : public engine::Component {
  public:
    // obj: the node of the segment that entered the gate.
    virtual void AddLayer(engine::NodeRef obj) = 0;
};

}  // namespace sugarloop
