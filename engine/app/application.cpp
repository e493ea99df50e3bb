#include "engine/app/application.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace engine {

Application& World::app() {
    return Subsystem<Application>();
}

void Application::Quit() {
    if (!quitRequested_) Log::Info("application quit requested");
    quitRequested_ = true;
}

void Application::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    world_.BroadcastApplicationPause(paused);
}

void Application::SetWallClock(std::shared_ptr<const WallClock> clock) {
    wallClock_ = clock ? std::move(clock) : std::make_shared<SystemWallClock>();
}

}  // namespace engine
