#pragma once
// The scheduler: timed routines and delayed calls, both owned by components.
//
// Routines are kept in start order, which is id order, so one is found by its id with a binary
// search. A routine waiting for another is listed with that routine and resumed, in start order,
// when it finishes; finishing never scans the other routines. Each phase of the loop walks the
// routines once, in start order, and resumes those whose wait ends there (routine.hpp says when
// each wait ends). Finished routines leave at the end of the frame and their slots are reused,
// so resuming, finishing and starting routines allocate nothing once the pool has grown (the
// routine's own frame aside).
//
// Delayed calls fire in the order they were made, at the first frame whose time reaches them;
// repeating calls keep their place.
//
// Each component counts its routines and its pending calls, so stopping or cancelling for a
// component that has none (the usual case on deactivation and destruction) costs nothing.
//
// Beside the routines, in the same order, a byte for each says in which phase its wait can end,
// so a phase passes over the routines that wait for another one without a visit to their slots.
// A routine whose owner has died ends at the next walk that reaches it; the scene tree says when
// an owner of routines dies, and only then do the walks look at each routine's owner.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Component;

class Scheduler {
  public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine up to its first wait; 0 if it ended there or could not start.
    RoutineId Start(Component& owner, Routine routine, std::string name);
    void Stop(RoutineId id);
    // Every routine of the owner, or only those of that name.
    void Stop(const Component& owner, std::string_view name = {});
    bool IsRunning(RoutineId id) const;
    size_t count() const { return running_; }

    // Resumes the routines whose wait ends in this phase: WaitKind::PhysicsStep after the fixed
    // ticks, WaitKind::Frame after the frame ticks, WaitKind::EndOfFrame after rendering.
    void Resume(WaitKind phase);
    // End of frame: finished routines give back their slots.
    void Sweep();
    // A component that owns routines has died: the next walks end its routines.
    void OwnerDied() { ownerDied_ = true; }

    void Invoke(Component& owner, std::string_view name, float delay, float repeat);
    void CancelInvoke(const Component& owner, std::string_view name = {});
    bool IsInvoking(const Component& owner, std::string_view name) const;
    void RunDelayedCalls();

    // The world is going away: every routine ends, no call fires.
    void Clear();

  private:
    struct Slot;
    struct Waiter {
        Slot* slot;
        RoutineId id;  // the slot's routine when it was listed; slots are reused
    };
    struct DelayedCall {
        Handle<Component> owner;
        std::string name;
        double due;
        float repeat;  // < 0: once
        bool cancelled = false;
    };

    Slot* Find(RoutineId id) const;
    void ResumeSlot(Slot& s);
    void Kill(Slot& s);
    void StopSlot(Slot& s);
    void ListWaiter(Slot& s);
    void ResumeWaiters(Slot& ended);
    void Cancel(DelayedCall& d);
    void SetPhases(const Slot& s);

    const Clock& clock_;
    std::vector<std::unique_ptr<Slot>> routines_;  // start order = id order
    std::vector<uint8_t> phases_;  // for each routine, the phases its wait can end in (bits)
    std::vector<std::unique_ptr<Slot>> free_;
    std::vector<DelayedCall> delayed_;
    RoutineId nextId_ = 1;
    uint64_t phaseRun_ = 0;
    size_t running_ = 0;
    size_t finished_ = 0;     // ended since the last sweep
    bool ownerDied_ = false;  // since the last walk began
};

}  // namespace engine
