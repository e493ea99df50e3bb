#pragma once
// A box volume: a box in the node's local space (centre and size) that reports trigger contacts
// to the components of its node, and of its rigid body's node when the body sits on an ancestor.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/bounds.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

class PhysicsWorld;

class BoxVolume final : public Behaviour<BoxVolume> {
  public:
    bool isTrigger = false;

    // The box in the node's space. Setting either brings the volume's record up to date at the
    // next physics step, as moving its node would.
    const Vector3& center() const { return center_; }
    const Vector3& size() const { return size_; }
    void SetCenter(Vector3 center);
    void SetSize(Vector3 size);

    BoxVolume() = default;
    BoxVolume(const BoxVolume& o);
    ~BoxVolume() override;

    // The world-space box that encloses this box after the node's scale, rotation and position.
    Bounds bounds() const;
    // The lowest and highest corners of bounds(), exactly. While nothing that could change them
    // happened since the physics world last read this volume (it takes part, and neither it nor
    // its node nor an ancestor was moved, resized or re-parented since), the physics world's
    // record answers without walking up the nodes.
    struct Corners {
        Vector3 min, max;
    };
    Corners corners() const;
    // The rigid body on this node or on the nearest ancestor that has one; null if none.
    Rigidbody* attachedRigidbody() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;

    Vector3 center_{};
    Vector3 size_ = Vector3::one();
    PhysicsWorld* physics_ = nullptr;  // set while registered
    uint32_t slot_ = 0;
    // Bumped whenever the volume stops taking part (disabled, deactivated, destroyed): contacts
    // recorded under an older value are forgotten without an exit.
    uint32_t epoch_ = 0;
};

}  // namespace engine
