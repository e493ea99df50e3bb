#pragma once
// core/: what every other engine folder stands on: nodes, components and handles, the world and
// its parts, timed routines, the observer, logging, maths and the seeded random source. Core
// includes no subsystem; each subsystem includes core and hooks itself into the world.
//
// The world: the one object game code talks to. It is a thin front over the parts that do the
// work: the clock and the random source, the scene tree (nodes, lookups, activation,
// destruction: scene_tree.hpp), the scheduler (routines and delayed calls: scheduler.hpp), the
// loop (the order of a frame: loop.hpp) and the subsystems that hook into the loop
// (subsystems.hpp). The core knows no subsystem: each accessor below (physics(), tweens()...) is
// defined beside its subsystem, which is made on first use and adds its own loop hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/loop.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/subsystems.hpp"
#include "engine/core/user_state.hpp"

namespace engine {

class PhysicsWorld;
class TweenSystem;
class SceneManager;
class Input;
class Application;
class Preferences;
class AudioSystem;
class Haptics;
class Observer;

struct WorldConfig {
    uint64_t seed = 1;
    float fixedStep = 0.02f;
    int maxPhysicsStepsPerFrame = 8;
};

class World {
  public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that game code reaches through Time, Random and the free helpers.
    static World& Current();
    static World* CurrentOrNull();
    void MakeCurrent();

    // Nodes
    Node* CreateNode(std::string name, Node* parent = nullptr);
    Node* CreateTemplate(std::string name);
    Node* Instantiate(const Node& original, Node* parent = nullptr);
    Node* Instantiate(const Node& original, Vector3 position, Quaternion rotation,
                      Node* parent = nullptr);
    void Destroy(Node* node, float delaySeconds = 0);
    void Destroy(Component* component);
    void DontDestroyOnLoad(Node* node);
    bool IsPersistent(const Node* node) const;

    // Lookups over live nodes in creation order; inactive nodes only when asked.
    Node* Find(std::string_view name, bool includeInactive = false) const;
    Node* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<Node*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const;
    // The same into a list the caller keeps: no allocation once the list has grown.
    void FindAllWithTag(std::string_view tag, std::vector<Node*>& out,
                        bool includeInactive = false) const;
    std::vector<Node*> FindAllNameContains(std::string_view fragment,
                                           bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    const std::vector<Node*>& liveNodes() const { return tree_.live(); }
    // Moves whenever any node is created with a parent or a tag, destroyed, re-parented,
    // reordered, retagged or has its own active flag changed: while it stays, every lookup by
    // tag or name over the live nodes gives what it gave before.
    uint64_t shapeVersion() const { return tree_.shapeVersion(); }
    std::vector<Node*> Roots() const;

    // The loop
    void Frame(float frameSeconds);
    void RunFrames(int count, float frameSeconds = 1.f / 60.f);
    void RunSeconds(float seconds, float frameSeconds = 1.f / 60.f);
    LoopPhase phase() const { return loop_.phase(); }

    // The clock
    double time() const { return clock_.time; }
    // The physics step inside physics ticks, else the frame's duration.
    float deltaTime() const { return clock_.inPhysics ? clock_.fixedStep : clock_.frameDelta; }
    float frameDuration() const { return clock_.frameDelta; }
    float fixedDeltaTime() const { return clock_.fixedStep; }
    void SetFixedDeltaTime(float s) { clock_.fixedStep = s; }
    float timeScale = 1.f;
    uint64_t frameCount() const { return clock_.frame; }
    uint64_t physicsStepCount() const { return clock_.steps; }
    double unscaledTime() const { return clock_.unscaledTime; }
    // The seconds the last frame was given, before the time scale.
    float unscaledFrameDuration() const { return clock_.frameSeconds; }

    Random& random() { return random_; }
    // The seed the world was made with; other random sequences (shakes) derive from it.
    uint64_t seed() const { return config_.seed; }

    // The subsystems, each made on first use (see the top of this file).
    PhysicsWorld& physics();
    TweenSystem& tweens();
    SceneManager& scenes();
    Input& input();
    Application& app();
    AudioSystem& audio();
    Haptics& haptics();
    // The preference store; an in-memory store until one is attached.
    Preferences& prefs();
    void AttachPreferences(std::unique_ptr<Preferences> prefs);
    // The subsystem of type T, made with T(World&) the first time it is asked for.
    template <class T>
    T& Subsystem();

    // Where subsystems hook into the frame.
    Loop& loop() { return loop_; }
    // Work that other threads hand to the main thread; the loop runs it at the start of each
    // frame (see main_thread_queue.hpp).
    MainThreadQueue& mainThread() { return mainThread_; }
    // The state the game keeps for this world's lifetime.
    UserState& userState() { return userState_; }

    // Hears every change a player could notice; null (the default) costs nothing.
    Observer* observer() const { return observer_; }
    void SetObserver(Observer* observer);

    // Tells every active component that the application was paused or resumed.
    void BroadcastApplicationPause(bool paused);

    // Called between late ticks and end-of-frame routines (the window draws here).
    std::function<void()> onRender;

    // Routines (use the Component methods; these are the scheduler underneath).
    RoutineId StartRoutine(Component& owner, Routine routine, std::string name);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component& owner, std::string_view name = {});
    bool IsRoutineRunning(RoutineId id) const;
    size_t RoutineCount() const;

    // Delayed calls
    void Invoke(Component& owner, std::string_view name, float delay, float repeat);
    void CancelInvoke(const Component& owner, std::string_view name = {});
    bool IsInvoking(const Component& owner, std::string_view name) const;

  private:
    friend class Node;
    friend class Component;
    friend class SceneManager;

    SceneTree& tree() { return tree_; }

    // Declared in the order they are made; the destructor takes them down explicitly.
    WorldConfig config_;
    Clock clock_;
    Random random_;
    MainThreadQueue mainThread_;
    Scheduler scheduler_{clock_};
    SceneTree tree_{*this, clock_, scheduler_};
    Loop loop_{*this, clock_, tree_, scheduler_, mainThread_, config_.maxPhysicsStepsPerFrame};
    Subsystems subsystems_;
    UserState userState_;  // destroyed first: the game's state may hold handles
    Observer* observer_ = nullptr;
};

template <class T>
T& World::Subsystem() {
    if (T* found = subsystems_.Find<T>()) return *found;
    return subsystems_.Add(std::make_unique<T>(*this));
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (Node* n : tree_.liveWithGaps())
        if (n && (includeInactive || n->activeInHierarchy()))
            if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Node* n : tree_.liveWithGaps())
        if (n && (includeInactive || n->activeInHierarchy()))
            for (T* t : n->GetComponents<T>()) out.push_back(t);
    return out;
}

// Short forms for game code, on the current world.
namespace Time {
inline float deltaTime() {
    return World::Current().deltaTime();
}
inline float fixedDeltaTime() {
    return World::Current().fixedDeltaTime();
}
inline float time() {
    return static_cast<float>(World::Current().time());
}
inline uint64_t frameCount() {
    return World::Current().frameCount();
}
}  // namespace Time

inline Random& Rng() {
    return World::Current().random();
}
inline void Destroy(Node* n, float delay = 0) {
    World::Current().Destroy(n, delay);
}
inline void Destroy(Component* c) {
    World::Current().Destroy(c);
}

}  // namespace engine
