/*
 * Keeps three options in step between the saved store and the application. Restore copies the
 * stored values into the application, while Toggle flips the live value, stores it and applies it.
 */
#include "game/flow/player_options.hpp"

#include "engine/app/application.hpp"
#include "engine/core/world.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop::PlayerOptions {

namespace {

IntKey KeyOf(PlayerOption option) {
    switch (option) {
        case PlayerOption::Fullscreen:
            return Keys::Fullscreen;
        case PlayerOption::ReducedMotion:
            return Keys::ReducedMotion;
        // Leaves the switch so that the return below serves this case and every path yields a key.
        case PlayerOption::LargeText:
            break;
    }
    return Keys::LargeText;
}

void Apply(engine::World& world, PlayerOption option, bool on) {
    engine::Application& app = world.app();
    switch (option) {
        case PlayerOption::Fullscreen:
            app.fullscreen = on;
            break;
        case PlayerOption::ReducedMotion:
            app.reducedMotion = on;
            break;
        case PlayerOption::LargeText:
            app.textScale = on ? kLargeTextScale : 1.f;
            break;
    }
}

// Restore walks this list, so a new option has to be added here or its saved value is not applied.
constexpr PlayerOption kAll[] = {PlayerOption::Fullscreen, PlayerOption::ReducedMotion,
                                 PlayerOption::LargeText};

}  // namespace

void Restore(engine::World& world) {
    for (PlayerOption o : kAll) Apply(world, o, Saved::Get(KeyOf(o), 0) != 0);
}

// Asks the application rather than the store, so Toggle flips what is really in force.
bool IsOn(engine::World& world, PlayerOption option) {
    const engine::Application& app = world.app();
    switch (option) {
        case PlayerOption::Fullscreen:
            return app.fullscreen;
        case PlayerOption::ReducedMotion:
            return app.reducedMotion;
        case PlayerOption::LargeText:
            break;
    }
    // Large text has no flag of its own; it is read back from the scale, 1.25 for on and 1 for
    // off.
    return app.textScale > 1.f;
}

void Toggle(engine::World& world, PlayerOption option) {
    const bool on = !IsOn(world, option);
    Saved::Set(KeyOf(option), on ? 1 : 0);
    Apply(world, option, on);
}

}  // namespace sugarloop::PlayerOptions
