/*
 * Turns forces, gravity and velocity into node movement. Awake registers the body with the physics
 * world; from then on AddForce gathers acceleration in force_ or changes velocity at once, and
 * Integrate spends what was gathered. Registration ends in OnDestroy or, failing that, in the
 * destructor.
 */
#include "engine/physics/rigidbody.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

// The registration fields keep their defaults, so a copy stays unregistered until its own Awake.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour<Rigidbody>(o),
      isKinematic(*this, o.isKinematic),
      useGravity(o.useGravity),
      velocity(o.velocity),
      mass(o.mass),
      force_(o.force_),
      sleeping_(o.sleeping_) {}

Rigidbody::~Rigidbody() {
    if (physics_) physics_->Unregister(*this, false);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;
    // Zero or negative mass counts as 1, which keeps the divisions below finite.
    float m = mass > 0.f ? mass : 1.f;
    switch (mode) {
        case ForceMode::Force:
            // Stored as acceleration: force 10 on mass 2 adds 5.
            force_ += force / m;
            break;
        case ForceMode::Acceleration:
            force_ += force;
            break;
        case ForceMode::Impulse:
            velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
    sleeping_ = false;
}

void Rigidbody::Moves() {
    if (physics_ && !integrated_) physics_->Integrates(*this);
}

void Rigidbody::Sleep() {
    sleeping_ = true;
    velocity = Vector3::zero();
    force_ = Vector3::zero();
}

Vector3 Rigidbody::position() const {
    return node().position();
}

void Rigidbody::MovePosition(Vector3 p) {
    node().SetPosition(p);
}

void Rigidbody::Awake() {
    if (!physics_) world().physics().Register(*this);
}

void Rigidbody::OnDestroy() {
    if (physics_) physics_->Unregister(*this, true);
}

void Rigidbody::Integrate(Vector3 gravity, float dt) {
    if (isKinematic) {
        // Drops force gathered before the body turned kinematic, so it cannot act after a switch
        // back.
        force_ = Vector3::zero();
        return;
    }
    if (sleeping_) {
        // Gravity alone does not wake a sleeper.
        if (velocity == Vector3::zero() && force_ == Vector3::zero()) return;
        sleeping_ = false;
    }
    // Semi-implicit Euler: the new velocity moves the body.
    Vector3 a = force_;
    if (useGravity) a += gravity;
    // From rest at -9.81 with dt 0.02, velocity becomes -0.1962 and the node moves -0.003924 this
    // step.
    velocity += a * dt;
    force_ = Vector3::zero();
    if (velocity != Vector3::zero()) node().SetPosition(node().position() + velocity * dt);
}

}  // namespace engine
