/*
 * Maps points between world, viewport and screen space and builds the view and projection
 * matrices. The screen conversions go through viewport space, so the perspective arithmetic sits
 * in one pair of inverse methods. Nothing is cached: each call reads the node's pose, the lens
 * fields and the input's screen size afresh.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

namespace engine {

float Camera::aspect() const {
    if (aspectOverride_ > 0) return aspectOverride_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}
int Camera::pixelWidth() const {
    // At least 1, so that aspect() and ScreenToViewportPoint never divide by zero.
    return std::max(1, static_cast<int>(world().input().screenSize().x));
}
int Camera::pixelHeight() const {
    return std::max(1, static_cast<int>(world().input().screenSize().y));
}

Matrix4 Camera::worldToCameraMatrix() const {
    // Scale is fixed at one, so scaling the node leaves the view unchanged.
    return Matrix4::TRS(node().position(), node().rotation(), Vector3::one()).Inverse();
}

Matrix4 Camera::projectionMatrix() const {
    return Matrix4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 v = node().rotation().inverse() * (world - node().position());
    // Half the view's height at distance 1: at 60 degrees t is about 0.577, so a point 5.77 up and
    // 10 ahead gets ny = 1, viewport y = 1.
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // Keeps the divisions finite at the camera's own plane; the returned z stays unclamped.
    float z = std::fabs(v.z) > 1e-9f ? v.z : 1e-9f;
    float nx = v.x / (z * t * aspect());
    float ny = v.y / (z * t);
    return {(nx + 1.f) * 0.5f, (ny + 1.f) * 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float nx = vp.x * 2.f - 1.f, ny = vp.y * 2.f - 1.f;
    // With vp.z 0 every viewport point lands on the camera's position.
    Vector3 local{nx * vp.z * t * aspect(), ny * vp.z * t, vp.z};
    return node().position() + node().rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Camera* Camera::main(World& world) {
    for (Node* n : world.FindAllWithTag(kMainCameraTag))
        for (Camera* c : n->GetComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

Camera* Camera::main() {
    return main(World::Current());
}

}  // namespace engine
