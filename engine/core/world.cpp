#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/application.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scenes.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/tween/tween_system.hpp"

namespace engine {

namespace {
World* g_current = nullptr;
}  // namespace

World::World(WorldConfig config) : config_(config), random_(config.seed) {
    clock_.fixedStep = config.fixedStep;
    MakeCurrent();
    physics_ = std::make_unique<PhysicsWorld>(*this);
    tweens_ = std::make_unique<TweenSystem>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
    input_ = std::make_unique<Input>(*this);
    app_ = std::make_unique<Application>(*this);
    audio_ = std::make_unique<AudioSystem>(*this);
    haptics_ = std::make_unique<Haptics>(*this);
    prefs_ = Preferences::InMemory();
}

World::~World() {
    scheduler_.Clear();
    tree_.Clear();
    tweens_.reset();
    physics_.reset();
    if (prefs_) prefs_->Commit();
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

void World::AttachPreferences(std::unique_ptr<Preferences> prefs) {
    if (prefs_) prefs_->Commit();
    prefs_ = std::move(prefs);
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
std::vector<Node*> World::FindAllNameContains(std::string_view fragment,
                                              bool includeInactive) const {
    return tree_.FindAllNameContains(fragment, includeInactive);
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

void World::PhysicsStep() {
    ++clock_.steps;
    clock_.inPhysics = true;
    phase_ = LoopPhase::FixedTick;
    tree_.passes().Walk(Pass::FixedTick, [](Component& c) { c.FixedUpdate(); });
    phase_ = LoopPhase::PhysicsRoutines;
    scheduler_.Resume(WaitKind::PhysicsStep);
    phase_ = LoopPhase::Physics;
    physics_->Step(clock_.fixedStep);
    clock_.inPhysics = false;
}

void World::Frame(float frameSeconds) {
    MakeCurrent();
    ++clock_.frame;
    clock_.frameDelta = frameSeconds * timeScale;
    clock_.time += clock_.frameDelta;
    clock_.unscaledTime += frameSeconds;

    phase_ = LoopPhase::Start;
    tree_.RunStarts();

    clock_.accumulator += clock_.frameDelta;
    int steps = 0;
    while (clock_.accumulator + 1e-9 >= clock_.fixedStep &&
           steps < config_.maxPhysicsStepsPerFrame) {
        clock_.accumulator -= clock_.fixedStep;
        ++steps;
        PhysicsStep();
    }
    if (steps == config_.maxPhysicsStepsPerFrame)
        clock_.accumulator = std::min<double>(clock_.accumulator, clock_.fixedStep);

    phase_ = LoopPhase::Tick;
    tree_.passes().Walk(Pass::Tick, [](Component& c) { c.Update(); });
    phase_ = LoopPhase::FrameRoutines;
    scheduler_.Resume(WaitKind::Frame);
    phase_ = LoopPhase::DelayedCalls;
    scheduler_.RunDelayedCalls();
    tree_.RunDelayedDestroys();
    phase_ = LoopPhase::Tweens;
    tweens_->Update(clock_.frameDelta);
    phase_ = LoopPhase::LateTick;
    tree_.passes().Walk(Pass::LateTick, [](Component& c) { c.LateUpdate(); });
    phase_ = LoopPhase::Render;
    if (onRender) onRender();
    phase_ = LoopPhase::EndOfFrame;
    scheduler_.Resume(WaitKind::EndOfFrame);
    phase_ = LoopPhase::Destroy;
    tree_.ProcessDestruction();
    phase_ = LoopPhase::SceneLoad;
    scenes_->EndOfFrame();
    input_->EndFrame();
    scheduler_.Sweep();
    // Last, so that what OnDestroy and a new scene's Awake write belongs to this frame too.
    prefs_->Commit();
    phase_ = LoopPhase::Idle;
}

void World::BroadcastApplicationPause(bool paused) {
    tree_.BroadcastApplicationPause(paused);
}

void World::RunFrames(int count, float frameSeconds) {
    for (int i = 0; i < count; ++i) Frame(frameSeconds);
}

void World::RunSeconds(float seconds, float frameSeconds) {
    int frames = static_cast<int>(std::ceil(seconds / frameSeconds - 1e-6));
    RunFrames(frames, frameSeconds);
}

}  // namespace engine
