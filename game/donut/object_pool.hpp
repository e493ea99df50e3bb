#pragma once
// A fixed set of reusable popup nodes. A node is free while it is hidden.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

class ObjectPool : public engine::Behaviour<ObjectPool> {
  public:
    // The one pool of the process; later pools remove their own node.
    static inline InstanceOf<ObjectPool> SharedInstance;
    std::vector<engine::NodeRef> pooledObjects;
    engine::NodeRef objectToPool;
    int amountToPool = 0;

    void Awake() override;

    // Throws away the current copies and makes amountToPool fresh hidden ones.
    void PoolObjects();
    // The first hidden copy, or nothing when all are in use.
    engine::NodeRef GetPooledObject();
};

}  // namespace sugarloop
