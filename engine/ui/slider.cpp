/*
 * Every change of value, range or rounding goes through Apply, which constrains the result, stores
 * it and only then raises the signal, so a listener that reads value() already sees the new one.
 */
#include "engine/ui/slider.hpp"

#include <cmath>

#include "engine/core/math.hpp"

namespace engine {

float Slider::Constrain(float v) const {
    if (std::isnan(v)) v = min_;
    // Rounding comes before clamping, so a fractional bound wins: in a range of 0 to 2.5, 2.5
    // rounds to 3 and is clamped back to 2.5.
    if (whole_) v = std::round(v);
    return Mathf::Clamp(v, min_, max_);
}

void Slider::Apply(float v, bool notify) {
    v = Constrain(v);
    if (v == value_) return;
    value_ = v;
    if (!notify) return;
    onValueChanged.Raise(value_);
}

void Slider::SetValue(float v) {
    Apply(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Apply(v, false);
}

void Slider::SetRange(float minValue, float maxValue) {
    min_ = minValue;
    // An inverted range collapses onto its minimum: 5 and 2 become 5 to 5.
    max_ = maxValue < minValue ? minValue : maxValue;
    Apply(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Apply(value_, true);
}

float Slider::normalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.f;
}

void Slider::SetNormalizedValue(float t) {
    SetValue(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(t)));
}

}  // namespace engine
