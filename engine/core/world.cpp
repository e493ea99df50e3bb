#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/app/application.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/clone_session.hpp"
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

void CloneSession::Remap() {
    for (HandleBase* h : handles_) {
        auto it = map_.find(h->rawTarget());
        if (it != map_.end() && h->alive()) h->Repoint(it->second);
    }
}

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
    for (auto& n : nodes_) {
        n->life_->alive = false;
        for (auto& c : n->components_) c->life_->alive = false;
    }
    components_.clear();
    live_.clear();
    auto nodes = std::move(nodes_);
    nodes.clear();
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

Node* World::NewNode(std::string name, Node* parent, bool isTemplate) {
    if (parent) isTemplate = parent->isTemplate();
    auto owned = std::unique_ptr<Node>(new Node(*this, std::move(name), isTemplate));
    Node* n = owned.get();
    n->id_ = nextId_++;
    nodes_.push_back(std::move(owned));
    if (!isTemplate) live_.push_back(n);
    if (parent) {
        n->parent_ = parent;
        parent->children_.push_back(n);
        n->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return n;
}

Node* World::CreateNode(std::string name, Node* parent) {
    return NewNode(std::move(name), parent, false);
}

Node* World::CreateTemplate(std::string name) {
    return NewNode(std::move(name), nullptr, true);
}

void World::RegisterComponent(Component* c) {
    components_.push_back(c);
}

Node* World::CopySubtree(const Node& src, Node* parent) {
    Node* copy = NewNode(src.name, parent, false);
    copy->tag = src.tag;
    copy->activeSelf_ = src.activeSelf_;
    copy->RefreshActiveInHierarchy();
    copy->localPosition_ = src.localPosition_;
    copy->localRotation_ = src.localRotation_;
    copy->localScale_ = src.localScale_;
    CloneSession::current->Map(&src, copy);
    for (auto& c : src.components_) {
        std::unique_ptr<Component> clone = c->Clone();
        CloneSession::current->Map(c.get(), clone.get());
        clone->node_ = copy;
        RegisterComponent(clone.get());
        copy->components_.push_back(std::move(clone));
    }
    for (Node* child : src.children_) CopySubtree(*child, copy);
    return copy;
}

Node* World::Copy(const Node& original, Node* parent) {
    if (parent && parent->isTemplate())
        throw std::logic_error("cannot instantiate into a template");
    CloneSession session;
    Node* copy;
    {
        CloneSession::Scope scope(session);
        copy = CopySubtree(original, nullptr);
    }
    session.Remap();
    // The copy keeps the original's local placement under its new parent.
    copy->parent_ = parent;
    if (parent) parent->children_.push_back(copy);
    copy->RefreshActiveInHierarchy();
    return copy;
}

Node* World::Instantiate(const Node& original, Node* parent) {
    Node* copy = Copy(original, parent);
    if (copy->activeInHierarchy()) ActivateSubtree(copy);
    return copy;
}

Node* World::Instantiate(const Node& original, Vector3 position, Quaternion rotation,
                         Node* parent) {
    Node* copy = Copy(original, parent);
    // Placed before activation so that Awake and OnEnable see the final pose.
    copy->SetPosition(position);
    copy->SetRotation(rotation);
    if (copy->activeInHierarchy()) ActivateSubtree(copy);
    return copy;
}

void World::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    Node* r = node->root();
    if (!IsPersistent(r)) persistent_.emplace_back(r);
}

bool World::IsPersistent(const Node* node) const {
    if (!node) return false;
    const Node* r = node;
    while (r->parent()) r = r->parent();
    return std::any_of(persistent_.begin(), persistent_.end(),
                       [&](const NodeRef& p) { return p.get() == r; });
}

std::vector<Node*> World::Roots() const {
    std::vector<Node*> out;
    for (Node* n : live_)
        if (!n->parent_) out.push_back(n);
    return out;
}

Node* World::Find(std::string_view name, bool includeInactive) const {
    for (Node* n : live_)
        if (n->name == name && (includeInactive || n->activeInHierarchy())) return n;
    return nullptr;
}

Node* World::FindWithTag(std::string_view tag, bool includeInactive) const {
    for (Node* n : live_)
        if (n->tag == tag && (includeInactive || n->activeInHierarchy())) return n;
    return nullptr;
}

std::vector<Node*> World::FindAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<Node*> out;
    for (Node* n : live_)
        if (n->tag == tag && (includeInactive || n->activeInHierarchy())) out.push_back(n);
    return out;
}

std::vector<Node*> World::FindAllNameContains(std::string_view fragment,
                                              bool includeInactive) const {
    std::vector<Node*> out;
    for (Node* n : live_)
        if (n->name.find(fragment) != std::string::npos &&
            (includeInactive || n->activeInHierarchy()))
            out.push_back(n);
    return out;
}

// ---------------------------------------------------------------- activation

namespace {
void PreOrder(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (Node* c : n->children()) PreOrder(c, out);
}
}  // namespace

void World::EnableComponent(Component* c) {
    if (!c->IsAlive() || !c->node_->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->IsAlive() && c->enabled_ && !c->enabledCallbackState_ && c->node_->activeInHierarchy()) {
        c->enabledCallbackState_ = true;
        c->OnEnable();
    }
}

void World::DisableComponent(Component* c) {
    if (c->enabledCallbackState_) {
        c->enabledCallbackState_ = false;
        c->OnDisable();
    }
}

void World::ActivateSubtree(Node* n) {
    std::vector<Node*> nodes;
    PreOrder(n, nodes);
    std::vector<Handle<Component>> comps;
    for (Node* x : nodes)
        if (x->activeInHierarchy())
            for (auto& c : x->components_) comps.emplace_back(c.get());
    for (auto& h : comps)
        if (Component* c = h.get()) EnableComponent(c);
}

void World::DeactivateSubtree(Node* n) {
    std::vector<Node*> nodes;
    PreOrder(n, nodes);
    std::vector<Handle<Component>> comps;
    for (Node* x : nodes)
        for (auto& c : x->components_) comps.emplace_back(c.get());
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c || c->node_->activeInHierarchy()) continue;
        StopRoutines(*c);
        DisableComponent(c);
    }
}

// ---------------------------------------------------------------- destruction

void World::Destroy(Node* node, float delaySeconds) {
    if (!node || !node->IsAlive()) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({NodeRef(node), clock_.time + delaySeconds});
        return;
    }
    if (node->pendingDestroy_) return;
    std::vector<Node*> nodes;
    PreOrder(node, nodes);
    for (Node* x : nodes) x->pendingDestroy_ = true;
    pendingNodes_.emplace_back(node);
}

void World::Destroy(Component* component) {
    if (!component || !component->IsAlive() || component->pendingDestroy_) return;
    component->pendingDestroy_ = true;
    pendingComponents_.emplace_back(component);
}

// Stops, disables and destroys components, OnDisable of all before OnDestroy of any.
void World::Retire(const std::vector<Component*>& comps) {
    for (Component* c : comps) {
        if (!c->IsAlive()) continue;
        StopRoutines(*c);
        CancelInvoke(*c);
        DisableComponent(c);
    }
    for (Component* c : comps)
        if (c->IsAlive() && c->awoken_) c->OnDestroy();
}

// Destruction runs in rounds: callbacks of one round may destroy more, which the next round
// handles. Nothing is freed before the last round, so pointers held by callbacks stay valid.
void World::ProcessDestruction() {
    if (pendingNodes_.empty() && pendingComponents_.empty()) return;
    std::vector<Component*> alone;  // destroyed without their node
    std::vector<Node*> killed;
    while (!pendingNodes_.empty() || !pendingComponents_.empty()) {
        std::vector<Component*> comps;
        for (auto& h : std::exchange(pendingComponents_, {}))
            if (Component* c = h.get()) comps.push_back(c);
        Retire(comps);
        for (Component* c : comps) c->life_->alive = false;
        alone.insert(alone.end(), comps.begin(), comps.end());

        // Each node once, even when it and an ancestor were both destroyed.
        std::vector<Node*> doomed;
        for (auto& h : std::exchange(pendingNodes_, {}))
            if (Node* n = h.get()) PreOrder(n, doomed);
        std::unordered_set<Node*> seenNodes;
        std::erase_if(doomed, [&](Node* n) { return !seenNodes.insert(n).second; });
        // Components that callbacks add to doomed nodes are retired as well.
        std::unordered_set<Component*> retired;
        for (;;) {
            std::vector<Component*> batch;
            for (Node* n : doomed)
                for (auto& c : n->components_)
                    if (c->IsAlive() && retired.insert(c.get()).second) batch.push_back(c.get());
            if (batch.empty()) break;
            Retire(batch);
        }
        for (Node* n : doomed) {
            n->life_->alive = false;
            for (auto& c : n->components_) c->life_->alive = false;
        }
        killed.insert(killed.end(), doomed.begin(), doomed.end());
        // A node that a callback made or moved under a dead node dies with it.
        for (auto& n : nodes_)
            if (n->IsAlive() && n->parent_ && !n->parent_->IsAlive()) Destroy(n.get());
    }

    std::erase_if(components_, [](Component* c) { return !c->IsAlive(); });
    std::erase_if(live_, [](Node* n) { return !n->IsAlive(); });
    std::erase_if(persistent_, [](const NodeRef& n) { return !n; });
    for (Node* n : killed)
        if (n->parent_ && n->parent_->IsAlive()) std::erase(n->parent_->children_, n);
    for (Component* c : alone)
        if (c->node_->IsAlive())
            std::erase_if(c->node_->components_,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    // Freed last, outside the list: destructors may still create nodes.
    auto firstDead =
        std::stable_partition(nodes_.begin(), nodes_.end(), [](auto& n) { return n->IsAlive(); });
    std::vector<std::unique_ptr<Node>> dead(std::make_move_iterator(firstDead),
                                            std::make_move_iterator(nodes_.end()));
    nodes_.erase(firstDead, nodes_.end());
}

void World::DestroyAllNonPersistent() {
    for (Node* n : Roots())
        if (!IsPersistent(n)) Destroy(n);
    ProcessDestruction();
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

void World::RunDelayedDestroys() {
    size_t m = delayedDestroys_.size();
    for (size_t i = 0; i < m; ++i)
        if (clock_.Reached(delayedDestroys_[i].due)) {
            Node* node = delayedDestroys_[i].node.get();
            delayedDestroys_[i].node = nullptr;
            Destroy(node);
        }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.node; });
}

// ---------------------------------------------------------------- the loop

template <class F>
void World::ForEachComponent(F&& f) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->IsAlive() && c->started_ && c->isActiveAndEnabled()) f(*c);
    }
}

void World::RunStarts() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->started_ && c->IsAlive() && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    }
}

void World::PhysicsStep() {
    ++clock_.steps;
    clock_.inPhysics = true;
    phase_ = LoopPhase::FixedTick;
    ForEachComponent([](Component& c) { c.FixedUpdate(); });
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
    RunStarts();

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
    ForEachComponent([](Component& c) { c.Update(); });
    phase_ = LoopPhase::FrameRoutines;
    scheduler_.Resume(WaitKind::Frame);
    phase_ = LoopPhase::DelayedCalls;
    scheduler_.RunDelayedCalls();
    RunDelayedDestroys();
    phase_ = LoopPhase::Tweens;
    tweens_->Update(clock_.frameDelta);
    phase_ = LoopPhase::LateTick;
    ForEachComponent([](Component& c) { c.LateUpdate(); });
    phase_ = LoopPhase::Render;
    if (onRender) onRender();
    phase_ = LoopPhase::EndOfFrame;
    scheduler_.Resume(WaitKind::EndOfFrame);
    phase_ = LoopPhase::Destroy;
    ProcessDestruction();
    phase_ = LoopPhase::SceneLoad;
    scenes_->EndOfFrame();
    input_->EndFrame();
    scheduler_.Sweep();
    // Last, so that what OnDestroy and a new scene's Awake write belongs to this frame too.
    prefs_->Commit();
    phase_ = LoopPhase::Idle;
}

void World::BroadcastApplicationPause(bool paused) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c->IsAlive() && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
    }
}

void World::RunFrames(int count, float frameSeconds) {
    for (int i = 0; i < count; ++i) Frame(frameSeconds);
}

void World::RunSeconds(float seconds, float frameSeconds) {
    int frames = static_cast<int>(std::ceil(seconds / frameSeconds - 1e-6));
    RunFrames(frames, frameSeconds);
}

}  // namespace engine
