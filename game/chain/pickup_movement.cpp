/*
 * Moves a node back and forth along x on a triangle wave of world time, optionally turning it at
 * the ends, until the loss of its tag shows that it was collected.
 */
#include "game/chain/pickup_movement.hpp"

#include <cmath>

#include "engine/core/world.hpp"

namespace sugarloop {

namespace {

// A triangle wave: rises from 0 to length, falls back to 0, repeats.
float PingPong(float t, float length) {
    if (length <= 0) return 0;
    // For length 10 and t 13, r is 13 and the result is 10 - 3 = 7, on the way back down.
    float r = std::fmod(t, 2.f * length);
    if (r < 0) r += 2.f * length;
    return length - std::fabs(r - length);
}

}  // namespace

void PickupMovement::Update() {
    // The swing runs while m_stop is true.
    if (!m_stop) return;
    engine::Node& n = node();
    m_pingpong = PingPong(t * static_cast<float>(world().time()), l);
    if (m_rotation) {
        // done makes each turn happen once per end, although several frames fall within the
        // threshold.
        if (m_pingpong > 9.8f && !done) {
            n.SetEulerAngles({0, 90, 0});
            done = true;
        } else if (m_pingpong < 0.5f && done) {
            n.SetEulerAngles({0, -90, 0});
            done = false;
        }
        if (n.CompareTag("Untagged")) {
            OnAttachedToSnake();
            m_stop = false;
            m_rotation = false;
        }
    }
    engine::Vector3 p = n.position();
    p.x = posX + m_pingpong;
    n.SetPosition(p);
}

void PickupMovement::OnAttachedToSnake() {
    engine::Node& n = node();
    n.SetEulerAngles({90, n.eulerAngles().y, 90});
    engine::Vector3 p = n.position();
    p.y += 0.5f;
    n.SetPosition(p);
}

}  // namespace sugarloop
