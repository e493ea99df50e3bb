/*
 * Restacks the active children on each LateUpdate, so hidden ones leave no gap.
 */
#include "content/block_stack.hpp"

#include "engine/core/node.hpp"

namespace sugarloop::content {

void BlockStack::LateUpdate() {
    float y = 0;
    for (engine::Node* child : node().children()) {
        if (!child->activeSelf()) continue;
        engine::Vector3 p = child->localPosition();
        // Skips children already in place, so a settled column writes nothing.
        if (p.x != 0 || p.y != y || p.z != 0) child->SetLocalPosition({0, y, 0});
        y += spacing;
    }
}

}  // namespace sugarloop::content
