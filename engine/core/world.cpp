/*
 * Keeps track of which world is current and forwards the world's calls to the parts that do the
 * work. Node calls go to the scene tree, routines and delayed calls to the scheduler, and frames
 * to the loop; these three share the world's one clock. The free helpers for game code reach a
 * world through a single process-wide pointer, which is set when a world is made and again at the
 * start of each of its frames. Teardown has a fixed order, because routines and subsystems may
 * still use what goes after them.
 */
#include "engine/core/world.hpp"

#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
World* g_current = nullptr;
}  // namespace

// The scheduler, tree and loop are built before this body runs and are handed the clock itself, so
// the step is written into that clock in place. The new world displaces whichever one was current.
World::World(WorldConfig config) : config_(config), random_(config.seed) {
    clock_.fixedStep = config.fixedStep;
    MakeCurrent();
}

// Routines end first (their locals may still read the scene), then every node dies without
// callbacks, then the subsystems go, newest first.
World::~World() {
    scheduler_.Clear();
    tree_.Clear();
    subsystems_.Clear();
    // Cleared only after the parts are torn down, so code they run can still reach this world if
    // it was current. Another world that has become current since stays so.
    if (g_current == this) g_current = nullptr;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no world is running");
    return *g_current;
}
World* World::CurrentOrNull() {
    return g_current;
}
void World::MakeCurrent() {
    g_current = this;
}

// ---------------------------------------------------------------- nodes

Node* World::CreateNode(std::string name, Node* parent) {
    return tree_.NewNode(std::move(name), parent, false);
}
Node* World::CreateTemplate(std::string name) {
    return tree_.NewNode(std::move(name), nullptr, true);
}
Node* World::Instantiate(const Node& original, Node* parent) {
    return tree_.Instantiate(original, parent);
}
Node* World::Instantiate(const Node& original, Vector3 position, Quaternion rotation,
                         Node* parent) {
    return tree_.Instantiate(original, position, rotation, parent);
}
void World::Destroy(Node* node, float delaySeconds) {
    tree_.Destroy(node, delaySeconds);
}
void World::Destroy(Component* component) {
    tree_.Destroy(component);
}
void World::DontDestroyOnLoad(Node* node) {
    tree_.DontDestroyOnLoad(node);
}
bool World::IsPersistent(const Node* node) const {
    return tree_.IsPersistent(node);
}

std::vector<Node*> World::Roots() const {
    return tree_.Roots();
}
Node* World::Find(std::string_view name, bool includeInactive) const {
    return tree_.Find(name, includeInactive);
}
Node* World::FindWithTag(std::string_view tag, bool includeInactive) const {
    return tree_.FindWithTag(tag, includeInactive);
}
std::vector<Node*> World::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    return tree_.FindAllWithTag(tag, includeInactive);
}
void World::FindAllWithTag(std::string_view tag, std::vector<Node*>& out,
                           bool includeInactive) const {
    tree_.FindAllWithTag(tag, out, includeInactive);
}
std::vector<Node*> World::FindAllNameContains(std::string_view fragment,
                                              bool includeInactive) const {
    return tree_.FindAllNameContains(fragment, includeInactive);
}

void World::BroadcastApplicationPause(bool paused) {
    tree_.BroadcastApplicationPause(paused);
}

// ---------------------------------------------------------------- routines and delayed calls

RoutineId World::StartRoutine(Component& owner, Routine routine, std::string name) {
    return scheduler_.Start(owner, std::move(routine), std::move(name));
}
void World::StopRoutine(RoutineId id) {
    scheduler_.Stop(id);
}
void World::StopRoutines(const Component& owner, std::string_view name) {
    scheduler_.Stop(owner, name);
}
bool World::IsRoutineRunning(RoutineId id) const {
    return scheduler_.IsRunning(id);
}
size_t World::RoutineCount() const {
    return scheduler_.count();
}

void World::Invoke(Component& owner, std::string_view name, float delay, float repeat) {
    scheduler_.Invoke(owner, name, delay, repeat);
}
void World::CancelInvoke(const Component& owner, std::string_view name) {
    scheduler_.CancelInvoke(owner, name);
}
bool World::IsInvoking(const Component& owner, std::string_view name) const {
    return scheduler_.IsInvoking(owner, name);
}

// ---------------------------------------------------------------- the loop

void World::Frame(float frameSeconds) {
    // With several worlds stepped in turn, each frame's game code reaches its own world. It stays
    // current after the frame returns.
    MakeCurrent();
    loop_.Frame(frameSeconds, timeScale);
}

void World::RunFrames(int count, float frameSeconds) {
    for (int i = 0; i < count; ++i) Frame(frameSeconds);
}

void World::RunSeconds(float seconds, float frameSeconds) {
    // A part frame counts as a whole one: 1.1 s at 0.25 s gives 4.4, so 5 frames and 1.25 s. The
    // small subtraction keeps a quotient a hair above a whole number from adding a frame.
    // frameSeconds must be above zero, as an infinite quotient has no int value.
    int frames = static_cast<int>(std::ceil(seconds / frameSeconds - 1e-6));
    RunFrames(frames, frameSeconds);
}

}  // namespace engine
