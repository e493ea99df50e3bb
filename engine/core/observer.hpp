#pragma once
// One place that hears everything a player could see, hear or do: the engine's subsystems report
// each change to the world's observer when one is set, and do nothing more when none is. An
// observer only reads; it must never change what the game does.
//
// Kinds reported by the engine (fields in brackets):
//   scene.requested [index, async]   scene.activated [index]
//   audio.play [clip, loop, oneShot]  audio.stop [clip]      (node: the source)
//   haptic [type]
//   anim.bool [name, value]   anim.trigger [name]            (node: the animator)
//   blendshape [index, weight]                               (node: the skinned mesh)
//   pref.set [key, value]     pref.delete [key]   pref.clear  (as committed)
//   press [button]            (node: the button clicked)
//   input.pointer [action, x, y]   input.key [key, down]   input.screen [w, h]
//   app.pause [paused]        app.quit
// UI state (panels, texts, fills, sliders) is compared once per frame: see engine/ui/ui_watch.hpp.
// The services (adverts, both analytics streams) report through ReportFields, where they are
// wired to the world: their fields are known only when the event is, and an analytics event
// carries a list of named parameters.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Node;
class World;

using ObservedScalar = std::variant<bool, int64_t, double, std::string>;

// A named value in a list, in order (an analytics event's parameters).
struct ObservedPair {
    std::string name;
    ObservedScalar value;
};
using ObservedList = std::vector<ObservedPair>;

using ObservedValue = std::variant<bool, int64_t, double, std::string, ObservedList>;

struct ObservedField {
    std::string_view key;
    ObservedValue value;
};

class Observer {
  public:
    virtual ~Observer() = default;
    virtual void Report(std::string_view kind, const Node* node,
                        std::initializer_list<ObservedField> fields) = 0;
    // The same, for fields gathered at run time. An observer that records only the engine's
    // kinds may ignore these.
    virtual void ReportFields(std::string_view /*kind*/, const Node* /*node*/,
                              std::span<const ObservedField> /*fields*/) {}
    // At the very end of each frame, after scene loads and the preference commit.
    virtual void EndOfFrame(const World&) {}
};

}  // namespace engine
