#pragma once
// The loop: runs one frame over the scene tree, the scheduler and the subsystems that hooked
// into it. The core knows no subsystem; each one adds its hooks when it is made.
//
// One frame, in this order:
//   Start            the clock advances; the main-thread queue drains (main_thread_queue.hpp);
//                    then Start for every active, enabled component that has not started (a
//                    component always gets Start before its first tick of any kind)
//   physics steps    as many fixed steps as the accumulated time holds, at most the cap; each:
//                      FixedTick        fixed ticks
//                      PhysicsRoutines  routines waiting for a physics step
//                      Physics          the PhysicsStep hooks (integration, trigger contacts)
//   Tick             frame ticks
//   FrameRoutines    routines waiting for a frame, for time, for a condition, for a routine
//   DelayedCalls     delayed calls that are due, then delayed destruction that is due
//   Tweens           the Tweens hooks
//   LateTick         late ticks
//   Render           World::onRender (the window draws here)
//   EndOfFrame       routines waiting for the end of the frame
//   Destroy          pending destruction
//   SceneLoad        the SceneLoad hooks (a pending scene load), the FrameEnd hooks (input
//                    forgets the frame's presses), finished routines leave, the Commit hooks
//                    (preferences reach their store: last, so that what OnDestroy and a new
//                    scene's Awake write belongs to this frame too)
// Hooks at one point run in the order they were added; they live as long as the world.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/clock.hpp"

namespace engine {

class World;
class SceneTree;
class Scheduler;
class MainThreadQueue;

// Where the loop is inside a frame; tests and routines can read it.
enum class LoopPhase {
    Idle,
    Start,
    FixedTick,
    PhysicsRoutines,
    Physics,
    Tick,
    FrameRoutines,
    DelayedCalls,
    Tweens,
    LateTick,
    Render,
    EndOfFrame,
    Destroy,
    SceneLoad
};

// Where a subsystem's work runs inside a frame.
enum class LoopHook { PhysicsStep, Tweens, SceneLoad, FrameEnd, Commit, Count };

class Loop {
  public:
    // Called with the hook's owner and a duration: the fixed step for PhysicsStep, else the
    // frame's scaled duration.
    using HookFn = void (*)(void* self, float seconds);

    Loop(World& world, Clock& clock, SceneTree& tree, Scheduler& scheduler,
         MainThreadQueue& mainThread, int maxPhysicsStepsPerFrame);
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    void Add(LoopHook at, void* self, HookFn fn);

    void Frame(float frameSeconds, float timeScale);
    LoopPhase phase() const { return phase_; }

  private:
    struct Hook {
        void* self;
        HookFn fn;
    };
    void PhysicsStep();
    void Run(LoopHook at, float seconds);

    World& world_;
    Clock& clock_;
    SceneTree& tree_;
    Scheduler& scheduler_;
    MainThreadQueue& mainThread_;
    int maxPhysicsSteps_;
    LoopPhase phase_ = LoopPhase::Idle;
    std::vector<Hook> hooks_[static_cast<size_t>(LoopHook::Count)];
};

}  // namespace engine
