#pragma once
// The window's adverts: pumps the services before every frame, freezes and mutes the game while
// a full-screen advert covers it, routes the player's presses on that advert (the close button
// closes it early, a press elsewhere is a click, Escape closes it too) and draws the banner, the
// MREC and the full-screen advert over the frame.
#include <SDL2/SDL_events.h>

#include "front/ad_overlay.hpp"
#include "front/view_rect.hpp"

namespace front {
class WindowApp;
}
namespace sugarloop {
class GameServices;
}

namespace window {

class AdPresenter {
  public:
    explicit AdPresenter(sugarloop::GameServices& services) : services_(services) {}

    void BeforeFrame(front::WindowApp& app);
    // True when the event belongs to the advert on screen.
    bool Intercept(front::WindowApp& app, const SDL_Event& event);
    void Draw(front::WindowApp& app, const front::ViewRect& view);

    // What would be drawn now (also for tests).
    front::AdOverlayState State() const;

  private:
    sugarloop::GameServices& services_;
    front::AdOverlay overlay_;
    bool covering_ = false;
    float timeScale_ = 1;
};

}  // namespace window
