#pragma once
// The scene side of the unicorn hazard, driven by the unicorn's animation events.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

namespace sugarloop {

class UnicornScript : public engine::Behaviour<UnicornScript> {
  public:
    engine::NodeRef UnicornRod;
    engine::NodeRef Unicorn;
    engine::NodeRef UnicornParticle;
    engine::NodeRef Stick;

    void DeclareOperations(engine::Operations& ops) override;

    // Animation events
    void UnicornHitEvent();
    void AnimCompletetEvent();
    static void Hit(engine::Vector3 pos);
};

}  // namespace sugarloop
