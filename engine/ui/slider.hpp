#pragma once
// A bar with a value between a minimum and a maximum (a loading bar, a volume control).
#include "base/signal.hpp"
#include "engine/core/component.hpp"

namespace engine {

class Slider : public Behaviour<Slider> {
  public:
    bool interactable = true;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    // Changing the range or rounding keeps the value inside it (and tells the listeners).
    void SetRange(float minValue, float maxValue);
    void SetWholeNumbers(bool whole);

    float value() const { return value_; }
    // Clamped to the range (rounded with whole numbers); listeners hear of real changes only.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    base::Signal<float> onValueChanged;

  private:
    float Constrain(float v) const;
    void Apply(float v, bool notify);

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

}  // namespace engine
