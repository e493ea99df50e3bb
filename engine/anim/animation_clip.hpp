#pragma once
// Animation clips: keyed properties of the animated node or of nodes below it, and events that
// call named operations on the animator's node at given times. Clips are content data, shared
// by every animator that plays them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Node;

// A property that clips can key, reached by name. Values are 3-vectors; one-number properties
// use x, flags read x > 0.5.
struct AnimatedProperty {
    std::function<Vector3(const Node&)> get;
    std::function<void(Node&, Vector3)> set;
    bool stepped = false;  // each key holds until the next one (no blending)
};

// The names of the built-in properties.
namespace AnimatedProperties {
inline constexpr std::string_view Position = "position";  // world space
inline constexpr std::string_view LocalPosition = "localPosition";
inline constexpr std::string_view LocalScale = "localScale";
inline constexpr std::string_view EulerAngles = "eulerAngles";            // world space, degrees
inline constexpr std::string_view LocalEulerAngles = "localEulerAngles";  // degrees
inline constexpr std::string_view Active = "active";                      // the node's own flag

// Other layers add their own properties (the UI adds anchored positions, for example).
void Register(std::string name, AnimatedProperty property);
const AnimatedProperty* Find(std::string_view name);
// Moves with every Register: what was found before may have changed since.
uint64_t Version();
}  // namespace AnimatedProperties

struct Keyframe {
    float time = 0;
    Vector3 value{};
};

enum AnimatedAxes : uint8_t { AxisX = 1, AxisY = 2, AxisZ = 4, AllAxes = 7 };

struct AnimationTrack {
    std::string path;  // child names from the animator's node, "Arm/Hand"; empty: the node itself
    std::string property;    // a registered property name
    uint8_t axes = AllAxes;  // the components the keys drive; the others keep their current value
    std::vector<Keyframe> keys;  // in time order

    // Linear (or stepped) between keys; the first and last key hold beyond the ends.
    Vector3 Evaluate(float time, bool stepped = false) const;
};

struct AnimationEvent {
    float time = 0;
    std::string operation;  // a named operation of a component on the animator's node
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

struct AnimationClip {
    std::string name;
    float length = 1.f;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    // A new, empty clip, shared as controllers hold their clips.
    static std::shared_ptr<AnimationClip> Make(std::string name, float length, bool loop) {
        auto c = std::make_shared<AnimationClip>();
        c->name = std::move(name);
        c->length = length;
        c->loop = loop;
        return c;
    }

    // Builders for content code. Key adds to the track of (path, property, axes), keeping time
    // order.
    AnimationClip& Key(std::string_view path, std::string_view property, float time, Vector3 value,
                       uint8_t axes = AllAxes);
    AnimationClip& Key(std::string_view path, std::string_view property, float time, float value,
                       uint8_t axes = AxisX) {
        return Key(path, property, time, Vector3{value, value, value}, axes);
    }
    AnimationClip& Event(float time, std::string operation, int intParameter = 0);
};

}  // namespace engine
