#pragma once
// How the window dresses a widget beyond its image, text and button. Content puts it on the few
// widgets that need more; the engine only holds it and a headless run never reads it.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace engine {

enum class WidgetStyle : uint8_t {
    Plain,
    // On a world canvas: keeps to the canvas's plane however far behind it falls, and fades
    // out half a second after it is shown (again after each time it comes back from a pool).
    FloatingPopup,
    // On a screen canvas: a dark rim round the bar and, at its ends, badges with the number in
    // `numberText` and the one after it.
    NumberedBar,
    // Shows the text of `numberText` in its own Text's size and colour (its own text stays
    // empty), and only while `standsFor` is hidden: the run money in the coin balance's place.
    MirrorText,
};

class WidgetLook : public Behaviour<WidgetLook> {
  public:
    WidgetStyle style = WidgetStyle::Plain;
    NodeRef numberText;  // NumberedBar, MirrorText: the node whose Text holds the number
    NodeRef standsFor;   // MirrorText: drawn only while this node is hidden
};

}  // namespace engine
