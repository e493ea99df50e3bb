#pragma once
// A perspective camera looking along its node's forward (+z) with its node's up. Screen points
// are in pixels with (0, 0) at the bottom left and z the distance in front of the camera along
// its forward; viewport points are the same in 0 … 1.
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/matrix4.hpp"

namespace engine {

// The tag of the node whose camera the game sees through.
inline constexpr const char* kMainCameraTag = "MainCamera";

class World;

class Camera : public Behaviour<Camera> {
  public:
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    int depth = 0;  // cameras draw in rising depth order

    // Render data for the window: with a weight above 0 it draws the view turned towards
    // `showcasePoint` from `showcaseDistance` away (blended by the weight), in place of the
    // camera's own pose. The camera itself, and everything that reads it, stays as it is.
    Vector3 showcasePoint;
    float showcaseDistance = 16.f;
    float showcaseWeight = 0.f;

    // Width over height: the screen's (the world input's screen size) unless set with SetAspect.
    float aspect() const;
    void SetAspect(float a) { aspectOverride_ = a; }
    void ResetAspect() { aspectOverride_ = 0; }
    int pixelWidth() const;
    int pixelHeight() const;

    Matrix4 worldToCameraMatrix() const;  // view space: x right, y up, z forward
    Matrix4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // The first active and enabled camera on a node tagged kMainCameraTag, or null.
    static Camera* main(World& world);
    static Camera* main();  // on the current world

  private:
    float aspectOverride_ = 0;
};

}  // namespace engine
