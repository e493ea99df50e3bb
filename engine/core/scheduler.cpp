#include "engine/core/scheduler.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"

namespace engine {

// A phase that may resume a routine reads the first cache line of its slot. Slots come from a pool
// in start order (slab_pool.hpp).
struct alignas(64) Scheduler::Slot {
    // The first line: all that a phase reads and writes to pass over the routine or resume it.
    RoutineId id = 0;
    co::coroutine_handle<Routine::promise_type> h;
    uint64_t suspendFrame = 0, suspendStep = 0, suspendPhaseRun = 0;
    double until = 0;
    WaitKind kind = WaitKind::None;  // the wait it is in
    bool running = false, stopRequested = false, done = false;
    bool resumingWaiters = false;  // while the routines waiting for it are resumed
    uint32_t index = 0;            // in routines_ and phases_
    // The rest: read when it starts or ends, is stopped or found, or waits for a condition or
    // another routine.
    Handle<Component> owner;
    WaitRequest wait;  // a wait for a condition or a routine, taken from the routine's frame
    RoutineId waiterCursor = 0;  // while its waiters are resumed: the one reached so far
    std::string name;
    // Routines waiting for this one, in start order.
    std::vector<Waiter> waiters;

    static void* operator new(std::size_t size, std::align_val_t) {
        return PoolOf<Slot>().Allocate(size);
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t) noexcept {
        PoolOf<Slot>().Free(p, size);
    }
};

namespace {
// The phases a wait can end in, as bits of a routine's byte in phases_; a finished routine has
// none.
constexpr uint8_t kPhysicsPhase = 1, kFramePhase = 2, kEndPhase = 4;

uint8_t PhaseBit(WaitKind phase) {
    switch (phase) {
        case WaitKind::PhysicsStep:
            return kPhysicsPhase;
        case WaitKind::EndOfFrame:
            return kEndPhase;
        default:
            return kFramePhase;
    }
}
}  // namespace

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {
    // Room for the routines a busy scene runs at once, so that ending them allocates nothing.
    constexpr size_t kRoutineRoom = 512;
    routines_.reserve(kRoutineRoom);
    phases_.reserve(kRoutineRoom);
    free_.reserve(kRoutineRoom);
    // Slots made ahead with room for a few waiters: a routine that waits for another is listed
    // with it without an allocation.
    constexpr size_t kSlotsAhead = 128, kWaiterRoom = 4;
    for (size_t i = 0; i < kSlotsAhead; ++i) {
        free_.push_back(std::make_unique<Slot>());
        free_.back()->waiters.reserve(kWaiterRoom);
    }
}

void Scheduler::SetPhases(const Slot& s) {
    phases_[s.index] = s.done ? 0 : PhaseBit(s.kind);
}

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::Clear() {
    for (size_t i = 0; i < routines_.size(); ++i) Kill(*routines_[i]);
    routines_.clear();
    phases_.clear();
    finished_ = 0;
    delayed_.clear();
}

// ---------------------------------------------------------------- routines

Scheduler::Slot* Scheduler::Find(RoutineId id) const {
    auto it =
        std::lower_bound(routines_.begin(), routines_.end(), id,
                         [](const std::unique_ptr<Slot>& s, RoutineId key) { return s->id < key; });
    return it != routines_.end() && (*it)->id == id ? it->get() : nullptr;
}

RoutineId Scheduler::Start(Component& owner, Routine routine, std::string name) {
    if (!routine.valid()) return 0;
    Node* n = owner.node_;
    if (!n || n->isTemplate() || !n->activeInHierarchy()) {
        Log::Error("routine '{}' not started: node '{}' is inactive or a template", name,
                   n ? n->name : "?");
        return 0;
    }
    std::unique_ptr<Slot> slot;
    if (free_.empty()) {
        slot = std::make_unique<Slot>();
    } else {
        slot = std::move(free_.back());
        free_.pop_back();
    }
    slot->id = nextId_++;
    slot->owner = Handle<Component>(&owner);
    slot->h = routine.release();
    slot->name = std::move(name);
    slot->index = static_cast<uint32_t>(routines_.size());
    Slot& s = *slot;
    // Slots live on the heap and leave the list only at the end of the frame, so a reference to
    // one stays valid while routines start others.
    routines_.push_back(std::move(slot));
    phases_.push_back(PhaseBit(WaitKind::None));
    ++running_;
    ++owner.routineCount_;
    ResumeSlot(s);
    return s.id;
}

void Scheduler::ResumeSlot(Slot& s) {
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
        Kill(s);
        ResumeWaiters(s);
        return;
    }
    // Only a wait for a condition or for another routine is kept beyond its kind (and the
    // condition of the last one goes now, as the routine waits anew).
    auto keptWhole = [](WaitKind k) { return k == WaitKind::Until || k == WaitKind::Routine; };
    if (keptWhole(s.kind)) s.wait = {};
    s.kind = promise.wait.kind;
    if (keptWhole(s.kind)) s.wait = std::move(promise.wait);
    SetPhases(s);
    s.suspendFrame = clock_.frame;
    s.suspendStep = clock_.steps;
    s.suspendPhaseRun = phaseRun_;
    if (s.kind == WaitKind::Seconds) s.until = clock_.time + promise.wait.seconds;
    if (s.kind == WaitKind::Routine) ListWaiter(s);
}

// Destroying the frame runs the destructors of its locals, which may call back into the
// scheduler (even to stop this very routine), so the slot is marked done first.
void Scheduler::Kill(Slot& s) {
    if (s.done) return;
    s.done = true;
    SetPhases(s);
    --running_;
    ++finished_;
    if (Component* owner = s.owner.get()) --owner->routineCount_;
    if (auto frame = std::exchange(s.h, {})) frame.destroy();
}

// A routine that waits for a running one is listed with it. While a finished routine's waiters
// are being resumed, one that starts waiting for it joins them if the walk has not passed it yet
// (the walk goes in start order); one it has passed goes on with the next frame routines, as
// does every routine waiting for one that was stopped from outside or has long gone.
void Scheduler::ListWaiter(Slot& s) {
    Slot* target = Find(s.wait.routine);
    if (!target || (target->done && !target->resumingWaiters)) return;
    if (target->resumingWaiters && s.id <= target->waiterCursor) return;
    auto& list = target->waiters;
    auto at = std::upper_bound(list.begin(), list.end(), s.id,
                               [](RoutineId key, const Waiter& w) { return key < w.id; });
    list.insert(at, Waiter{&s, s.id});
}

// A routine that ends while it runs lets the routines waiting for it go on at once.
void Scheduler::ResumeWaiters(Slot& ended) {
    ended.resumingWaiters = true;
    for (size_t i = 0; i < ended.waiters.size(); ++i) {
        Waiter w = ended.waiters[i];
        ended.waiterCursor = w.id;
        Slot& s = *w.slot;
        if (s.id != w.id || s.done || s.running || s.kind != WaitKind::Routine ||
            s.wait.routine != ended.id)
            continue;
        if (s.owner)
            ResumeSlot(s);
        else
            Kill(s);
    }
    ended.resumingWaiters = false;
    ended.waiters.clear();
}

void Scheduler::StopSlot(Slot& s) {
    if (s.done) return;
    if (s.running)
        s.stopRequested = true;
    else
        Kill(s);
}

void Scheduler::Stop(RoutineId id) {
    if (Slot* s = Find(id)) StopSlot(*s);
}

// Stopping may run destructors that start or stop routines: walk by index, re-reading the size.
void Scheduler::Stop(const Component& owner, std::string_view name) {
    if (owner.routineCount_ == 0) return;
    for (size_t i = 0; i < routines_.size(); ++i) {
        Slot& s = *routines_[i];
        if (s.owner.rawTarget() == &owner && (name.empty() || s.name == name)) StopSlot(s);
    }
}

bool Scheduler::IsRunning(RoutineId id) const {
    Slot* s = Find(id);
    return s && !s->done;
}

void Scheduler::Resume(WaitKind phaseKind) {
    ++phaseRun_;
    const uint64_t frame = clock_.frame;
    const uint8_t phase = PhaseBit(phaseKind);
    // Owners that died before this walk began, or die during it, are looked for on the way.
    const bool ownerDiedBefore = std::exchange(ownerDied_, false);
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        const bool checkOwner = ownerDiedBefore || ownerDied_;
        if (!(phases_[i] & phase) && !checkOwner) continue;
        Slot& s = *routines_[i];
        if (s.done || s.running) continue;
        if (checkOwner && !s.owner) {
            Kill(s);
            continue;
        }
        bool due = false;
        switch (s.kind) {
            case WaitKind::PhysicsStep:
                due = phaseKind == WaitKind::PhysicsStep && s.suspendStep < clock_.steps;
                break;
            case WaitKind::EndOfFrame:
                due = phaseKind == WaitKind::EndOfFrame && s.suspendPhaseRun < phaseRun_;
                break;
            case WaitKind::Frame:
            case WaitKind::None:
                due = phaseKind == WaitKind::Frame && s.suspendFrame < frame;
                break;
            case WaitKind::Seconds:
                due = phaseKind == WaitKind::Frame && s.suspendFrame < frame &&
                      clock_.Reached(s.until);
                break;
            case WaitKind::Until:
                due = phaseKind == WaitKind::Frame && s.suspendFrame < frame &&
                      (!s.wait.condition || s.wait.condition());
                break;
            case WaitKind::Routine:
                due = phaseKind == WaitKind::Frame && s.suspendFrame < frame &&
                      !IsRunning(s.wait.routine);
                break;
        }
        if (due && !s.done) ResumeSlot(s);
    }
}

void Scheduler::Sweep() {
    if (finished_ == 0) return;
    finished_ = 0;
    size_t kept = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto& slot = routines_[i];
        if (!slot->done) {
            slot->index = static_cast<uint32_t>(kept);
            phases_[kept] = phases_[i];
            routines_[kept++] = std::move(slot);
            continue;
        }
        Slot& s = *slot;
        s.owner = nullptr;
        s.name.clear();
        s.wait = {};
        s.kind = WaitKind::None;
        s.waiters.clear();
        s.running = s.stopRequested = s.done = s.resumingWaiters = false;
        free_.push_back(std::move(slot));
    }
    routines_.resize(kept);
    phases_.resize(kept);
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::Invoke(Component& owner, std::string_view name, float delay, float repeat) {
    if (!owner.operations().FindCall(name)) {
        Log::Error("{} on node '{}' has no operation named '{}' to invoke", owner.typeName(),
                   owner.node_ ? owner.node_->name : "?", name);
        return;
    }
    if (!owner.node_ || owner.node_->isTemplate()) {
        Log::Error("'{}' not invoked: {} is not on a live node", name, owner.typeName());
        return;
    }
    delayed_.push_back(
        {Handle<Component>(&owner), std::string(name), clock_.time + std::max(0.f, delay), repeat});
    ++owner.invokeCount_;
}

void Scheduler::Cancel(DelayedCall& d) {
    if (d.cancelled) return;
    d.cancelled = true;
    if (Component* owner = d.owner.get()) --owner->invokeCount_;
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view name) {
    if (owner.invokeCount_ == 0) return;
    for (auto& d : delayed_)
        if (d.owner.rawTarget() == &owner && (name.empty() || d.name == name)) Cancel(d);
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view name) const {
    if (owner.invokeCount_ == 0) return false;
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
        return !d.cancelled && d.owner.get() == &owner && (name.empty() || d.name == name);
    });
}

void Scheduler::RunDelayedCalls() {
    size_t n = delayed_.size();
    for (size_t i = 0; i < n; ++i) {
        DelayedCall& d = delayed_[i];
        if (d.cancelled) continue;
        Component* owner = d.owner.get();
        if (!owner) {
            d.cancelled = true;
            continue;
        }
        if (!clock_.Reached(d.due)) continue;
        // Looked up before the call: the call may add calls and move this one.
        const std::function<void()>* call = owner->operations().FindCall(d.name);
        if (d.repeat < 0)
            Cancel(d);
        else
            d.due += std::max(d.repeat, 1e-4f);
        if (call) (*call)();
    }
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.cancelled; });
}

}  // namespace engine
