/*
 * Holds the quit and pause flags and reports them to the observer only when they change.
 */
#include "engine/app/application.hpp"

#include "engine/core/log.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"

namespace engine {

Application& World::app() {
    return Subsystem<Application>();
}

void Application::Quit() {
    if (!quitRequested_) Log::Info("application quit requested");
    if (!quitRequested_)
        if (Observer* o = world_.observer()) o->Report("app.quit", nullptr, {});
    quitRequested_ = true;
}

// The flag changes before the broadcast, so components that ask isPaused while handling it see the
// new state.
void Application::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (Observer* o = world_.observer()) o->Report("app.pause", nullptr, {{"paused", paused}});
    world_.BroadcastApplicationPause(paused);
}

// Null restores the system clock, so wallClock() can dereference without a check.
void Application::SetWallClock(std::shared_ptr<const WallClock> clock) {
    wallClock_ = clock ? std::move(clock) : std::make_shared<SystemWallClock>();
}

}  // namespace engine
