/*
 * Resolves states and parameters by name and appends them through chained builders. Transitions
 * store names rather than indices, so they may be added before the states they connect; the
 * animator looks the names up while it runs. The order of adding matters: the first state is the
 * start when no default is named, and earlier transitions win ties.
 */
#include "engine/anim/animator_controller.hpp"

#include <algorithm>

namespace engine {

// Points into the vector, so adding another state may invalidate the result.
const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
    int i = StateIndex(stateName);
    return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

// With duplicate names the first state wins, and the later ones cannot be reached by name.
int AnimatorController::StateIndex(std::string_view stateName) const {
    auto it = std::find_if(states.begin(), states.end(),
                           [&](const AnimatorState& s) { return s.name == stateName; });
    return it == states.end() ? -1 : static_cast<int>(it - states.begin());
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view parameterName) const {
    int i = ParameterIndex(parameterName);
    return i < 0 ? nullptr : &parameters[static_cast<size_t>(i)];
}

// The index is also the slot of the parameter's value in each animator, so parameters belong in
// the controller before an animator resets with it.
int AnimatorController::ParameterIndex(std::string_view parameterName) const {
    auto it = std::find_if(parameters.begin(), parameters.end(),
                           [&](const AnimatorParameter& p) { return p.name == parameterName; });
    return it == parameters.end() ? -1 : static_cast<int>(it - parameters.begin());
}

AnimatorController& AnimatorController::Bool(std::string parameterName, bool defaultValue) {
    parameters.push_back({std::move(parameterName), AnimatorParameterType::Bool, defaultValue});
    return *this;
}

AnimatorController& AnimatorController::Trigger(std::string parameterName) {
    parameters.push_back({std::move(parameterName), AnimatorParameterType::Trigger, false});
    return *this;
}

AnimatorController& AnimatorController::State(std::string stateName,
                                              std::shared_ptr<const AnimationClip> clip,
                                              float speed) {
    states.push_back({std::move(stateName), std::move(clip), speed});
    return *this;
}

AnimatorController& AnimatorController::Transition(std::string from, std::string to,
                                                   std::vector<AnimatorCondition> conditions,
                                                   std::optional<float> exitTime) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    t.exitTime = exitTime;
    transitions.push_back(std::move(t));
    return *this;
}

}  // namespace engine
