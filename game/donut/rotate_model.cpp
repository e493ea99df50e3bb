#include "game/donut/rotate_model.hpp"

#include <cstring>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {

namespace {

// The same to the bit (not ==: -0 equals 0 there though the turn made from it may differ in a
// sign, and a NaN step never equals itself).
// memcmp rather than std::bit_cast, which the browser build's standard library lacks.
bool SameBits(engine::Vector3 a, engine::Vector3 b) {
    const float x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
    return std::memcmp(x, y, sizeof x) == 0;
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
