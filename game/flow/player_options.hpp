#pragma once
// The player's options beyond sound: the window filling the screen, reduced motion (no camera
// shake, no flashes) and large text. Each is saved under its own key and handed to the engine's
// application facts, which the window follows (fullscreen, text size) and the game reads
// (reduced motion).
namespace engine {
class World;
}

namespace sugarloop {

enum class PlayerOption { Fullscreen, ReducedMotion, LargeText };

namespace PlayerOptions {

// How much larger screen text is drawn with large text on.
inline constexpr float kLargeTextScale = 1.25f;

// The saved options into the application: when the game boots and when the gameplay scene's
// controller is created.
void Restore(engine::World& world);
bool IsOn(engine::World& world, PlayerOption option);
// Switches one option, saves it and applies it.
void Toggle(engine::World& world, PlayerOption option);

}  // namespace PlayerOptions
}  // namespace sugarloop
