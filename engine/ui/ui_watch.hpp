#pragma once
// Compares what is on the screen with the last frame and reports each difference to an observer:
// panels (children of a canvas) and buttons shown or hidden, buttons made interactable or not,
// texts and their colours, image fills, slider values and blend-shape weights. The UI is plain
// data written by the game, so it is compared rather than reported at each write; only a world
// with an observer pays for it.
//
// Kinds: ui.shown, ui.hidden, ui.interactable [value], ui.text [text, color, world],
//        ui.fill [amount], ui.slider [value], blendshape [index, weight]
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Observer;
class World;
class Node;

// "#rrggbbaa"
std::string ColorHex(Color c);

class UiWatch {
  public:
    void Compare(const World& world, Observer& observer);

  private:
    struct Seen {
        bool tracked = false;  // a panel or a button
        bool watched = false;  // has something to compare
        size_t components = 0;
        bool shown = false;
        bool interactable = false;
        bool hasText = false;
        std::string text;
        Color color;
        float fill = -1, slider = 0;
        std::vector<float> weights;
        uint64_t frame = 0;
        std::string path;  // while shown, to name it once it is destroyed
    };
    // By node id, so that what is reported for destroyed nodes comes in creation order on every
    // standard library.
    std::map<uint64_t, Seen> seen_;
    uint64_t pass_ = 0;
};

}  // namespace engine
