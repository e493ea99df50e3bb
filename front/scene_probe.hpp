#pragma once
// What a picture of the world should show: the main camera's background and the colours of
// the donuts (tori) in view. The window prints it beside a screenshot so that a check can
// compare the picture with the scene.
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "front/framing.hpp"

namespace engine {
class World;
}

namespace front {

struct SceneColours {
    engine::Color background = engine::Color::black();
    std::vector<engine::Color> donuts;  // distinct colours, in creation order
};

// As the window draws the main camera with `framing`.
SceneColours ProbeColours(engine::World& world, const ViewFraming& framing = {});
std::string HexColour(engine::Color c);
// "background #rrggbb donuts #rrggbb #rrggbb"
std::string Describe(const SceneColours& colours);

}  // namespace front
