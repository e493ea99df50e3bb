#pragma once
// A picture on a canvas: a sprite (its name and the icon drawn for it), tinted, optionally drawn
// only up to a fill amount.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a horizontal or vertical fill starts: the left or bottom edge, or the right or top one.
enum class FillOrigin { Start, End };

class Image : public Behaviour<Image> {
  public:
    std::string sprite;              // the sprite's name; empty with no icon: a plain rectangle
    IconKind icon = IconKind::None;  // the picture drawn; none with a name: a plain disc
    Color color = Color::white();
    bool filled = false;  // draw only fillAmount of the picture
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    bool preserveAspect = false;
    bool raycastTarget = true;  // takes pointer presses (and so blocks what lies below)

    // The name and the picture change together: code that swaps a sprite at run time uses these.
    void SetSprite(const Sprite& s) {
        sprite = s.name;
        icon = s.icon;
    }
    Sprite GetSprite() const { return {sprite, icon}; }

    float fillAmount() const { return fill_; }
    // Limited to 0 … 1; a value that is not a number counts as 0.
    void SetFillAmount(float f) { fill_ = f >= 0 ? (f <= 1 ? f : 1.f) : 0.f; }

  private:
    float fill_ = 1;
};

}  // namespace engine
