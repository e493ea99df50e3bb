/*
 * Maps property names to getters and setters on nodes, and builds and evaluates the keyed data of
 * clips. Content code chains Key and Event to fill a clip; a player then finds a track's property
 * by name, evaluates the track at a time and passes the result to the setter. Evaluate relies on
 * keys in time order, which Key keeps up as it inserts. The property table is shared by the whole
 * process, and a counter tells holders of earlier lookups when to repeat them.
 */
#include "engine/anim/animation_clip.hpp"

#include <algorithm>
#include <map>

#include "engine/core/node.hpp"

namespace engine {

namespace {

// Built on first use, so it is ready however early a caller registers. Map elements don't move and
// none are erased, so pointers from Find outlive later registrations.
std::map<std::string, AnimatedProperty, std::less<>>& Registry() {
    static std::map<std::string, AnimatedProperty, std::less<>> registry = [] {
        std::map<std::string, AnimatedProperty, std::less<>> r;
        r[std::string(AnimatedProperties::Position)] = {
            [](const Node& n) { return n.position(); },
            [](Node& n, Vector3 v) { n.SetPosition(v); }};
        r[std::string(AnimatedProperties::LocalPosition)] = {
            [](const Node& n) { return n.localPosition(); },
            [](Node& n, Vector3 v) { n.SetLocalPosition(v); }};
        r[std::string(AnimatedProperties::LocalScale)] = {
            [](const Node& n) { return n.localScale(); },
            [](Node& n, Vector3 v) { n.SetLocalScale(v); }};
        r[std::string(AnimatedProperties::EulerAngles)] = {
            [](const Node& n) { return n.eulerAngles(); },
            [](Node& n, Vector3 v) { n.SetEulerAngles(v); }};
        r[std::string(AnimatedProperties::LocalEulerAngles)] = {
            [](const Node& n) { return n.localEulerAngles(); },
            [](Node& n, Vector3 v) { n.SetLocalEulerAngles(v); }};
        r[std::string(AnimatedProperties::Active)] = {
            [](const Node& n) { return n.activeSelf() ? Vector3::one() : Vector3::zero(); },
            [](Node& n, Vector3 v) { n.SetActive(v.x > 0.5f); }, true};
        return r;
    }();
    return registry;
}

uint64_t g_registered = 0;  // Register calls so far

}  // namespace

void AnimatedProperties::Register(std::string name, AnimatedProperty property) {
    Registry()[std::move(name)] = std::move(property);
    // Replacing a name counts too, and so does adding one whose earlier lookup gave null.
    ++g_registered;
}

uint64_t AnimatedProperties::Version() {
    return g_registered;
}

const AnimatedProperty* AnimatedProperties::Find(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : &it->second;
}

Vector3 AnimationTrack::Evaluate(float time, bool stepped) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The two returns above leave time strictly inside the track, so next is neither the first key
    // nor the end. With keys 10 at 0 s and 20 at 2 s, time 0.5 gives f = 0.25 and the value 12.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    if (stepped) return prev->value;
    float span = next->time - prev->time;
    float f = span > 0 ? (time - prev->time) / span : 1.f;
    return prev->value + (next->value - prev->value) * f;
}

AnimationClip& AnimationClip::Key(std::string_view path, std::string_view property, float time,
                                  Vector3 value, uint8_t axes) {
    auto track = std::find_if(tracks.begin(), tracks.end(), [&](const AnimationTrack& t) {
        return t.path == path && t.property == property && t.axes == axes;
    });
    if (track == tracks.end()) {
        tracks.push_back({std::string(path), std::string(property), axes, {}});
        track = tracks.end() - 1;
    }
    // A key at an already used time goes after the existing one, which makes a jump between the
    // two values.
    auto at = std::upper_bound(track->keys.begin(), track->keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    track->keys.insert(at, {time, value});
    return *this;
}

// Events stay in the order added, not sorted by time; the animator orders those that are due.
AnimationClip& AnimationClip::Event(float time, std::string operation, int intParameter) {
    AnimationEvent e;
    e.time = time;
    e.operation = std::move(operation);
    e.intParameter = intParameter;
    events.push_back(std::move(e));
    return *this;
}

}  // namespace engine
