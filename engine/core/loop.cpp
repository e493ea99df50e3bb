/*
 * Drives a frame by advancing the clock, then calling components, routines and subsystem hooks
 * stage by stage. Frame is the entry point and calls PhysicsStep zero or more times, depending on
 * the time saved up in the clock's accumulator. Both set phase_ before a stage starts, so code
 * called from that stage can read where it is.
 */
#include "engine/core/loop.hpp"

#include <algorithm>

#include "engine/core/main_thread_queue.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/world.hpp"

namespace engine {

Loop::Loop(World& world, Clock& clock, SceneTree& tree, Scheduler& scheduler,
           MainThreadQueue& mainThread, int maxPhysicsStepsPerFrame)
    : world_(world),
      clock_(clock),
      tree_(tree),
      scheduler_(scheduler),
      mainThread_(mainThread),
      maxPhysicsSteps_(maxPhysicsStepsPerFrame) {}

// The owner is kept as a bare pointer and hooks are never removed, so it must stay valid for as
// long as frames run.
void Loop::Add(LoopHook at, void* self, HookFn fn) {
    hooks_[static_cast<size_t>(at)].push_back({self, fn});
}

// A hook may make another subsystem, which adds hooks: walk by index and copy each one out.
void Loop::Run(LoopHook at, float seconds) {
    auto& hooks = hooks_[static_cast<size_t>(at)];
    for (size_t i = 0; i < hooks.size(); ++i) {
        Hook h = hooks[i];
        h.fn(h.self, seconds);
    }
}

void Loop::PhysicsStep() {
    ++clock_.steps;
    // Stays set through all three stages of the step, so fixed updates, physics routines and hooks
    // see the same value.
    clock_.inPhysics = true;
    phase_ = LoopPhase::FixedTick;
    tree_.passes().Walk(Pass::FixedTick, [](Component& c) { c.FixedUpdate(); });
    phase_ = LoopPhase::PhysicsRoutines;
    scheduler_.Resume(WaitKind::PhysicsStep);
    phase_ = LoopPhase::Physics;
    Run(LoopHook::PhysicsStep, clock_.fixedStep);
    clock_.inPhysics = false;
}

void Loop::Frame(float frameSeconds, float timeScale) {
    ++clock_.frame;
    clock_.frameSeconds = frameSeconds;
    // With a timeScale of 0 the scaled time stands still and nothing is added to the accumulator,
    // but unscaledTime and the per-frame stages go on.
    clock_.frameDelta = frameSeconds * timeScale;
    clock_.time += clock_.frameDelta;
    clock_.unscaledTime += frameSeconds;

    phase_ = LoopPhase::Start;
    mainThread_.Drain();
    tree_.RunStarts();

    clock_.accumulator += clock_.frameDelta;
    int steps = 0;
    // The small tolerance lets a step run when rounding leaves the accumulator just short of it.
    // With a fixed step of 0.02 and 0.05 saved up, two steps run and about 0.01 carries over. With
    // 1.0 saved up and a cap of 5, five steps run and the remaining 0.9 is cut to 0.02.
    while (clock_.accumulator + 1e-9 >= clock_.fixedStep && steps < maxPhysicsSteps_) {
        clock_.accumulator -= clock_.fixedStep;
        ++steps;
        PhysicsStep();
    }
    // A long frame runs at most the cap, and the stall does not snowball into later frames.
    if (steps == maxPhysicsSteps_)
        clock_.accumulator = std::min<double>(clock_.accumulator, clock_.fixedStep);

    phase_ = LoopPhase::Tick;
    tree_.passes().Walk(Pass::Tick, [](Component& c) { c.Update(); });
    phase_ = LoopPhase::FrameRoutines;
    scheduler_.Resume(WaitKind::Frame);
    phase_ = LoopPhase::DelayedCalls;
    scheduler_.RunDelayedCalls();
    tree_.RunDelayedDestroys();
    phase_ = LoopPhase::Tweens;
    Run(LoopHook::Tweens, clock_.frameDelta);
    phase_ = LoopPhase::LateTick;
    tree_.passes().Walk(Pass::LateTick, [](Component& c) { c.LateUpdate(); });
    phase_ = LoopPhase::Render;
    if (world_.onRender) world_.onRender();
    phase_ = LoopPhase::EndOfFrame;
    scheduler_.Resume(WaitKind::EndOfFrame);
    phase_ = LoopPhase::Destroy;
    tree_.ProcessDestruction();
    phase_ = LoopPhase::SceneLoad;
    Run(LoopHook::SceneLoad, clock_.frameDelta);
    Run(LoopHook::FrameEnd, clock_.frameDelta);
    scheduler_.Sweep();
    Run(LoopHook::Commit, clock_.frameDelta);
    phase_ = LoopPhase::Idle;
    if (Observer* o = world_.observer()) o->EndOfFrame(world_);
}

}  // namespace engine
