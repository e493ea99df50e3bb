/*
 * Places a node's local box in world space and keeps the physics world informed of it. Awake
 * registers the volume, enabling lists it and disabling withdraws it; OnDestroy or the destructor
 * ends the registration. A non-null physics_ means registered, so each call into the physics world
 * checks it first.
 */
#include "engine/physics/box_volume.hpp"

#include <cmath>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

// The copy keeps physics_ null and slot_ at its default: with the original's values, destroying
// the copy would unregister the original.
BoxVolume::BoxVolume(const BoxVolume& o)
    : Behaviour<BoxVolume>(o), isTrigger(o.isTrigger), center_(o.center_), size_(o.size_) {}

void BoxVolume::SetCenter(Vector3 center) {
    center_ = center;
    if (physics_) physics_->Resized(*this);
}

void BoxVolume::SetSize(Vector3 size) {
    size_ = size;
    if (physics_) physics_->Resized(*this);
}

BoxVolume::~BoxVolume() {
    if (physics_) physics_->Unregister(*this);
}

Bounds BoxVolume::bounds() const {
    // Compose the node's world map v -> M v + t, walking up from the node: each level maps
    // v -> rotation * (scale * v) + position. M is kept as its three columns.
    Vector3 c0 = Vector3::right(), c1 = Vector3::up(), c2 = Vector3::forward(), t{};
    for (const Node* n = &node(); n; n = n->parent()) {
        Quaternion q = n->localRotation();
        Vector3 s = n->localScale();
        c0 = Vector3::Scale(s, c0);
        c1 = Vector3::Scale(s, c1);
        c2 = Vector3::Scale(s, c2);
        // The offset gathered so far lies in this level's local space, so it is scaled and turned
        // too before this level's position is added.
        t = Vector3::Scale(s, t);
        if (q != Quaternion::identity()) {  // most track pieces are not turned
            c0 = q * c0;
            c1 = q * c1;
            c2 = q * c2;
            t = q * t;
        }
        t += n->localPosition();
    }
    Vector3 h{std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f, std::fabs(size_.z) * 0.5f};
    Vector3 c = c0 * center_.x + c1 * center_.y + c2 * center_.z + t;
    // Absolute values stop opposing axes from cancelling. A cube of size 2 turned 45 degrees about
    // y gets an x half-size of about 0.707 + 0.707 = 1.414.
    Vector3 e{std::fabs(c0.x) * h.x + std::fabs(c1.x) * h.y + std::fabs(c2.x) * h.z,
              std::fabs(c0.y) * h.x + std::fabs(c1.y) * h.y + std::fabs(c2.y) * h.z,
              std::fabs(c0.z) * h.x + std::fabs(c1.z) * h.y + std::fabs(c2.z) * h.z};
    return {c, e};
}

BoxVolume::Corners BoxVolume::corners() const {
    Corners c;
    if (physics_ && physics_->Recorded(*this, c.min, c.max)) return c;
    const Bounds b = bounds();
    return {b.min(), b.max()};
}

Rigidbody* BoxVolume::attachedRigidbody() const {
    return node().GetComponentInParent<Rigidbody>();
}

void BoxVolume::Awake() {
    if (!physics_) world().physics().Register(*this);
}

void BoxVolume::OnEnable() {
    if (physics_) physics_->List(*this);
}

void BoxVolume::OnDisable() {
    if (physics_) physics_->Withdraw(*this);
}

void BoxVolume::OnDestroy() {
    if (!physics_) return;
    // Withdraw comes first because it can update the slot's epoch only while the volume is
    // registered. Unregister then clears physics_, which leaves the destructor nothing to do.
    physics_->Withdraw(*this);
    physics_->Unregister(*this);
}

}  // namespace engine
