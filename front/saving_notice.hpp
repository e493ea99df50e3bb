#pragma once
// A small notice over the game while progress cannot be saved (a full disk, a read-only store),
// and for a few seconds after a damaged store was set aside and a fresh game started.
#include <optional>
#include <string>

#include "engine/prefs/preference_backend.hpp"
#include "front/view_rect.hpp"

namespace front {

class Batch;
class TextCache;

class SavingNotice {
  public:
    static constexpr const char* kNotSaving = "Progress is not being saved";
    static constexpr const char* kDamaged =
        "Your saved game was damaged, so a new game was started";
    // How long the damaged-store notice stays, in seconds of the window's time.
    static constexpr double kDamagedSeconds = 8.0;

    // Follows the store's status; `seconds` is the time the window has been running.
    void Update(const engine::SavingStatus& status, double seconds);
    // The words on screen now; empty while nothing is shown.
    const std::string& text() const { return text_; }

    // Draws the notice along the top of `view` (nothing while there is none).
    void Draw(Batch& batch, TextCache& text, const ViewRect& view) const;

    struct Box {
        float x = 0, y = 0, w = 0, h = 0;  // view pixels, origin bottom-left
    };
    static Box BoxFor(float viewWidth, float viewHeight);

  private:
    std::string text_;
    std::optional<double> damagedSince_;  // when the damaged-store notice first showed
};

}  // namespace front
