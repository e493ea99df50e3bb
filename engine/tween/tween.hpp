#pragma once
// tween/: tweens of node transforms and plain values, with eases and completion callbacks,
// advanced by the world once per frame. A node's tween belongs to it and ends quietly with it.
//
// The tweens game code starts, on the current world:
//   Tween::Move(node, target, 1.f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//   Tween::PunchScale(node, {1, 1, 1}, 0.5f);
//   Tween::Kill(node);
// Node tweens belong to their node. Start values are read when a tween starts (after its
// delay), except ScaleFrom, which jumps to its start value at once.
//
// Punches and shakes move their property away and back: each adds its own offset on top of
// whatever else sets the property, so overlapping punches never leave the node off its start.
#include <functional>

#include "engine/core/math.hpp"
#include "engine/tween/tween_system.hpp"

namespace engine {

class Node;

namespace Tween {

// Position in world space.
TweenHandle Move(Node* node, Vector3 to, float duration);
TweenHandle MoveX(Node* node, float to, float duration);
TweenHandle MoveY(Node* node, float to, float duration);
TweenHandle MoveZ(Node* node, float to, float duration);

// Local scale: jumps to `from` now and grows (or shrinks) back to the scale the node has now.
TweenHandle ScaleFrom(Node* node, Vector3 from, float duration);

// Rotation to Euler angles (degrees) the shortest way, in world space.
TweenHandle RotateTo(Node* node, Vector3 euler, float duration);
// Turns by Euler angles (degrees) about the node's own axes; goes beyond 360 degrees.
TweenHandle RotateBy(Node* node, Vector3 euler, float duration);
// Whole turns about the node's own axes: (0, 1, 0) is one full turn about its vertical axis.
TweenHandle RotateTurns(Node* node, Vector3 turns, float duration);

// Punch: a swing towards `amount` and back, `vibrato` half-swings a second, decaying to nothing.
// elasticity 0 … 1: how far the swings go past the start on the way back.
TweenHandle PunchScale(Node* node, Vector3 amount, float duration, int vibrato = 10,
                       float elasticity = 1.f);
TweenHandle PunchRotation(Node* node, Vector3 euler, float duration, int vibrato = 10,
                          float elasticity = 1.f);

// Shake: random offsets up to `strength` per axis, `vibrato` a second, fading out unless told not
// to. Position is local.
TweenHandle ShakePosition(Node* node, Vector3 strength, float duration, int vibrato = 10,
                          bool fadeOut = true);
TweenHandle ShakeScale(Node* node, Vector3 strength, float duration, int vibrato = 10,
                       bool fadeOut = true);

// Value tweens hand each new value to a setter; an owner node ties the tween to that node.
TweenHandle Value(float from, float to, float duration, std::function<void(float)> setter,
                  const Node* owner = nullptr);
TweenHandle Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> setter,
                  const Node* owner = nullptr);

// Stops every tween of the node; with complete, each jumps to its end and runs its completion.
int Kill(const Node* node, bool complete = false);
bool IsTweening(const Node* node);

// Unclamped interpolation of the tweenable value types.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
inline Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// The tween system of the owner's world, or of the current world.
TweenSystem& System(const Node* owner = nullptr);

}  // namespace Tween
}  // namespace engine
