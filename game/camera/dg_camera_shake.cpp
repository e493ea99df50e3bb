#include "game/camera/dg_camera_shake.hpp"

#include "engine/app/application.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"

namespace sugarloop {

void dg_cameraShake::Start() {
    // Until the first shake the camera rests at the rotation it had when the component began.
    initialRotation = node().rotation();
}

void dg_cameraShake::FixedUpdate() {
    if (managedExternally) return;
    node().SetRotation(initialRotation);
    ApplyShake();
}

void dg_cameraShake::Shake(float magnitude) {
    // The player asked for a still camera.
    if (world().app().reducedMotion) return;
    initialRotation = node().rotation();
    shakeMagnitude = magnitude;
}

void dg_cameraShake::ApplyShake() {
    // A shake running when the player asks for a still camera stops at once.
    if (world().app().reducedMotion) shakeMagnitude = 0;
    if (!(shakeMagnitude > 0.01f)) return;
    auto& rng = world().random();
    float ax = shake_x ? rng.Range(-shakeMagnitude, shakeMagnitude) : 0.f;
    float ay = shake_y ? rng.Range(-shakeMagnitude, shakeMagnitude) : 0.f;
    float az = shake_z ? rng.Range(-shakeMagnitude, shakeMagnitude) : 0.f;
    node().SetRotation(node().rotation() * engine::Quaternion::Euler(ax, ay, az));
    shakeMagnitude *= static_cast<float>(duration) / 100.f;
}

}  // namespace sugarloop
