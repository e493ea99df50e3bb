#include "game/donut/rotate_model.hpp"

#include <bit>
#include <cstdint>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {

namespace {

bool SameBits(engine::Vector3 a, engine::Vector3 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

}  // namespace

void RotateModel::Update() {
    // As Node::Rotate does, with the step's quaternion kept from frame to frame.
    const engine::Vector3 step = rotaionAngles * speed * engine::Time::deltaTime();
    if (!turnKnown_ || !SameBits(step, lastStep_)) {
        lastStep_ = step;
        lastTurn_ = engine::Quaternion::Euler(step);
        turnKnown_ = true;
    }
    engine::Node& n = node();
    n.SetLocalRotation(n.localRotation() * lastTurn_);
}

}  // namespace sugarloop
