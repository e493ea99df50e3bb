/*
 * Runs a world's tweens in reusable slots. Start fills a slot, and Update, called through the
 * loop's tween hook, counts down the delay, begins the tween and carries it through its cycles.
 * Handles name a slot and a generation, so a handle to a replaced tween does nothing. An ended
 * tween is first marked finished and keeps its slot until the sweep at the end of Update, which
 * lets callbacks start or kill tweens during the pass.
 */
#include "engine/tween/tween_system.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Each state is allocated separately, so a reference held across a callback stays valid when that
// callback starts tweens and slots_ grows.
struct TweenState {
    NodeRef owner;
    // Tells a tween that never had an owner from one whose owner is gone; both have a null
    // `owner`.
    bool hasOwner = false;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;  // inside the current cycle
    int loops = 1;      // -1: forever
    int cycle = 0;      // cycles already finished
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    TweenBegin begin;
    TweenApply apply;
    TweenCallback onComplete, onUpdate;
    bool started = false, finished = false;
    uint32_t generation = 0;  // moves each time the slot takes a new tween

    bool OwnerGone() const { return hasOwner && !owner; }
    bool Backwards(int c) const { return loopType == LoopType::Yoyo && c % 2 == 1; }
    void Begin() {
        if (started) return;
        // Set before begin runs, so a nested call cannot begin the tween twice.
        started = true;
        if (begin) apply = begin();
        begin = nullptr;
    }
    void Write(float linear) {
        // Progress is reversed before easing, so a Yoyo return retraces the same curve: OutQuad at
        // 0.25 on the way back gives the value for 0.75, which is 0.9375.
        if (apply) apply(Evaluate(ease, Backwards(cycle) ? 1.f - linear : linear));
    }
};

// ---------------------------------------------------------------- handle

TweenHandle::TweenHandle(const TweenSystem& system, uint32_t slot, uint32_t generation)
    : system_(system.life_),
      owner_(const_cast<TweenSystem*>(&system)),
      slot_(slot),
      generation_(generation) {}

TweenState* TweenHandle::state() const {
    // The life record is asked before owner_ is touched. A finished tween is still found until its
    // slot is reused, hence the `finished` tests in the callers.
    if (!system_ || !system_->alive) return nullptr;
    TweenState* s = owner_->slots_[slot_].get();
    return s->generation == generation_ ? s : nullptr;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (TweenState* s = state()) s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (TweenState* s = state())
        if (!s->started) s->delay = std::max(0.f, seconds);
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (TweenState* s = state()) {
        // Any negative count means forever, and 0 counts as one cycle.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        s->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(TweenCallback callback) {
    // A finished tween would never call it, and its captures would linger in the slot.
    if (TweenState* s = state())
        if (!s->finished) s->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(TweenCallback callback) {
    if (TweenState* s = state())
        if (!s->finished) s->onUpdate = std::move(callback);
    return *this;
}

void TweenHandle::Kill(bool complete) {
    // With the owner gone nothing is completed, because begin functions dereference the node.
    if (TweenState* s = state())
        if (!s->finished) TweenSystem::Finish(*s, complete && !s->OwnerGone());
}

bool TweenHandle::IsActive() const {
    const TweenState* s = state();
    return s && !s->finished && !s->OwnerGone();
}

// ---------------------------------------------------------------- system

// Derived from the world's seed, so that one seed fixes a whole run; the default seed 1 keeps
// the shakes it has always had.
TweenSystem::TweenSystem(World& world)
    : random_(0x7ee17ee1ULL ^ ((world.seed() - 1) * 0x9e3779b97f4a7c15ULL)) {
    // Room for the tweens a busy scene runs at once, so that play rarely grows the lists.
    constexpr size_t kSlots = 64;
    slots_.reserve(kSlots);
    for (size_t i = 0; i < kSlots; ++i) slots_.push_back(std::make_unique<TweenState>());
    // Filled in reverse, so slot 0 is taken first.
    for (size_t i = kSlots; i-- > 0;) free_.push_back(static_cast<uint32_t>(i));
    tweens_.reserve(kSlots);
    world.loop().Add(LoopHook::Tweens, this,
                     [](void* self, float dt) { static_cast<TweenSystem*>(self)->Update(dt); });
}

TweenSystem& World::tweens() {
    return Subsystem<TweenSystem>();
}

TweenSystem::~TweenSystem() {
    // Nothing runs any more: a world going away completes nothing, and handles see no tween.
    life_->alive = false;
    for (auto& s : slots_) s->finished = true;
}

uint32_t TweenSystem::TakeSlot() {
    if (free_.empty()) {
        slots_.push_back(std::make_unique<TweenState>());
        // Reserving for every slot here lets Update hand slots back without allocating.
        free_.reserve(slots_.capacity());
        tweens_.reserve(slots_.capacity());
        return static_cast<uint32_t>(slots_.size() - 1);
    }
    const uint32_t slot = free_.back();
    free_.pop_back();
    return slot;
}

TweenHandle TweenSystem::Start(const Node* owner, float duration, TweenBegin begin) {
    const uint32_t slot = TakeSlot();
    TweenState& s = *slots_[slot];
    // Saved before the reset below, which would return it to 0 and could make old handles match
    // again.
    const uint32_t generation = s.generation + 1;
    s = TweenState{};
    s.generation = generation;
    s.owner = NodeRef(owner);
    s.hasOwner = owner != nullptr;
    s.duration = std::max(0.f, duration);
    s.begin = std::move(begin);
    tweens_.push_back(slot);
    return TweenHandle(*this, slot, generation);
}

void TweenSystem::Finish(TweenState& s, bool complete) {
    if (s.finished) return;
    if (complete) {
        // A tween still waiting out its delay has no apply function until it begins.
        s.Begin();
        // The end of the last cycle; a tween that runs forever ends its current cycle.
        if (s.loops > 0) s.cycle = s.loops - 1;
        // A Yoyo with 2 loops ends on cycle 1, which runs backwards, so its final value is the
        // start value.
        if (s.apply) s.apply(Evaluate(s.ease, s.Backwards(s.cycle) ? 0.f : 1.f));
    }
    // Marked finished and emptied before the callback runs, so a Kill from inside it does nothing.
    s.finished = true;
    TweenCallback onComplete = std::move(s.onComplete);
    s.onComplete = nullptr;
    s.onUpdate = nullptr;
    if (complete && onComplete) onComplete();
}

void TweenSystem::Advance(TweenState& s, float dt) {
    if (!s.started) {
        s.delay -= dt;
        if (s.delay > 0) return;
        // Time beyond the delay counts towards the first cycle: delay 0.1 and dt 0.25 leave 0.15.
        dt = -s.delay;
        s.delay = 0;
        s.Begin();
        if (s.finished) return;
    }
    // Ends at once, even when looping forever; the loop below would never leave a zero duration
    // and the division would fail.
    if (s.duration <= 0) {
        Finish(s, true);
        return;
    }
    s.elapsed += dt;
    // One long frame may finish several cycles: 1.2 s elapsed with a duration of 0.5, looping
    // forever, passes two and writes 0.4. The last cycle ends through Finish, without onUpdate.
    while (s.elapsed >= s.duration) {
        if (s.loops > 0 && s.cycle + 1 >= s.loops) {
            Finish(s, true);
            return;
        }
        s.elapsed -= s.duration;
        ++s.cycle;
    }
    s.Write(s.elapsed / s.duration);
    // Writing may run a setter that kills this tween, so `finished` is tested again.
    if (!s.finished && s.onUpdate) {
        TweenCallback onUpdate = s.onUpdate;  // the callback may replace itself
        onUpdate();
    }
}

void TweenSystem::Update(float dt) {
    // Tweens started by callbacks during this pass wait for the next frame.
    size_t n = tweens_.size();
    // Goes by index because a callback may start tweens and reallocate tweens_.
    for (size_t i = 0; i < n; ++i) {
        TweenState& s = *slots_[tweens_[i]];
        if (s.finished) continue;
        if (s.OwnerGone()) {
            Finish(s, false);
            continue;
        }
        Advance(s, dt);
    }
    // Ended tweens give their slots back; what they hold goes now.
    std::erase_if(tweens_, [this](uint32_t slot) {
        TweenState& s = *slots_[slot];
        if (!s.finished) return false;
        s.begin = nullptr;
        s.apply = nullptr;
        s.onComplete = nullptr;
        s.onUpdate = nullptr;
        s.owner = nullptr;
        // Freed only after the pass, so no slot still listed in tweens_ is given to a new tween.
        free_.push_back(slot);
        return true;
    });
}

int TweenSystem::Kill(const Node* owner, bool complete) {
    if (!owner) return 0;
    int count = 0;
    size_t n = tweens_.size();
    // The count is fixed first, so tweens started by completion callbacks survive this call.
    for (size_t i = 0; i < n; ++i) {
        TweenState* s = slots_[tweens_[i]].get();
        if (s->finished || !s->hasOwner || s->owner.get() != owner) continue;
        Finish(*s, complete);
        ++count;
    }
    return count;
}

int TweenSystem::KillAll(bool complete) {
    int count = 0;
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenState* s = slots_[tweens_[i]].get();
        if (s->finished) continue;
        // Unlike Kill, this also reaches tweens without an owner; those whose owner is gone end
        // without completing but are counted.
        Finish(*s, complete && !s->OwnerGone());
        ++count;
    }
    return count;
}

bool TweenSystem::IsTweening(const Node* owner) const {
    // A tween still waiting out its delay counts as well.
    return owner && std::any_of(tweens_.begin(), tweens_.end(), [&](uint32_t slot) {
               const TweenState& s = *slots_[slot];
               return !s.finished && s.hasOwner && s.owner.get() == owner;
           });
}

size_t TweenSystem::ActiveCount() const {
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [this](uint32_t slot) {
        const TweenState& s = *slots_[slot];
        return !s.finished && !s.OwnerGone();
    }));
}

}  // namespace engine
