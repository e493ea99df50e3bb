#pragma once
// Animator controllers: the state machine that an animator runs, as content data shared by every
// animator that uses it. States play clips; transitions move between states when their
// conditions on bool and trigger parameters hold, optionally not before an exit time.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.hpp"

namespace engine {

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultValue = false;
};

struct AnimatorCondition {
    enum class Mode {
        If,     // the bool is true, or the trigger is set
        IfNot,  // the bool is false, or the trigger is not set
    };
    std::string parameter;
    Mode mode = Mode::If;
};

struct AnimatorTransition {
    // The source state, or kAnyState: such transitions are checked first, from every state.
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold; triggers among them are used up
    // Normalized time of the source state before which the transition waits (1 = end of its clip).
    std::optional<float> exitTime;
    // For transitions from any state: whether they may restart the state they lead to.
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip>
        clip;  // may be empty: the state holds still for 1 s a cycle
    float speed = 1.f;
};

inline constexpr char kAnyState[] = "Any State";

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state

    const AnimatorState* FindState(std::string_view stateName) const;
    int StateIndex(std::string_view stateName) const;  // -1 if unknown
    const AnimatorParameter* FindParameter(std::string_view parameterName) const;
    int ParameterIndex(std::string_view parameterName) const;  // -1 if unknown

    // Builders for content code.
    AnimatorController& Bool(std::string parameterName, bool defaultValue = false);
    AnimatorController& Trigger(std::string parameterName);
    AnimatorController& State(std::string stateName,
                              std::shared_ptr<const AnimationClip> clip = nullptr,
                              float speed = 1.f);
    AnimatorController& Transition(std::string from, std::string to,
                                   std::vector<AnimatorCondition> conditions,
                                   std::optional<float> exitTime = std::nullopt);
};

// Condition shorthands: When("Hit") for a true bool or a set trigger, WhenNot("Hit") for a false
// bool.
inline AnimatorCondition When(std::string parameter) {
    return {std::move(parameter), AnimatorCondition::Mode::If};
}
inline AnimatorCondition WhenNot(std::string parameter) {
    return {std::move(parameter), AnimatorCondition::Mode::IfNot};
}

}  // namespace engine
