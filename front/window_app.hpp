#pragma once
// The window's main loop around a world: events in, fixed frames of simulated time (1/60 s) as
// real time passes (or one a pass for a scripted run), drawing, screenshots, sound, and the
// run's exit conditions.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "front/frame_clock.hpp"
#include "front/frame_stats.hpp"
#include "front/framing.hpp"
#include "front/saving_notice.hpp"
#include "front/window.hpp"

namespace engine {
class World;
}
union SDL_Event;

namespace front {

class Renderer;
class InputBridge;
class SdlAudioBackend;

class WindowApp;

struct RunOptions {
    WindowOptions window;
    // Called before every frame while set (the autoplay: a bot steering and answering screens).
    std::function<void(engine::World&, InputBridge&, double simulatedSeconds)> autoplay;
    // Called before every frame while set, ahead of the autoplay (the level file's reload).
    std::function<void(engine::World&)> reload;
    std::string screenshotFile;  // saved once simulated time reaches screenshotAt
    double screenshotAt = 2.0;
    std::optional<double> quitAfter;  // simulated seconds
    bool printStats = false;
    bool sound = true;
    double frameSeconds = 1.0 / 60.0;
    ViewFraming framing;  // how the main camera is framed (front/framing.hpp)
    // Game time follows real time: each pass runs the frames the real time since the last one
    // holds (front/frame_clock.hpp), whatever the display's rate. Off, each pass runs one frame
    // as fast as the machine draws (scripted runs).
    bool paceToWallClock = true;
    // The application's own layer over the game (adverts): run before every frame, sees every
    // window event first (true keeps it from the game) and draws over the finished frame.
    std::function<void(WindowApp&)> beforeFrame;
    std::function<bool(WindowApp&, const SDL_Event&)> interceptEvent;
    std::function<void(WindowApp&, const ViewRect&)> drawOver;
};

class WindowApp {
  public:
    // Opens the window (throws std::runtime_error when it cannot) and installs the sound.
    WindowApp(engine::World& world, RunOptions options);
    ~WindowApp();

    // Runs until the window closes, the game quits or the time is up; returns the exit status.
    // In the browser the page's frames drive the loop and Run never returns (front/main_loop.hpp).
    int Run();
    // One pass of the loop; false once the run is over.
    bool Step();

    engine::World& world() { return world_; }
    Window& window() { return *window_; }
    Renderer& renderer() { return *renderer_; }
    InputBridge& input() { return *input_; }
    const FrameStats& stats() const { return stats_; }
    double simulatedSeconds() const { return static_cast<double>(frames_) * options_.frameSeconds; }
    bool screenshotFailed() const { return screenshotFailed_; }
    // What the notice about saving shows (empty while progress is saved).
    const SavingNotice& savingNotice() const { return savingNotice_; }
    // Silences the game's sound without stopping it (while an advert covers the game).
    void SetMuted(bool muted);

  private:
    void Render();
    int Finish();
    void Screenshot(const std::string& file, bool describe);

    engine::World& world_;
    RunOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<InputBridge> input_;
    SdlAudioBackend* audio_ = nullptr;  // owned by the world's audio system
    FrameStats stats_;
    SavingNotice savingNotice_;
    uint64_t frames_ = 0;
    FrameClock clock_{options_.frameSeconds};
    bool drawing_ = true;  // whether the frame being run is drawn
    bool screenshotTaken_ = false, screenshotFailed_ = false, userScreenshot_ = false;
};

}  // namespace front
