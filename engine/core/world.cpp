#include "engine/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/app/application.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/clone_session.hpp"
#include "engine/core/log.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/scenes.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/prefs/preferences.hpp"
#include "engine/tween/tween_system.hpp"

namespace engine {

namespace {
World* g_current = nullptr;
// Frame durations are floats (0.02f is a little under 0.02), so their sum drifts below the
// exact time; timed waits and delayed calls allow this much so that 25 frames of 0.02 s
// complete a 0.5 s wait.
constexpr double kClockSlack = 1e-5;
}

struct World::RoutineSlot {
    RoutineId id = 0;
    Handle<Component> owner;
    std::coroutine_handle<Routine::promise_type> h;
    std::string name;
    WaitRequest wait;
    double until = 0;
    uint64_t suspendFrame = 0, suspendStep = 0, suspendPhaseRun = 0;
    bool running = false, stopRequested = false, done = false;

    // Destroying the frame runs the destructors of its locals, which may call back into the
    // scheduler (even to stop this very routine), so the slot is marked done first.
    void Kill() {
        done = true;
        if (auto frame = std::exchange(h, {})) frame.destroy();
    }
};

void CloneSession::Remap() {
    for (HandleBase* h : handles_) {
        auto it = map_.find(h->rawTarget());
        if (it != map_.end() && h->alive()) h->Repoint(it->second);
    }
}

World::World(WorldConfig config) : config_(config), random_(config.seed) {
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
    for (size_t i = 0; i < routines_.size(); ++i) routines_[i]->Kill();
    routines_.clear();
    delayed_.clear();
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
World* World::CurrentOrNull() { return g_current; }
void World::MakeCurrent() { g_current = this; }

void World::SetObserver(Observer* observer) {
    observer_ = observer;
    prefs_->observer = observer;
}

void World::AttachPreferences(std::unique_ptr<Preferences> prefs) {
    if (prefs_) prefs_->Commit();
    prefs_ = std::move(prefs);
    prefs_->observer = observer_;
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
    }
    return n;
}

Node* World::CreateNode(std::string name, Node* parent) { return NewNode(std::move(name), parent, false); }

Node* World::CreateTemplate(std::string name) { return NewNode(std::move(name), nullptr, true); }

void World::RegisterComponent(Component* c) { components_.push_back(c); }

Node* World::CopySubtree(const Node& src, Node* parent) {
    Node* copy = NewNode(src.name, parent, false);
    copy->tag = src.tag;
    copy->activeSelf_ = src.activeSelf_;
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
    if (parent && parent->isTemplate()) throw std::logic_error("cannot instantiate into a template");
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
    return copy;
}

Node* World::Instantiate(const Node& original, Node* parent) {
    Node* copy = Copy(original, parent);
    if (copy->activeInHierarchy()) ActivateSubtree(copy);
    return copy;
}

Node* World::Instantiate(const Node& original, Vector3 position, Quaternion rotation, Node* parent) {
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
    return std::any_of(persistent_.begin(), persistent_.end(), [&](const NodeRef& p) { return p.get() == r; });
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

std::vector<Node*> World::FindAllNameContains(std::string_view fragment, bool includeInactive) const {
    std::vector<Node*> out;
    for (Node* n : live_)
        if (n->name.find(fragment) != std::string::npos && (includeInactive || n->activeInHierarchy()))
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
        delayedDestroys_.push_back({NodeRef(node), time_ + delaySeconds});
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
            std::erase_if(c->node_->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    // Freed last, outside the list: destructors may still create nodes.
    auto firstDead = std::stable_partition(nodes_.begin(), nodes_.end(), [](auto& n) { return n->IsAlive(); });
    std::vector<std::unique_ptr<Node>> dead(std::make_move_iterator(firstDead), std::make_move_iterator(nodes_.end()));
    nodes_.erase(firstDead, nodes_.end());
}

void World::DestroyAllNonPersistent() {
    for (Node* n : Roots())
        if (!IsPersistent(n)) Destroy(n);
    ProcessDestruction();
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component& owner, Routine routine, std::string name) {
    if (!routine.valid()) return 0;
    Node* n = owner.node_;
    if (!n || n->isTemplate() || !n->activeInHierarchy()) {
        Log::Error("routine '{}' not started: node '{}' is inactive or a template", name, n ? n->name : "?");
        return 0;
    }
    auto slot = std::make_unique<RoutineSlot>();
    slot->id = nextRoutine_++;
    slot->owner = Handle<Component>(&owner);
    slot->h = routine.release();
    slot->name = std::move(name);
    RoutineSlot& s = *slot;
    routines_.push_back(std::move(slot));
    ResumeSlot(s);
    return s.id;
}

// Slots live on the heap and leave the deque only at the end of the frame, so a reference to one
// stays valid while routines start others.
void World::ResumeSlot(RoutineSlot& s) {
    if (s.done) return;
    s.running = true;
    s.h.resume();
    s.running = false;
    auto& promise = s.h.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error("routine '{}' failed: {}", s.name, e.what());
        } catch (...) {
            Log::Error("routine '{}' failed", s.name);
        }
    }
    if (promise.error || s.stopRequested || s.h.done()) {
        s.Kill();
        ResumeWaiters(s.id);
        return;
    }
    s.wait = promise.wait;
    s.suspendFrame = frame_;
    s.suspendStep = steps_;
    s.suspendPhaseRun = phaseRun_;
    if (s.wait.kind == WaitKind::Seconds) s.until = time_ + s.wait.seconds;
}

// A routine that ends while it runs lets the routines waiting for it go on at once.
void World::ResumeWaiters(RoutineId ended) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot& w = *routines_[i];
        if (w.done || w.running || w.wait.kind != WaitKind::Routine || w.wait.routine != ended) continue;
        if (w.owner)
            ResumeSlot(w);
        else
            w.Kill();
    }
}

// Stopping may run destructors that start or stop routines: walk by index, re-reading the size.
void World::Stop(RoutineSlot& s) {
    if (s.done) return;
    if (s.running)
        s.stopRequested = true;
    else
        s.Kill();
}

void World::StopRoutine(RoutineId id) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->id == id) Stop(*routines_[i]);
}

void World::StopRoutines(const Component& owner, std::string_view name) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.owner.rawTarget() == &owner && (name.empty() || s.name == name)) Stop(s);
    }
}

bool World::IsRoutineRunning(RoutineId id) const {
    for (auto& s : routines_)
        if (s->id == id) return !s->done;
    return false;
}

size_t World::RoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->done; }));
}

void World::ResumeRoutines(WaitKind phaseKind) {
    ++phaseRun_;
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.done || s.running) continue;
        Component* owner = s.owner.get();
        if (!owner) {
            s.Kill();
            continue;
        }
        bool due = false;
        switch (s.wait.kind) {
            case WaitKind::PhysicsStep:
                due = phaseKind == WaitKind::PhysicsStep && s.suspendStep < steps_;
                break;
            case WaitKind::EndOfFrame:
                due = phaseKind == WaitKind::EndOfFrame && s.suspendPhaseRun < phaseRun_;
                break;
            case WaitKind::Frame:
            case WaitKind::None:
                due = phaseKind == WaitKind::Frame && s.suspendFrame < frame_;
                break;
            case WaitKind::Seconds:
                due = phaseKind == WaitKind::Frame && s.suspendFrame < frame_ && time_ + kClockSlack >= s.until;
                break;
            case WaitKind::Until:
                due = phaseKind == WaitKind::Frame && s.suspendFrame < frame_ &&
                      (!s.wait.condition || s.wait.condition());
                break;
            case WaitKind::Routine:
                due = phaseKind == WaitKind::Frame && s.suspendFrame < frame_ && !IsRoutineRunning(s.wait.routine);
                break;
        }
        if (due && !s.done) ResumeSlot(*routines_[i]);
    }
}

// ---------------------------------------------------------------- delayed calls

void World::Invoke(Component& owner, std::string_view name, float delay, float repeat) {
    if (!owner.operations().FindCall(name)) {
        Log::Error("{} on node '{}' has no operation named '{}' to invoke", owner.typeName(),
                   owner.node_ ? owner.node_->name : "?", name);
        return;
    }
    if (!owner.node_ || owner.node_->isTemplate()) {
        Log::Error("'{}' not invoked: {} is not on a live node", name, owner.typeName());
        return;
    }
    delayed_.push_back({Handle<Component>(&owner), std::string(name), time_ + std::max(0.f, delay), repeat});
}

void World::CancelInvoke(const Component& owner, std::string_view name) {
    for (auto& d : delayed_)
        if (d.owner.rawTarget() == &owner && (name.empty() || d.name == name)) d.cancelled = true;
}

bool World::IsInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
        return !d.cancelled && d.owner.get() == &owner && (name.empty() || d.name == name);
    });
}

void World::RunDelayedCalls() {
    size_t n = delayed_.size();
    for (size_t i = 0; i < n; ++i) {
        if (delayed_[i].cancelled) continue;
        Component* owner = delayed_[i].owner.get();
        if (!owner) {
            delayed_[i].cancelled = true;
            continue;
        }
        if (time_ + kClockSlack < delayed_[i].due) continue;
        std::string name = delayed_[i].name;
        if (delayed_[i].repeat < 0)
            delayed_[i].cancelled = true;
        else
            delayed_[i].due += std::max(delayed_[i].repeat, 1e-4f);
        if (auto* call = owner->operations().FindCall(name)) (*call)();
    }
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.cancelled; });
    size_t m = delayedDestroys_.size();
    for (size_t i = 0; i < m; ++i)
        if (time_ + kClockSlack >= delayedDestroys_[i].due) {
            Node* node = delayedDestroys_[i].node.get();
            delayedDestroys_[i].node = nullptr;
            Destroy(node);
        }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.node; });
}

// ---------------------------------------------------------------- the loop

float World::deltaTime() const { return inPhysics_ ? config_.fixedStep : frameDelta_; }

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
    ++steps_;
    inPhysics_ = true;
    phase_ = LoopPhase::FixedTick;
    ForEachComponent([](Component& c) { c.FixedUpdate(); });
    phase_ = LoopPhase::PhysicsRoutines;
    ResumeRoutines(WaitKind::PhysicsStep);
    phase_ = LoopPhase::Physics;
    physics_->Step(config_.fixedStep);
    inPhysics_ = false;
}

void World::Frame(float frameSeconds) {
    MakeCurrent();
    ++frame_;
    frameSeconds_ = frameSeconds;
    frameDelta_ = frameSeconds * timeScale;
    time_ += frameDelta_;
    unscaledTime_ += frameSeconds;

    phase_ = LoopPhase::Start;
    RunStarts();

    accumulator_ += frameDelta_;
    int steps = 0;
    while (accumulator_ + 1e-9 >= config_.fixedStep && steps < config_.maxPhysicsStepsPerFrame) {
        accumulator_ -= config_.fixedStep;
        ++steps;
        PhysicsStep();
    }
    if (steps == config_.maxPhysicsStepsPerFrame) accumulator_ = std::min<double>(accumulator_, config_.fixedStep);

    phase_ = LoopPhase::Tick;
    ForEachComponent([](Component& c) { c.Update(); });
    phase_ = LoopPhase::FrameRoutines;
    ResumeRoutines(WaitKind::Frame);
    phase_ = LoopPhase::DelayedCalls;
    RunDelayedCalls();
    phase_ = LoopPhase::Tweens;
    tweens_->Update(frameDelta_);
    phase_ = LoopPhase::LateTick;
    ForEachComponent([](Component& c) { c.LateUpdate(); });
    phase_ = LoopPhase::Render;
    if (onRender) onRender();
    phase_ = LoopPhase::EndOfFrame;
    ResumeRoutines(WaitKind::EndOfFrame);
    phase_ = LoopPhase::Destroy;
    ProcessDestruction();
    phase_ = LoopPhase::SceneLoad;
    scenes_->EndOfFrame();
    input_->EndFrame();
    std::erase_if(routines_, [](const std::unique_ptr<RoutineSlot>& s) { return s->done; });
    // Last, so that what OnDestroy and a new scene's Awake write belongs to this frame too.
    prefs_->Commit();
    phase_ = LoopPhase::Idle;
    if (observer_) observer_->EndOfFrame(*this);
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
