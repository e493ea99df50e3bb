/*
 * Ties a component to its node and world and passes its named work on to the world. SetNode caches
 * the node's world and whether the node is alive; world() checks both, so work forwarded through
 * it throws DeadHandleError without a live node. Operations are found by name in a table that is
 * built on first request and kept for the life of the component.
 */
#include "engine/core/component.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Searches in declaration order, so the first of two calls with the same name wins. The pointer
// leads into the vector and holds only until another call is added.
const std::function<void()>* Operations::FindCall(std::string_view name) const {
    for (auto& [n, fn] : calls_)
        if (n == name) return &fn;
    return nullptr;
}

const std::function<engine::Routine()>* Operations::FindRoutine(std::string_view name) const {
    for (auto& [n, fn] : routines_)
        if (n == name) return &fn;
    return nullptr;
}

Component::~Component() = default;

void Component::SetNode(Node* node) {
    node_ = node;
    world_ = node ? &node->world() : nullptr;
    nodeAlive_ = node && node->IsAlive();
}

void Component::ThrowNoNode() const {
    if (!node_) throw DeadHandleError(typeName() + " is not on a node");
    throw DeadHandleError(typeName() + " is on a destroyed node");
}

std::string Component::typeName() const {
    const char* raw = typeid(*this).name();
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? readable.get() : raw;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!node_ || node_->isTemplate()) return;
    SceneTree& tree = world().tree();
    // The pass lists are refreshed even under an inactive node; only the enabling or disabling
    // below needs an active hierarchy.
    tree.passes().Refresh(*this);
    if (!node_->activeInHierarchy()) return;
    if (enabled)
        tree.EnableComponent(this);
    else
        tree.DisableComponent(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && !node_->isTemplate() && node_->activeInHierarchy();
}

const Operations& Component::operations() {
    if (!opsDeclared_) {
        // Set before declaring, so a component that declares nothing is not asked again, and a
        // lookup made from inside DeclareOperations finds an empty table instead of recursing.
        opsDeclared_ = true;
        Operations declared;
        DeclareOperations(declared);
        if (!declared.empty()) ops_ = std::make_unique<Operations>(std::move(declared));
    }
    static const Operations kNone;
    return ops_ ? *ops_ : kNone;
}

bool Component::HasOperation(std::string_view name) {
    return operations().FindCall(name) || operations().FindRoutine(name);
}

// Calls are looked up before routines: a name declared as both runs the call.
bool Component::SendOperation(std::string_view name) {
    if (auto* call = operations().FindCall(name)) {
        (*call)();
        return true;
    }
    if (operations().FindRoutine(name)) return StartRoutine(name) != 0;
    Log::Error("{} on node '{}' has no operation named '{}'", typeName(), node_ ? node_->name : "?",
               name);
    return false;
}

RoutineId Component::StartRoutine(Routine routine, std::string name) {
    return world().StartRoutine(*this, std::move(routine), std::move(name));
}

RoutineId Component::StartRoutine(std::string_view name) {
    auto* factory = operations().FindRoutine(name);
    if (!factory) {
        Log::Error("{} on node '{}' has no routine named '{}'", typeName(),
                   node_ ? node_->name : "?", name);
        return 0;
    }
    // The factory runs on every start, so each start gets a fresh routine.
    return world().StartRoutine(*this, (*factory)(), std::string(name));
}

void Component::StopRoutine(RoutineId id) {
    world().StopRoutine(id);
}
void Component::StopRoutine(std::string_view name) {
    // An empty name stops nothing; routines started without a name are stopped by id or all
    // together.
    if (!name.empty()) world().StopRoutines(*this, name);
}
void Component::StopAllRoutines() {
    world().StopRoutines(*this);
}

void Component::Invoke(std::string_view name, float delaySeconds) {
    world().Invoke(*this, name, delaySeconds, -1.f);
}
void Component::InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds) {
    world().Invoke(*this, name, delaySeconds, repeatSeconds);
}
void Component::CancelInvoke() {
    world().CancelInvoke(*this);
}
void Component::CancelInvoke(std::string_view name) {
    if (!name.empty()) world().CancelInvoke(*this, name);
}
bool Component::IsInvoking(std::string_view name) const {
    return world().IsInvoking(*this, name);
}

}  // namespace engine
