/*
 * Predicts from the scene's data, without reading pixels, which colours a picture should contain.
 * ProbeColours filters the tori through the framed camera; Describe turns the result into one line
 * of text through HexColour.
 */
#include "front/scene_probe.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace front {

SceneColours ProbeColours(engine::World& world, const ViewFraming& framing) {
    SceneColours out;
    engine::Camera* cam = engine::Camera::main(world);
    if (!cam) cam = world.FindObjectOfType<engine::Camera>();
    if (!cam) return out;
    out.background = cam->backgroundColor;
    const FramedView view = FrameCamera(*cam, framing);
    for (engine::MeshRenderer* r : world.FindObjectsOfType<engine::MeshRenderer>()) {
        if (!r->enabled() || r->primitive != engine::PrimitiveType::Torus) continue;
        engine::Color c = r->color();
        if (c.a < 0.999f) continue;
        engine::Vector3 v = ToViewport(view, r->node().position());
        if (v.z <= cam->nearClipPlane || v.x < 0.05f || v.x > 0.95f || v.y < 0.05f || v.y > 0.95f)
            continue;
        // Big enough on screen to be seen: its radius against the view height.
        float size = r->node().lossyScale().x * 0.5f;
        float tanHalf = std::tan(view.fieldOfView * engine::Mathf::Deg2Rad * 0.5f);
        // The radius over half the view height at that depth, times the height in pixels, is the
        // diameter in pixels. Radius 0.5 at depth 10 with a 60 degree field and 960 pixels gives
        // about 83, well over the limit of 10.
        if (size / (v.z * tanHalf) * static_cast<float>(cam->pixelHeight()) < 10.f) continue;
        // Alphas from 0.999 up pass as opaque; levelling them keeps one colour from being listed
        // twice.
        c.a = 1;
        if (std::find(out.donuts.begin(), out.donuts.end(), c) == out.donuts.end())
            out.donuts.push_back(c);
    }
    return out;
}

std::string HexColour(engine::Color c) {
    // Clamping keeps each channel to two digits; 0.5 becomes 127.5, rounds to 128 and prints as
    // 80.
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    return buf;
}

std::string Describe(const SceneColours& colours) {
    std::string s = "background " + HexColour(colours.background) + " donuts";
    for (const auto& c : colours.donuts) s += " " + HexColour(c);
    return s;
}

}  // namespace front
