#pragma once
// Shape gate: the segment is replaced by a donut of another shape.
#include "game/donut/trigger_script.hpp"

namespace engine {
class ParticleEffect;
}

namespace sugarloop {

class TriggerShapeChange : public engine::Behaviour<TriggerShapeChange, TriggerScript> {
  public:
    int shapeIndex = 1;
    engine::Handle<engine::ParticleEffect> shapeParticle;

    void AddLayer(engine::NodeRef obj) override;
};

}  // namespace sugarloop
