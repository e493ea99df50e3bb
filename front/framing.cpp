#include "front/framing.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/node.hpp"
#include "engine/render/camera.hpp"

namespace front {

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Deg2Rad;
using engine::Mathf::Rad2Deg;

ViewFraming ChainFraming() {
    // 68° instead of 60° and the horizon at 80 % of the height, under the coin row.
    return {68.f / 60.f, 0.8f};
}

FramedView FrameView(Vector3 position, Quaternion rotation, float fieldOfView, float aspect,
                     float nearClip, float farClip, const ViewFraming& framing) {
    FramedView v;
    v.position = position;
    v.rotation = rotation;
    v.fieldOfView = std::clamp(fieldOfView * framing.fovScale, 1.f, 170.f);
    if (framing.horizonAt < 1.f) {
        // The horizon shows where the view's vertical angle equals the camera's pitch below the
        // horizontal; lift the view (about its own right axis) until that is at `horizonAt`.
        const Vector3 forward = rotation * Vector3::forward();
        const float pitch = std::asin(std::clamp(-forward.y, -1.f, 1.f)) * Rad2Deg;
        const float ndc = std::clamp(framing.horizonAt * 2.f - 1.f, -1.f, 1.f);
        const float wanted = std::atan(ndc * std::tan(v.fieldOfView * Deg2Rad * 0.5f)) * Rad2Deg;
        if (pitch > wanted && pitch < 89.f)
            v.rotation = rotation * Quaternion::AngleAxis(wanted - pitch, Vector3::right());
    }
    v.view = engine::Matrix4::TRS(v.position, v.rotation, Vector3::one()).Inverse();
    v.proj = engine::Matrix4::Perspective(v.fieldOfView, aspect, nearClip, farClip);
    return v;
}

FramedView FrameCamera(const engine::Camera& camera, const ViewFraming& framing) {
    FramedView own =
        FrameView(camera.node().position(), camera.node().rotation(), camera.fieldOfView,
                  camera.aspect(), camera.nearClipPlane, camera.farClipPlane, framing);
    const float w = std::clamp(camera.showcaseWeight, 0.f, 1.f);
    if (w <= 0) return own;
    // The showcase: a little above the point and in front of it (towards -z, where the run
    // came from), looking at it, with the camera's own lens and no lift of the horizon.
    const float ease = w * w * (3.f - 2.f * w);
    const Vector3 back = Vector3{0, 0.42f, -1.f}.normalized();
    const Vector3 at = camera.showcasePoint + back * std::max(camera.showcaseDistance, 1.f);
    const Vector3 position = Vector3::Lerp(own.position, at, ease);
    const Quaternion look = Quaternion::LookRotation((camera.showcasePoint - at).normalized());
    const Quaternion rotation = Quaternion::Slerp(own.rotation, look, ease);
    FramedView v = FrameView(position, rotation, camera.fieldOfView, camera.aspect(),
                             camera.nearClipPlane, camera.farClipPlane, ViewFraming{});
    v.fieldOfView = own.fieldOfView;
    v.proj = own.proj;
    return v;
}

Vector3 ToViewport(const FramedView& view, Vector3 world) {
    const std::array<float, 4> c = view.proj.Multiply4(view.view.MultiplyPoint3x4(world));
    const float w = std::fabs(c[3]) > 1e-9f ? c[3] : 1e-9f;
    return {(c[0] / w + 1.f) * 0.5f, (c[1] / w + 1.f) * 0.5f, c[3]};
}

}  // namespace front
