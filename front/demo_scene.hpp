#pragma once
// An engine demo scene for the window while no game scene is wired: a camera with a sky
// background, boxes, donuts (tori), a face whose mouth opens, a trail, sparkles, a world text
// and a screen canvas with a title, a button, a fill bar and a slider, all moving every frame.
// It uses the engine only.
#include <string>

#include "engine/core/math.hpp"

namespace engine {
class World;
}

namespace front {

class InputBridge;

inline constexpr engine::Color kDemoBackground{0.56f, 0.80f, 0.96f, 1.f};
inline constexpr engine::Color kDemoDonutColours[3] = {
    {0.96f, 0.42f, 0.66f, 1.f},  // strawberry
    {1.00f, 0.78f, 0.22f, 1.f},  // honey
    {0.40f, 0.85f, 0.66f, 1.f},  // mint
};
inline constexpr const char* kDemoButtonName = "DemoButton";
inline constexpr const char* kDemoCounterName = "DemoCounter";

void BuildDemoScene(engine::World& world);

// Plays the demo like a visitor: drags the head left and right and taps the button now and then.
void DemoAutoplay(engine::World& world, InputBridge& input, double simulatedSeconds);

}  // namespace front
