#pragma once
// A picture on a canvas: a sprite by name, tinted, optionally drawn only up to a fill amount.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Behaviour<Image> {
  public:
    std::string sprite;  // empty: a plain rectangle of the colour
    Color color = Color::white();
    bool filled = false;  // draw only fillAmount of the picture
    FillMethod fillMethod = FillMethod::Horizontal;
    bool preserveAspect = false;
    bool raycastTarget = true;  // takes pointer presses (and so blocks what lies below)

    float fillAmount() const { return fill_; }
    // Limited to 0 … 1; a value that is not a number counts as 0.
    void SetFillAmount(float f) { fill_ = f >= 0 ? (f <= 1 ? f : 1.f) : 0.f; }

  private:
    float fill_ = 1;
};

}  // namespace engine
