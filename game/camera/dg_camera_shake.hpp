#pragma once
// Shakes the camera by small random turns that die out geometrically.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace sugarloop {

class dg_cameraShake : public engine::Behaviour<dg_cameraShake> {
  public:
    bool managedExternally = false;  // the follow camera applies the shake
    bool shake_x = true;
    bool shake_y = true;
    bool shake_z = true;
    int duration = 93;  // the strength keeps duration/100 of itself after every shaken tick

    void Start() override;
    void FixedUpdate() override;

    void Shake(float magnitude);
    void LittleShake() { Shake(0.3f); }
    void MediumShake() { Shake(0.8f); }
    void BigShake() { Shake(1.5f); }
    void ApplyShake();
    void ResetRotation() { initialRotation = engine::Quaternion::identity(); }

    float currentMagnitude() const { return shakeMagnitude; }
    engine::Quaternion restRotation() const { return initialRotation; }

  private:
    float shakeMagnitude = 0.f;
    engine::Quaternion initialRotation{0.f, 0.f, 0.f, 0.f};
};

// Editor marker; carries nothing.
class shakeInspector : public engine::Behaviour<shakeInspector> {};

}  // namespace sugarloop
