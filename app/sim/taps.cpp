/*
 * Turns command-line tap texts into timed requests and plays them through the UI's own press path.
 * ParseTap checks one text; Taps::Press and Taps::Pending then put the same test to the list: not
 * done, due, and with a pressable button. Press marks entries done, while Pending only looks.
 */
#include "taps.hpp"

#include <stdexcept>

#include "app/autoplay/script.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/ui_query.hpp"

namespace sim {
namespace {

// The first node that passes every test wins, so a hidden node of the same name does not block a
// shown one. Taps::Press relies on the RectPosition test, as it uses that component unchecked.
engine::Button* Pressable(const engine::World& world, const std::string& name) {
    for (engine::Node* n : world.liveNodes()) {
        if (n->name != name || !n->activeInHierarchy()) continue;
        auto* b = n->GetComponent<engine::Button>();
        if (b && b->IsInteractable() && n->GetComponent<engine::RectPosition>()) return b;
    }
    return nullptr;
}

bool Inside(const engine::Node* n, const engine::Node* panel) {
    for (; n; n = n->parent())
        if (n == panel) return true;
    return false;
}

}  // namespace

TapRequest ParseTap(const std::string& text) {
    TapRequest t;
    // The last '@' splits the text: "A@B@2" gives the name "A@B" and the time 2. Without one,
    // substr takes the whole text and the time stays 0.
    auto at = text.rfind('@');
    t.name = text.substr(0, at);
    if (at != std::string::npos) {
        size_t used = 0;
        std::string seconds = text.substr(at + 1);
        try {
            t.at = std::stod(seconds, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stod stops at the first character it cannot read, so "3.5s" uses 3 of 4 and is refused.
        // The negated range test also refuses NaN, which fails every comparison.
        if (used == 0 || used != seconds.size() || !(t.at >= 0 && t.at <= kLongestSession))
            throw std::invalid_argument("--tap " + text + ": \"" + seconds +
                                        "\" is not a time in seconds from 0 to " +
                                        std::to_string(static_cast<int>(kLongestSession)));
    }
    if (t.name.empty()) throw std::invalid_argument("--tap " + text + ": no button name");
    return t;
}

int Taps::Press(engine::World& world) {
    int pressed = 0;
    for (TapRequest& t : taps_) {
        // The small allowance keeps a clock that rounding left just short of t.at from delaying
        // the tap by a frame.
        if (t.done || world.time() + 1e-9 < t.at) continue;
        engine::Button* b = Pressable(world, t.name);
        if (!b) continue;
        // Set before the press, so a press that returns false still uses up the request,
        // uncounted.
        t.done = true;
        auto* rect = b->node().GetComponent<engine::RectPosition>();
        if (engine::ui::Press(world, rect->ScreenRect().center())) ++pressed;
    }
    return pressed;
}

bool Taps::Pending(const engine::World& world, const engine::Node* panel) const {
    for (const TapRequest& t : taps_) {
        if (t.done || world.time() + 1e-9 < t.at) continue;
        if (engine::Button* b = Pressable(world, t.name); b && Inside(&b->node(), panel))
            return true;
    }
    return false;
}

}  // namespace sim
