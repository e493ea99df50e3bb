#pragma once
// anim/: animators with their controllers and clips. Controllers and clips are content data
// shared by every animator that uses them; an animator keeps its node's state, and clip events
// call the node's named operations, so content drives game code without knowing its classes.
//
// The animator: runs a controller on its node. Every frame tick it takes the transitions whose
// conditions hold, advances the current state's clip, fires the clip's events whose time it
// passed (once per pass, in time order, also on every loop) and writes the keyed properties.
//
// A disabled animator stands still and keeps its state; deactivating its node resets it to the
// default state with default parameters, as does setting a controller.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Animator final : public Behaviour<Animator> {
  public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    float speed = 1.f;  // multiplies the frame time

    // Parameters. Unknown names or the wrong kind log an error and change nothing.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state (at a normalized time of its clip); an unknown state logs an error.
    void Play(std::string_view stateName, float normalizedTime = 0.f);
    const std::string& currentStateName() const;
    bool IsInState(std::string_view stateName) const { return currentStateName() == stateName; }
    float stateTime() const { return time_; }  // seconds into the current state, at its speed
    float normalizedTime() const;              // 1 per length of the state's clip; goes past 1

    // Moves the animator on by seconds of its time (the frame tick does this with the frame time).
    void Advance(float seconds);

    // The event being dispatched, for operations that read its parameters; null outside events.
    static const AnimationEvent* CurrentEvent();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    struct Hop {
        const AnimatorTransition* transition = nullptr;
        float at = 0;  // state time at which it fires
    };
    struct DueEvent {
        float at;
        size_t index;
    };

    void Reset();
    void Enter(int stateIndex, float time);
    const AnimatorState* state() const;
    float StateLength() const;
    bool Holds(const AnimatorTransition& t) const;
    Hop NextTransition(float from, float to) const;
    void Take(const AnimatorTransition& t);
    bool FireEvents(float from, float to);  // false when an event changed the animator's course
    void Sample();
    int Parameter(std::string_view name, AnimatorParameterType type, const char* what) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<bool> values_;  // per controller parameter
    int state_ = -1;
    float time_ = 0;
    bool fresh_ = true;  // nothing of the state has played yet: events at its start are still due
    uint64_t entries_ = 0;
    bool resetOnEnable_ = false;
    std::vector<const void*> warned_;  // tracks already reported as unbound
    std::vector<DueEvent> due_;        // kept for its buffer (an event may fire events again)
    // The property of each track of the clip last sampled, looked up by name once (the clip is
    // the controller's, which this animator holds; a new controller or property looks again).
    void ReserveBound();
    const AnimationClip* boundClip_ = nullptr;
    uint64_t boundVersion_ = 0;
    std::vector<const AnimatedProperty*> bound_;
};

}  // namespace engine
