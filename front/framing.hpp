#pragma once
// How the window frames what a camera sees. The game's follow camera looks 30° down the track
// with a 60° view: on a portrait screen that puts the horizon, where the front of a long chain
// runs, at the very top edge under the level bar, and gives the lower third of the picture to
// the empty track behind the head. The chain framing widens the view a little and lifts it
// until the horizon sits under the HUD's top rows, which brings the head up to about a quarter
// of the height and keeps the chain between the two. The camera's place, its sideways aim and
// its shake stay the game's own; a camera that already looks flatter is left as it is.
#include "engine/core/math.hpp"
#include "engine/render/matrix4.hpp"

namespace engine {
class Camera;
}

namespace front {

struct ViewFraming {
    float fovScale = 1.f;  // the drawn vertical field of view over the camera's
    float horizonAt =
        1.f;  // highest place of the horizon, as a share of the height from the bottom
    friend bool operator==(const ViewFraming&, const ViewFraming&) = default;
};

// The game's framing for its portrait view.
ViewFraming ChainFraming();

struct FramedView {
    engine::Vector3 position;
    engine::Quaternion rotation;
    float fieldOfView = 60;  // vertical, degrees
    engine::Matrix4 view, proj;
};

// The camera as the window draws it. With the default framing this is the camera itself.
FramedView FrameCamera(const engine::Camera& camera, const ViewFraming& framing);
// The same for a camera pose and lens given directly (aspect is width over height).
FramedView FrameView(engine::Vector3 position, engine::Quaternion rotation, float fieldOfView,
                     float aspect, float nearClip, float farClip, const ViewFraming& framing);

// Where a world point shows in a framed view: x and y in 0 … 1 from the bottom left, z its
// distance in front of the camera.
engine::Vector3 ToViewport(const FramedView& view, engine::Vector3 world);

}  // namespace front
