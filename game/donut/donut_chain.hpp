#pragma once
// What a segment asks of the chain it rides on (SnakeController is the one implementation): the
// donuts know the chain only through this, so the chain may know the donuts and not the reverse.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

namespace sugarloop {

class DonutChain : public engine::Component {
  public:
    // Position of the segment's node in the chain, or -1.
    virtual int IndexOf(const engine::Node* segment) const = 0;
    virtual bool ShieldActive() const = 0;
    // While set, segments keep their scale when they leave a volume (the finish scales them).
    virtual bool KeepsScale() const = 0;

    virtual void GrowSnake(engine::NodeRef G) = 0;
    virtual void RemoveBodyParts(int a) = 0;
    virtual void ItemPricePopup(int a) = 0;
    virtual void UpdateScore(int a) = 0;
    virtual void SlowSpeed(int speed) = 0;
    virtual void OfferMagnet() = 0;
    virtual void PassDonut(int a, engine::NodeRef target) = 0;
    virtual void CompleteLevel() = 0;
    virtual void SellDonut(int a, engine::Vector3 dir) = 0;
    virtual void GrabDonut(engine::NodeRef donutObj, engine::NodeRef thief) = 0;
    virtual void ReplaceObject(int a, int index) = 0;
};

}  // namespace sugarloop
