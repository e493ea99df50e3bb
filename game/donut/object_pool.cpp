/*
 * Keeps one pool of hidden copies that survives scene loads. PoolObjects must run before
 * GetPooledObject can hand one out, and the caller has to activate the copy it gets, since being
 * hidden is what marks it free.
 */
#include "game/donut/object_pool.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {

void ObjectPool::Awake() {
    if (!SharedInstance.Claim(this)) {
        world().Destroy(&node());
        return;
    }
    world().DontDestroyOnLoad(&node());
}

void ObjectPool::PoolObjects() {
    for (engine::NodeRef& n : pooledObjects)
        if (n) world().Destroy(n.get());
    pooledObjects.clear();
    pooledObjects = std::vector<engine::NodeRef>();
    if (!objectToPool) {
        if (amountToPool > 0) engine::Log::Error("ObjectPool has nothing to pool");
        return;
    }
    for (int i = 0; i < amountToPool; ++i) {
        engine::Node* copy = world().Instantiate(*objectToPool);
        copy->SetActive(false);
        pooledObjects.emplace_back(copy);
    }
}

engine::NodeRef ObjectPool::GetPooledObject() {
    // The limit is the smaller of list size and amountToPool, with a negative amount taken as 0.
    const size_t n = std::min(pooledObjects.size(), static_cast<size_t>(std::max(amountToPool, 0)));
    for (size_t i = 0; i < n; ++i) {
        const engine::NodeRef& obj = pooledObjects[i];
        if (obj && !obj->activeInHierarchy()) return obj;
    }
    return {};
}

}  // namespace sugarloop
