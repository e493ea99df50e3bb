#pragma once
// A physics body. Non-kinematic bodies fall under the physics world's gravity and take forces;
// kinematic bodies are moved by game code only. Nothing collides: volumes of bodies only report
// trigger contacts.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force,          // mass-scaled, spread over the next physics step
    Acceleration,   // like Force, ignoring mass
    Impulse,        // mass-scaled, immediate change of velocity
    VelocityChange  // immediate change of velocity, ignoring mass
};

class Rigidbody final : public Behaviour<Rigidbody> {
  public:
    // Reads and assigns as a bool. The physics world integrates only the bodies that are not
    // kinematic (and those that still carry a force to clear), so an assignment tells it.
    class Kinematic {
      public:
        Kinematic(Rigidbody& body, bool on) : body_(body), on_(on) {}
        Kinematic(const Kinematic&) = delete;
        Kinematic& operator=(bool on) {
            if (on != on_) {
                on_ = on;
                if (!on) body_.Moves();
            }
            return *this;
        }
        Kinematic& operator=(const Kinematic& o) { return *this = o.on_; }
        operator bool() const { return on_; }

      private:
        Rigidbody& body_;
        bool on_;
    };
    Kinematic isKinematic{*this, false};
    bool useGravity = true;
    Vector3 velocity{};
    float mass = 1.f;

    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    // Forces are ignored on kinematic bodies. Any force wakes a sleeping body.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // A sleeping body stops (velocity zero) and is not integrated until it is woken by WakeUp,
    // a force, or a non-zero velocity written by game code.
    void Sleep();
    void WakeUp() { sleeping_ = false; }
    bool IsSleeping() const { return sleeping_; }

    Vector3 position() const;
    void MovePosition(Vector3 p);

    void Awake() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    void Integrate(Vector3 gravity, float dt);
    // The body may need integrating from now on: not kinematic, or a force to clear.
    void Moves();

    Vector3 force_{};  // accumulated acceleration for the next step (already divided by mass)
    bool sleeping_ = false;
    PhysicsWorld* physics_ = nullptr;  // set while registered
    uint32_t slot_ = 0;
    bool integrated_ = false;         // in the physics world's list of bodies to integrate
    Node* registeredNode_ = nullptr;  // its node while registered, a key only once the node is gone
};

}  // namespace engine
