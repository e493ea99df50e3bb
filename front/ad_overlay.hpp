#pragma once
// Adverts as the player sees them: a full-screen interstitial, rewarded or app-open advert over
// the game with a countdown, a progress bar and a close button; the banner along the bottom of
// the view; the MREC box in its centre. The front-end only draws what it is given (AdOverlayState)
// and tells where a press landed; the application knows the ad network behind it. The state
// refers to the network's own texts (it is made and drawn within a frame), so that a frame with
// adverts on screen copies none.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "front/view_rect.hpp"

namespace front {

class Batch;
class TextCache;

struct AdOverlayState {
    struct FullScreen {
        std::string_view kind;     // "INTERSTITIAL", "REWARDED", "APP OPEN"
        std::string_view network;  // who serves it
        double secondsLeft = 0;
        double progress = 0;  // 0 … 1 of its duration
        // A rewarded advert closed before its end pays nothing; the button says so.
        bool closingForfeitsReward = false;
    };
    struct View {
        engine::Color background{1, 1, 1, 1};
        std::string_view network;  // empty while nothing has loaded
    };
    std::optional<FullScreen> fullScreen;
    std::optional<View> banner, mrec;
};

class AdOverlay {
  public:
    enum class Hit { None, Close, Advert };

    // Draws into `view` (the portrait view inside the drawable), over whatever is there.
    void Draw(Batch& batch, TextCache& text, const ViewRect& view, const AdOverlayState& state);
    // Where a press at an engine screen point (origin bottom-left of the view) lands on the
    // full-screen advert drawn last; None when none is drawn.
    Hit HitTest(engine::Vector2 screen) const;

    struct Box {
        float x = 0, y = 0, w = 0, h = 0;  // view pixels, origin bottom-left
        bool Contains(engine::Vector2 p) const {
            return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
        }
    };
    // The layout for a view of this size (also what HitTest uses).
    static Box BannerBox(float w, float h);
    static Box MrecBox(float w, float h);
    static Box CloseBox(float w, float h);

  private:
    bool fullScreen_ = false;
    Box close_, screen_;
    std::string line_;  // a label made of parts, kept for its buffer
};

}  // namespace front
