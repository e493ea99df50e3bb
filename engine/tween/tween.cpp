/*
 * Builds tweens of node transforms and plain values out of closures for the tween system. A call
 * hands over a begin function; when the tween starts, that function captures what it needs, such
 * as the start value, and returns the apply function that receives each eased progress. Node
 * closures hold a NodeRef and look the node up on each write, skipping it once it is gone. Moves,
 * scales and rotations write absolute values, while punches and shakes add only the change in
 * their offset since their last write.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace engine::Tween {

namespace {

using Getter = Vector3 (Node::*)() const;
using Setter = void (Node::*)(Vector3);

// Slerp that keeps going past 0 and 1, for eases that overshoot.
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Quaternion::Dot(a, b);
    // A quaternion and its negative are the same rotation; flipping b picks the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // Nearly equal rotations (under about 3.6 degrees apart) would divide by a sine close to zero,
    // so they are mixed linearly and the result is normalised below.
    if (d > 0.9995f) {
        wa = 1.f - t;
        wb = t;
    } else {
        float theta = std::acos(d);
        float s = std::sin(theta);
        // Past the end one weight turns negative: t = 1.1 gives wa below zero, which carries the
        // rotation beyond b.
        wa = std::sin((1.f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    Quaternion r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                 a.w * wa + b.w * wb};
    float m = std::sqrt(Quaternion::Dot(r, r));
    return m > 0 ? Quaternion{r.x / m, r.y / m, r.z / m, r.w / m} : b;
}

// Callers return an empty handle on false. Without this test System would choose the current world
// for a null node, and the begin function would dereference nothing.
bool Check(const Node* node, const char* what) {
    if (node) return true;
    Log::Error("{} tween started on no node", what);
    return false;
}

// A tween of one Vector3 property from its start value to `to`.
TweenHandle PropertyTo(Node* node, Getter get, Setter set, Vector3 to, float duration) {
    NodeRef ref(node);
    return System(node).Start(node, duration, [ref, get, set, to]() -> TweenApply {
        // No null test is needed here: the system begins a tween only while its owner is alive.
        Vector3 from = ((*ref).*get)();
        return [ref, set, from, to](float e) {
            if (Node* n = ref.get()) (n->*set)(Lerp(from, to, e));
        };
    });
}

// A tween of one axis of a Vector3 property; the other axes stay free for other tweens.
TweenHandle AxisTo(Node* node, Getter get, Setter set, int axis, float to, float duration) {
    NodeRef ref(node);
    auto at = [axis](Vector3& v) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    return System(node).Start(node, duration, [ref, get, set, at, to]() -> TweenApply {
        Vector3 start = ((*ref).*get)();
        float from = at(start);
        return [ref, get, set, at, from, to](float e) {
            Node* n = ref.get();
            if (!n) return;
            // The whole vector is read afresh on each write, so a MoveX and a MoveY running
            // together keep each other's results.
            Vector3 v = (n->*get)();
            at(v) = Lerp(from, to, e);
            (n->*set)(v);
        };
    });
}

// Offsets that a punch or shake adds on top of the property: a curve with offset(1) zero, made
// when the tween starts by `makeCurve` (a shake draws its waypoints then).
template <class MakeCurve>
TweenHandle AddOffset(Node* node, Getter get, Setter set, float duration, MakeCurve makeCurve) {
    NodeRef ref(node);
    return System(node).Start(node, duration, [ref, get, set, makeCurve]() -> TweenApply {
        return [ref, get, set, curve = makeCurve(), last = Vector3{}](float e) mutable {
            Node* n = ref.get();
            if (!n) return;
            Vector3 off = curve(e);
            (n->*set)((n->*get)() + off - last);
            // Remembered so that the next write can take it off again: a scale of 1 with offsets
            // 0.2, 0.5 and 0 is written as 1.2, 1.5 and 1.
            last = off;
        };
    });
}

template <class MakeCurve>
TweenHandle AddRotationOffset(Node* node, float duration, MakeCurve makeCurve) {
    NodeRef ref(node);
    return System(node).Start(node, duration, [ref, makeCurve]() -> TweenApply {
        return [ref, curve = makeCurve(), last = Vector3{}](float e) mutable {
            Node* n = ref.get();
            if (!n) return;
            Vector3 off = curve(e);
            // Rotations combine by multiplication, where order matters: the old offset was applied
            // last, on the right, so its inverse goes there first to cancel it before the new one.
            n->SetLocalRotation(n->localRotation() * Quaternion::Euler(last).inverse() *
                                Quaternion::Euler(off));
            last = off;
        };
    });
}

// Half-swings of a punch or segments of a shake, rounded down: 10 a second for 0.5 s gives 5. With
// fewer than 2 segments a shake would have no inner waypoint and would not move.
int Swings(int vibrato, float duration) {
    return std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
}

struct PunchOffsets {
    Vector3 amount;
    float n, elasticity;
    Vector3 operator()(float t) const {
        // Returns an exact zero at the ends, where the sine would leave a rounding error;
        // AddOffset relies on it to restore the property. Eases that go past 1 also get zero.
        if (t <= 0.f || t >= 1.f) return Vector3{};
        float wave = (1.f - t) * std::sin(std::numbers::pi_v<float> * n * t);
        // Elasticity scales only the swings away from `amount`. With n = 5 and t = 0.3 the wave is
        // 0.7 * sin(1.5 pi) = -0.7, and elasticity 0.5 makes it -0.35.
        if (wave < 0) wave *= elasticity;
        return amount * wave;
    }
};

// Wraps the finished curve in a factory, the form AddOffset and AddRotationOffset expect, so
// punches and shakes can share them.
auto PunchCurve(Vector3 amount, float duration, int vibrato, float elasticity) {
    PunchOffsets curve{amount, static_cast<float>(Swings(vibrato, duration)),
                       Mathf::Clamp01(elasticity)};
    return [curve] { return curve; };
}

// Waypoints 0 … n, still at both ends, drawn when the shake starts. Short shakes (all the game's)
// keep them inline; a longer one keeps them on the heap.
class ShakeOffsets {
  public:
    static constexpr int kInline = 4;  // inner waypoints kept inline

    ShakeOffsets(Random& rng, Vector3 strength, int n, bool fadeOut) : n_(n) {
        if (n - 1 > kInline) more_.resize(static_cast<size_t>(n - 1));
        for (int i = 1; i < n; ++i) {
            // With n = 5 the inner waypoints are scaled by 0.8, 0.6, 0.4 and 0.2.
            float fade = fadeOut ? static_cast<float>(n - i) / static_cast<float>(n) : 1.f;
            // Braces evaluate left to right, so x, y and z draw from the generator in a fixed
            // order and equal seeds repeat the same shake.
            Inner(i) = Vector3{rng.Range(-1.f, 1.f) * strength.x, rng.Range(-1.f, 1.f) * strength.y,
                               rng.Range(-1.f, 1.f) * strength.z} *
                       fade;
        }
    }
    Vector3 operator()(float t) const {
        if (t <= 0.f || t >= 1.f) return Vector3{};
        float at = t * static_cast<float>(n_);
        // For n = 5, t = 0.5 lies at 2.5, halfway between waypoints 2 and 3. The minimum keeps i
        // on the last segment if t * n rounds up to n.
        int i = std::min(static_cast<int>(at), n_ - 1);
        return Lerp(Point(i), Point(i + 1), at - static_cast<float>(i));
    }

  private:
    Vector3& Inner(int i) {
        // The ends are not stored, so waypoint i sits at index i - 1. An empty more_ means the
        // inline array is in use.
        auto k = static_cast<size_t>(i - 1);
        return more_.empty() ? inline_[k] : more_[k];
    }
    Vector3 Point(int i) const {
        if (i <= 0 || i >= n_) return Vector3{};
        auto k = static_cast<size_t>(i - 1);
        return more_.empty() ? inline_[k] : more_[k];
    }

    int n_;
    Vector3 inline_[kInline] = {};
    std::vector<Vector3> more_;
};

auto ShakeCurve(TweenSystem& system, Vector3 strength, float duration, int vibrato, bool fadeOut) {
    int n = Swings(vibrato, duration);
    TweenSystem* sys = &system;
    return
        [sys, strength, n, fadeOut] { return ShakeOffsets(sys->random(), strength, n, fadeOut); };
}

}  // namespace

TweenSystem& System(const Node* owner) {
    return owner ? owner->world().tweens() : World::Current().tweens();
}

TweenHandle Move(Node* node, Vector3 to, float duration) {
    if (!Check(node, "move")) return {};
    return PropertyTo(node, &Node::position, &Node::SetPosition, to, duration);
}
TweenHandle MoveX(Node* node, float to, float duration) {
    if (!Check(node, "move")) return {};
    return AxisTo(node, &Node::position, &Node::SetPosition, 0, to, duration);
}
TweenHandle MoveY(Node* node, float to, float duration) {
    if (!Check(node, "move")) return {};
    return AxisTo(node, &Node::position, &Node::SetPosition, 1, to, duration);
}
TweenHandle MoveZ(Node* node, float to, float duration) {
    if (!Check(node, "move")) return {};
    return AxisTo(node, &Node::position, &Node::SetPosition, 2, to, duration);
}

TweenHandle ScaleFrom(Node* node, Vector3 from, float duration) {
    if (!Check(node, "scale")) return {};
    // Read before the jump, otherwise both ends would equal `from`. A scale caught in the middle
    // of another tween becomes the target as it stands.
    Vector3 to = node->localScale();
    node->SetLocalScale(from);
    NodeRef ref(node);
    return System(node).Start(node, duration, [ref, from, to]() -> TweenApply {
        return [ref, from, to](float e) {
            if (Node* n = ref.get()) n->SetLocalScale(Lerp(from, to, e));
        };
    });
}

TweenHandle RotateTo(Node* node, Vector3 euler, float duration) {
    if (!Check(node, "rotate")) return {};
    NodeRef ref(node);
    Quaternion to = Quaternion::Euler(euler);
    return System(node).Start(node, duration, [ref, to]() -> TweenApply {
        Quaternion from = ref->rotation();
        return [ref, from, to](float e) {
            if (Node* n = ref.get()) n->SetRotation(SlerpUnclamped(from, to, e));
        };
    });
}

TweenHandle RotateBy(Node* node, Vector3 euler, float duration) {
    if (!Check(node, "rotate")) return {};
    NodeRef ref(node);
    return System(node).Start(node, duration, [ref, euler]() -> TweenApply {
        Quaternion from = ref->localRotation();
        return [ref, from, euler](float e) {
            // Scales the angles instead of blending quaternions, because 720 degrees as a
            // quaternion is no turn at all: here e = 0.25 gives 180. Starting from `from` each
            // time avoids accumulated error.
            if (Node* n = ref.get()) n->SetLocalRotation(from * Quaternion::Euler(euler * e));
        };
    });
}

TweenHandle RotateTurns(Node* node, Vector3 turns, float duration) {
    return RotateBy(node, turns * 360.f, duration);
}

TweenHandle PunchScale(Node* node, Vector3 amount, float duration, int vibrato, float elasticity) {
    if (!Check(node, "punch")) return {};
    return AddOffset(node, &Node::localScale, &Node::SetLocalScale, duration,
                     PunchCurve(amount, duration, vibrato, elasticity));
}
TweenHandle PunchRotation(Node* node, Vector3 euler, float duration, int vibrato,
                          float elasticity) {
    if (!Check(node, "punch")) return {};
    return AddRotationOffset(node, duration, PunchCurve(euler, duration, vibrato, elasticity));
}

TweenHandle ShakePosition(Node* node, Vector3 strength, float duration, int vibrato, bool fadeOut) {
    if (!Check(node, "shake")) return {};
    // The random numbers come from the system of the node's own world, drawn when the shake
    // begins.
    return AddOffset(node, &Node::localPosition, &Node::SetLocalPosition, duration,
                     ShakeCurve(System(node), strength, duration, vibrato, fadeOut));
}
TweenHandle ShakeScale(Node* node, Vector3 strength, float duration, int vibrato, bool fadeOut) {
    if (!Check(node, "shake")) return {};
    return AddOffset(node, &Node::localScale, &Node::SetLocalScale, duration,
                     ShakeCurve(System(node), strength, duration, vibrato, fadeOut));
}

// The setter must not be empty, since calling an empty std::function throws. Without an owner the
// tween runs on the current world and Kill(node) does not reach it, so whatever the setter refers
// to must outlive the tween.
TweenHandle Value(float from, float to, float duration, std::function<void(float)> setter,
                  const Node* owner) {
    return System(owner).Start(
        owner, duration, [from, to, setter = std::move(setter)]() -> TweenApply {
            return [from, to, setter](float e) { setter(Lerp(from, to, e)); };
        });
}

TweenHandle Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> setter,
                  const Node* owner) {
    return System(owner).Start(
        owner, duration, [from, to, setter = std::move(setter)]() -> TweenApply {
            return [from, to, setter](float e) { setter(Lerp(from, to, e)); };
        });
}

int Kill(const Node* node, bool complete) {
    // Null is answered here, before System would turn to the current world.
    return node ? System(node).Kill(node, complete) : 0;
}

bool IsTweening(const Node* node) {
    return node && System(node).IsTweening(node);
}

}  // namespace engine::Tween
