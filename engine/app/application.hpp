#pragma once
// app/: what the engine knows about the running application and the device, and the injectable
// wall clock, so that the game reads the same facts in the window, the simulator and the tests.
//
// Facts about the running application and the device, set by the front-end, a test or the
// simulator, and read by the game.
#include <memory>
#include <string>

#include "engine/app/wall_clock.hpp"

namespace engine {

class World;

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };

class Application {
  public:
    explicit Application(World& world) : world_(world) {}

    // Asks the front-end to end the program after this frame.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    std::string version = "1.0";
    NetworkReachability internetReachability = NetworkReachability::ViaLocalArea;
    int systemMemorySize = 4096;  // megabytes
    bool neverSleep = false;      // keep the screen on
    int targetFrameRate = 60;

    // The application went to the background (true) or came back (false). Active components
    // hear of each change once; repeating the current state tells nobody.
    void SetPaused(bool paused);
    bool isPaused() const { return paused_; }

    // The device's date and time: the system clock unless a test or the simulator sets another.
    const WallClock& wallClock() const { return *wallClock_; }
    void SetWallClock(std::shared_ptr<const WallClock> clock);

    // How the player wants the game shown, set by the game from its saved settings and followed
    // by the front-end: the window fills the screen, motion (camera shake) and flashes are held
    // back, and on-screen text is drawn at textScale times its size.
    bool fullscreen = false;
    bool reducedMotion = false;
    float textScale = 1.f;

  private:
    World& world_;
    bool quitRequested_ = false;
    bool paused_ = false;
    std::shared_ptr<const WallClock> wallClock_ = std::make_shared<SystemWallClock>();
};

}  // namespace engine
