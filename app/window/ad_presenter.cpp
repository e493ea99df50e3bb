/*
 * Joins the advert network to the window's frame loop. BeforeFrame moves the services on and, when
 * a full-screen advert comes or goes, switches the game's clock and sound and records it in
 * covering_. Intercept goes by that flag, so input changes hands at the frame boundary, while
 * State asks the network afresh for each Draw.
 */
#include "ad_presenter.hpp"

#include "engine/core/world.hpp"
#include "front/renderer.hpp"
#include "front/window.hpp"
#include "front/window_app.hpp"
#include "game/services/game_services.hpp"

namespace window {

using sdk::ads::AdFormat;

namespace {

const char* KindName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "INTERSTITIAL";
        case AdFormat::Rewarded:
            return "REWARDED";
        case AdFormat::AppOpen:
            return "APP OPEN";
        default:
            return "";
    }
}

front::AdOverlayState::View ViewOf(const sdk::ads::ViewState& v) {
    front::AdOverlayState::View out;
    const auto& b = v.layout.background;
    // A background with zero alpha counts as unset and becomes opaque white, so the view does not
    // let the game show through.
    out.background = b[3] > 0 ? engine::Color{b[0], b[1], b[2], b[3]} : engine::Color{1, 1, 1, 1};
    if (v.ad) out.network = v.ad->networkName;
    return out;
}

}  // namespace

void AdPresenter::BeforeFrame(front::WindowApp& app) {
    // Comes first so that an advert it opens or ends takes effect in this same frame.
    services_.Pump();
    const bool showing = services_.adNetwork().onScreen() != nullptr;
    // Acts only on a change. Running again under the same advert would save the frozen scale 0 as
    // the one to restore, and the game would stay stopped.
    if (showing == covering_) return;
    covering_ = showing;
    engine::World& world = app.world();
    // The game waits behind the advert; the advert runs on the unscaled clock.
    if (showing) {
        timeScale_ = world.timeScale;
        world.timeScale = 0;
    } else {
        world.timeScale = timeScale_;
    }
    app.SetMuted(showing);
}

bool AdPresenter::Intercept(front::WindowApp& app, const SDL_Event& e) {
    if (!covering_) return false;
    sdk::ads::Network& network = services_.adNetwork();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: {
            // Other mouse buttons do nothing to the advert but are still swallowed, as is a left
            // press that hits nothing.
            if (e.button.button != SDL_BUTTON_LEFT) return true;
            engine::Vector2 p = app.window().WindowToScreen(static_cast<float>(e.button.x),
                                                            static_cast<float>(e.button.y));
            switch (overlay_.HitTest(p)) {
                case front::AdOverlay::Hit::Close:
                    network.CloseShowing();
                    break;
                case front::AdOverlay::Hit::Advert:
                    network.ClickShowing();
                    break;
                case front::AdOverlay::Hit::None:
                    break;
            }
            return true;
        }
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            // Releases, moves and touches are kept from the game, which would otherwise react
            // behind the advert.
            return true;
        case SDL_KEYDOWN:
            // The back key closes the advert rather than reaching the game.
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                network.CloseShowing();
                return true;
            }
            // Other keys and event types still reach the rest of the program.
            return false;
        default:
            return false;
    }
}

front::AdOverlayState AdPresenter::State() const {
    front::AdOverlayState state;
    sdk::ads::Network& network = services_.adNetwork();
    if (const sdk::ads::Showing* s = network.onScreen()) {
        // The unscaled clock, because world time stands still while the advert shows.
        const double now = const_cast<sugarloop::GameServices&>(services_).world().unscaledTime();
        front::AdOverlayState::FullScreen f;
        f.kind = KindName(s->ad.format);
        f.network = s->ad.networkName;
        f.secondsLeft = std::max(0.0, s->closesAt - now);
        // Shown at 10 for 5 seconds and closing at 15, an advert at time 12 has 3 seconds left and
        // progress 0.4. A zero duration counts as complete, which avoids dividing by zero.
        f.progress = s->duration > 0 ? (now - s->displayedAt) / s->duration : 1.0;
        // True only for a rewarded advert with time left; once the countdown reaches 0, closing
        // forfeits nothing.
        f.closingForfeitsReward = s->ad.format == AdFormat::Rewarded && f.secondsLeft > 0;
        state.fullScreen = f;
    }
    // Banner and MREC are filled in separately from the full-screen advert, so all three can be
    // present at once.
    if (const sdk::ads::ViewState* v = network.visibleView(AdFormat::Banner))
        state.banner = ViewOf(*v);
    if (const sdk::ads::ViewState* v = network.visibleView(AdFormat::Mrec)) state.mrec = ViewOf(*v);
    return state;
}

void AdPresenter::Draw(front::WindowApp& app, const front::ViewRect& view) {
    overlay_.Draw(app.renderer().batch(), app.renderer().text(), view, State());
}

}  // namespace window
