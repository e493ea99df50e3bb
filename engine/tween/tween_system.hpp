#pragma once
// Tweens: a tween is a duration, an ease, a progress and an apply function that writes the value
// for the eased progress. Every kind of tween (moves, rotations, scales, punches, shakes, plain
// values) is just a different apply function. The world advances all tweens once per frame,
// after delayed calls, with the scaled frame duration.
//
// A tween may belong to a node: it ends quietly (no completion) once that node is destroyed,
// and Kill(node) stops every tween of the node. Callbacks run inside Update and may start or
// kill any tween, this one included.
//
// Nothing here allocates once the system has grown to the most tweens that run at once: a
// tween's state is a slot of the system, reused after the tween ends, and its functions keep
// their captures inside the slot (InlineFunction; a capture too large does not compile).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/inline_function.hpp"
#include "engine/core/random.hpp"
#include "engine/tween/ease.hpp"

namespace engine {

class World;
class Node;

enum class LoopType {
    Restart,  // every cycle runs from the start to the end
    Yoyo,     // every second cycle runs back from the end to the start
};

// Writes the tweened value for an eased progress: 0 at the start, 1 at the end (overshooting
// eases go beyond both).
using TweenApply = InlineFunction<void(float eased), 160>;
// Runs once when the tween starts (after its delay): reads the start values and returns the
// apply function.
using TweenBegin = InlineFunction<TweenApply(), 96>;
// Completion and update callbacks.
using TweenCallback = InlineFunction<void(), 64>;

struct TweenState;
class TweenSystem;

// Refers to a running tween; safe to keep after the tween ended (it then does nothing).
class TweenHandle {
  public:
    TweenHandle() = default;

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // loops: how many cycles to run in all; -1 runs forever.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Runs once, when the last cycle ends or when the tween is killed with complete = true.
    TweenHandle& OnComplete(TweenCallback callback);
    // Runs after every advance of the tween.
    TweenHandle& OnUpdate(TweenCallback callback);

    // Stops the tween where it is; with complete, jumps to the end value and runs the completion.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    // Running or waiting out its delay.
    bool IsActive() const;

  private:
    friend class TweenSystem;
    TweenHandle(const TweenSystem& system, uint32_t slot, uint32_t generation);
    // The tween's state while its slot still holds it, else null.
    TweenState* state() const;

    std::shared_ptr<Lifetime> system_;  // the system's, cleared as it goes
    TweenSystem* owner_ = nullptr;
    uint32_t slot_ = 0, generation_ = 0;
};

class TweenSystem {
  public:
    explicit TweenSystem(World& world);
    ~TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    void Update(float dt);

    // Starts a tween; owner (may be null) ties its life to a node.
    TweenHandle Start(const Node* owner, float duration, TweenBegin begin);

    // Stops every tween that belongs to owner; returns how many were running.
    int Kill(const Node* owner, bool complete = false);
    int KillAll(bool complete = false);
    bool IsTweening(const Node* owner) const;
    size_t ActiveCount() const;

    // The random source of shakes, apart from the game's so that shakes leave its sequence alone;
    // seeded from the world's seed.
    Random& random() { return random_; }

  private:
    friend class TweenHandle;
    static void Finish(TweenState& s, bool complete);
    static void Advance(TweenState& s, float dt);

    uint32_t TakeSlot();

    Random random_;
    std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
    std::vector<std::unique_ptr<TweenState>> slots_;  // never shrinks: states keep their place
    std::vector<uint32_t> free_;                      // slots of ended tweens, to reuse
    std::vector<uint32_t> tweens_;                    // running tweens' slots, in start order
};

}  // namespace engine
