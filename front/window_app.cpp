/*
 * Runs a world inside a window. Each pass hands the window's events to the input bridge, works out
 * how many fixed frames are due, steps the world that many times, then swaps and, where nothing
 * else sets the pace, sleeps until the next frame. Drawing goes through the world: its onRender
 * callback leads back into Render, and drawing_ says whether the current frame is to be drawn.
 * Simulated time is the frame count times the frame length, so screenshot and quit times do not
 * depend on how fast the machine runs.
 */
#include "front/window_app.hpp"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/app/application.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/preferences.hpp"
#include "front/input_bridge.hpp"
#include "front/main_loop.hpp"
#include "front/renderer.hpp"
#include "front/scene_probe.hpp"
#include "front/screenshot.hpp"
#include "front/sdl_audio.hpp"
#include "front/ui_renderer.hpp"

namespace front {

namespace {
// The steady clock's epoch is arbitrary, so only the difference between two of these values means
// anything.
double Seconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}
}  // namespace

WindowApp::WindowApp(engine::World& world, RunOptions options)
    : world_(world), options_(std::move(options)) {
    // The window comes first: it brings the OpenGL context, and the input bridge takes a pointer
    // to it.
    window_ = std::make_unique<Window>(options_.window);
    renderer_ = std::make_unique<Renderer>();
    renderer_->SetFraming(options_.framing);
    input_ = std::make_unique<InputBridge>(world_, window_.get());
    if (options_.sound) {
        auto backend = std::make_unique<SdlAudioBackend>();
        if (backend->ok()) {
            // The raw pointer is taken before the move empties the unique_ptr. Without a working
            // backend audio_ stays null and SetMuted does nothing.
            audio_ = backend.get();
            world_.audio().SetBackend(std::move(backend));
        }
    }
    world_.onRender = [this] { Render(); };
}

WindowApp::~WindowApp() {
    // The callback captures this and the world is only referenced, so one left behind would run on
    // a destroyed app.
    world_.onRender = nullptr;
}

void WindowApp::Render() {
    // When a pass catches up on three frames, the first two are simulated only and the third gets
    // past this line.
    if (!drawing_) return;
    ViewRect view = window_->view();
    renderer_->ui().SetPressed(input_->pressedButton());
    renderer_->DrawFrame(world_, view, window_->drawableWidth(), window_->drawableHeight());
    if (options_.drawOver) options_.drawOver(*this, view);
    // Comes after drawOver, so the notice lies on top of that layer.
    savingNotice_.Update(world_.prefs().savingStatus(), simulatedSeconds());
    savingNotice_.Draw(renderer_->batch(), renderer_->text(), view);
    // The frame being drawn ends at this simulated time.
    double t = static_cast<double>(frames_ + 1) * options_.frameSeconds;
    // With 1/60 s frames and a time of 2.0 this is met in the 120th frame, when frames_ is still
    // 119; the 1e-9 absorbs rounding.
    if (!options_.screenshotFile.empty() && !screenshotTaken_ &&
        t + 1e-9 >= options_.screenshotAt) {
        // Set before saving, so a failed save is not tried again on the next frame.
        screenshotTaken_ = true;
        Screenshot(options_.screenshotFile, true);
    }
    // A request raised in Step waits here until a frame is drawn, so a pass with no frame due does
    // not lose it.
    if (userScreenshot_) {
        userScreenshot_ = false;
        Screenshot(NextScreenshotPath().string(), false);
    }
}

void WindowApp::Screenshot(const std::string& file, bool describe) {
    int w = window_->drawableWidth(), h = window_->drawableHeight();
    if (!SaveScreenshot(file, w, h)) {
        // Remembered for the exit status, for a user's screenshot as well as the scheduled one.
        screenshotFailed_ = true;
        return;
    }
    engine::Log::Info("Screenshot saved to {}", file);
    if (describe) {
        std::printf("screenshot: %s %dx%d %s\n", file.c_str(), w, h,
                    Describe(ProbeColours(world_, options_.framing)).c_str());
        std::fflush(stdout);
    }
}

bool WindowApp::Step() {
    auto start = std::chrono::steady_clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!options_.interceptEvent || !options_.interceptEvent(*this, e)) input_->Handle(e);
    if (input_->TakeScreenshotRequest()) userScreenshot_ = true;
    if (input_->quitRequested()) return false;

    // The engine's screen is the portrait view inside the window.
    ViewRect view = window_->view();
    // Repeated each pass, ahead of the frames, because the window's size can change between
    // passes.
    world_.input().SetScreenSize({static_cast<float>(view.w), static_cast<float>(view.h)});

    // Played in real time, as many fixed frames as the real time since the last pass holds;
    // a scripted run plays one frame a pass, as fast as they are drawn.
    const int due = options_.paceToWallClock ? clock_.FramesDue(Seconds(start)) : 1;
    for (int i = 0; i < due; ++i) {
        if (options_.reload) options_.reload(world_);
        if (options_.autoplay) options_.autoplay(world_, *input_, simulatedSeconds());
        if (options_.beforeFrame) options_.beforeFrame(*this);
        // Only the last frame of a pass reaches the screen.
        drawing_ = i + 1 == due;
        world_.Frame(static_cast<float>(options_.frameSeconds));
        // Counted after the frame has run, which is why Render adds one to get the frame's end
        // time.
        ++frames_;
        if (world_.app().quitRequested()) break;
    }
    // With no frame due there is nothing new to show, so the pass neither swaps nor enters the
    // statistics.
    if (due > 0) {
        window_->Swap();
        auto done = std::chrono::steady_clock::now();
        stats_.Add(std::chrono::duration<double, std::milli>(done - start).count());
    }
    // Natively nothing else holds the pace when vsync does not; the browser paces its passes.
    if (options_.paceToWallClock && !LoopIsPacedByPlatform()) {
        // The clock is read again because the pass itself has used up part of the wait.
        const double wait = clock_.SecondsUntilNext(Seconds(std::chrono::steady_clock::now()));
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    if (world_.app().quitRequested()) return false;
    if (options_.quitAfter && simulatedSeconds() + 1e-9 >= *options_.quitAfter) return false;
    return true;
}

void WindowApp::SetMuted(bool muted) {
    if (audio_) audio_->SetMuted(muted);
}

int WindowApp::Run() {
    return RunMainLoop([this] { return Step(); }, [this] { return Finish(); });
}

// Returns 1 when a requested screenshot was never reached or a save failed, otherwise 0.
int WindowApp::Finish() {
    if (options_.printStats) {
        std::printf("%s\n", stats_.Summary().c_str());
        std::fflush(stdout);
    }
    if (!options_.screenshotFile.empty() && !screenshotTaken_) {
        engine::Log::Error("The run ended before the screenshot time ({} s)",
                           options_.screenshotAt);
        return 1;
    }
    return screenshotFailed_ ? 1 : 0;
}

}  // namespace front
