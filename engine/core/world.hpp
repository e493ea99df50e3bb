#pragma once
// The world: owns every node, runs the frame loop, the clock, the random source, routines,
// delayed calls, destruction and scene loads, and holds the engine's subsystems.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"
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

// Where the loop is inside a frame; tests and routines can read it.
enum class LoopPhase { Idle, Start, FixedTick, PhysicsRoutines, Physics, Tick, FrameRoutines, DelayedCalls, Tweens, LateTick, Render, EndOfFrame, Destroy, SceneLoad };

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
    Node* Instantiate(const Node& original, Vector3 position, Quaternion rotation, Node* parent = nullptr);
    void Destroy(Node* node, float delaySeconds = 0);
    void Destroy(Component* component);
    void DontDestroyOnLoad(Node* node);
    bool IsPersistent(const Node* node) const;

    // Lookups over live nodes in creation order; inactive nodes only when asked.
    Node* Find(std::string_view name, bool includeInactive = false) const;
    Node* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<Node*> FindAllWithTag(std::string_view tag, bool includeInactive = false) const;
    std::vector<Node*> FindAllNameContains(std::string_view fragment, bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    const std::vector<Node*>& liveNodes() const { return live_; }
    std::vector<Node*> Roots() const;

    // The loop
    void Frame(float frameSeconds);
    void RunFrames(int count, float frameSeconds = 1.f / 60.f);
    void RunSeconds(float seconds, float frameSeconds = 1.f / 60.f);
    LoopPhase phase() const { return phase_; }

    // The clock
    double time() const { return time_; }
    float deltaTime() const;  // the physics step inside physics ticks, else the frame's duration
    float frameDuration() const { return frameDelta_; }
    float fixedDeltaTime() const { return config_.fixedStep; }
    void SetFixedDeltaTime(float s) { config_.fixedStep = s; }
    float timeScale = 1.f;
    uint64_t frameCount() const { return frame_; }
    uint64_t physicsStepCount() const { return steps_; }
    double unscaledTime() const { return unscaledTime_; }
    // The seconds the last frame was given, before the time scale.
    float unscaledFrameDuration() const { return frameSeconds_; }

    Random& random() { return random_; }
    // The seed the world was made with; other random sequences (shakes) derive from it.
    uint64_t seed() const { return config_.seed; }

    PhysicsWorld& physics() { return *physics_; }
    TweenSystem& tweens() { return *tweens_; }
    SceneManager& scenes() { return *scenes_; }
    Input& input() { return *input_; }
    Application& app() { return *app_; }
    AudioSystem& audio() { return *audio_; }
    Haptics& haptics() { return *haptics_; }
    // The preference store; an in-memory store until one is attached.
    Preferences& prefs() { return *prefs_; }
    void AttachPreferences(std::unique_ptr<Preferences> prefs);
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

    struct RoutineSlot;
    struct DelayedCall {
        Handle<Component> owner;
        std::string name;
        double due;
        float repeat;  // < 0: once
        bool cancelled = false;
    };
    struct DelayedDestroy {
        NodeRef node;
        double due;
    };

    Node* NewNode(std::string name, Node* parent, bool isTemplate);
    void RegisterComponent(Component* c);
    void ActivateSubtree(Node* n);    // Awake/OnEnable where now active
    void DeactivateSubtree(Node* n);  // OnDisable and routine stop where now inactive
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    Node* CopySubtree(const Node& src, Node* parent);
    Node* Copy(const Node& original, Node* parent);
    void RunStarts();
    void PhysicsStep();
    void ResumeRoutines(WaitKind kind);
    void ResumeSlot(RoutineSlot& slot);
    void Stop(RoutineSlot& slot);
    void ResumeWaiters(RoutineId ended);
    void RunDelayedCalls();
    void ProcessDestruction();
    void Retire(const std::vector<Component*>& comps);
    void FreeNode(Node* n);
    void DestroyAllNonPersistent();
    template <class F>
    void ForEachComponent(F&& f);

    WorldConfig config_;
    Random random_;
    std::vector<std::unique_ptr<Node>> nodes_;  // owner of every node, creation order
    std::vector<Node*> live_;                   // live (non-template) nodes, creation order
    std::vector<Component*> components_;        // live components, creation order
    std::vector<NodeRef> persistent_;
    std::vector<NodeRef> pendingNodes_;
    std::vector<Handle<Component>> pendingComponents_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::deque<std::unique_ptr<RoutineSlot>> routines_;
    std::vector<DelayedCall> delayed_;
    uint64_t nextId_ = 1;
    RoutineId nextRoutine_ = 1;
    uint64_t phaseRun_ = 0;
    LoopPhase phase_ = LoopPhase::Idle;
    double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
    float frameDelta_ = 0, frameSeconds_ = 0;
    bool inPhysics_ = false;
    uint64_t frame_ = 0, steps_ = 0;

    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<Preferences> prefs_;
    UserState userState_;
    Observer* observer_ = nullptr;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (Node* n : live_)
        if (includeInactive || n->activeInHierarchy())
            if (T* t = n->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Node* n : live_)
        if (includeInactive || n->activeInHierarchy())
            for (T* t : n->GetComponents<T>()) out.push_back(t);
    return out;
}

// Short forms for game code, on the current world.
namespace Time {
inline float deltaTime() { return World::Current().deltaTime(); }
inline float fixedDeltaTime() { return World::Current().fixedDeltaTime(); }
inline float time() { return static_cast<float>(World::Current().time()); }
inline uint64_t frameCount() { return World::Current().frameCount(); }
}  // namespace Time

inline Random& Rng() { return World::Current().random(); }
inline void Destroy(Node* n, float delay = 0) { World::Current().Destroy(n, delay); }
inline void Destroy(Component* c) { World::Current().Destroy(c); }

}  // namespace engine
