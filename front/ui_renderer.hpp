#pragma once
// Draws canvases: panels and images (sprites as generated emblems, fill amounts shown), texts
// through SDL2_ttf, buttons (dimmed when they cannot be pressed, darker while held) and sliders.
// Screen canvases go over the 3D view; world canvases and world texts stand in the scene.
// Everything goes through one batch whose textures are the icon and text atlases.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/matrix4.hpp"
#include "front/gpu.hpp"
#include "front/icons.hpp"
#include "front/text_cache.hpp"
#include "front/view_rect.hpp"

namespace engine {
class World;
class Node;
class Canvas;
class Button;
class Image;
class Text;
class Slider;
class MeshRenderer;
}  // namespace engine

namespace front {

class UiRenderer {
  public:
    UiRenderer(Batch& batch, TextCache& text, IconCache& icons)
        : batch_(batch), text_(text), icons_(icons) {}

    // The renderer's walk over the scene hands over the screen canvases it meets.
    void BeginCanvases() { screenCanvases_.clear(); }
    void AddScreenCanvas(engine::Canvas* canvas) { screenCanvases_.push_back(canvas); }

    // Draws the screen canvases handed over since BeginCanvases, by sorting order.
    void DrawScreenCanvases(engine::World& world, const ViewRect& view);
    void DrawWorldCanvas(engine::Canvas& canvas, const engine::Matrix4& viewProj);
    // A text block centred (per alignment) on a point, facing the camera; `lineHeight` in world
    // units.
    void DrawBillboardText(const std::string& text, engine::Vector3 position, engine::Vector3 right,
                           engine::Vector3 up, float lineHeight, engine::Color color,
                           int alignment);

    // The camera's view of the scene, so that texts in the scene are rasterised at the size
    // they appear (neither blurred nor aliased).
    void SetWorldView(const engine::Matrix4& viewProj, int viewWidth, int viewHeight) {
        viewProj_ = viewProj;
        viewW_ = static_cast<float>(viewWidth);
        viewH_ = static_cast<float>(viewHeight);
    }

    // Draws a mesh renderer that sits on a screen canvas (a 3D preview in a panel): `toClip`
    // takes canvas space to clip space, `model` is the mesh's transform in canvas space.
    using MeshDrawer = std::function<void(
        const engine::MeshRenderer&, const engine::Matrix4& toClip, const engine::Matrix4& model)>;
    void SetMeshDrawer(MeshDrawer drawer) { drawMesh_ = std::move(drawer); }

    // The simulated time of the frame being drawn (popups fade with their age).
    void SetTime(double now) {
        now_ = now;
        ++frame_;
    }

    // The button under a held pointer is drawn pressed.
    void SetPressed(const engine::Button* button) { pressed_ = button; }

    // How much larger than its size screen text is drawn: the player's text size, which
    // DrawScreenCanvases takes from the application each frame (1 … 2).
    float textScale() const { return textScale_; }

  private:
    float textScale_ = 1.f;
    // Corners of a widget: bottom-left, bottom-right, top-right, top-left.
    using Corners = std::array<engine::Vector3, 4>;
    struct Placed {
        engine::Node* node;
        engine::Matrix4 matrix;  // to canvas space (screen) or to the world
    };
    // The canvas's active nodes in drawing order with their matrices, leaving out nested
    // canvases (screen ones among them are queued to be drawn on their own).
    void Gather(engine::Node& node, const engine::Canvas& owner, const engine::Matrix4& m,
                bool root);
    void DrawCanvas(engine::Canvas& canvas, size_t from, size_t to, bool screen);
    void DrawImage(const Corners& c, const engine::Image& image, float tint, bool screen);
    void DrawCanvasMesh(engine::Canvas& canvas, const engine::Matrix4& model,
                        const engine::MeshRenderer& mesh);
    void DrawText(const Corners& c, const engine::Text& text, float unitsPerCanvasUnit,
                  bool screen);
    void DrawSlider(const Corners& c, const engine::Slider& slider);
    // The level bar's ends carry the level's number and the next one's.
    void DrawLevelBadges(const Corners& corners, const engine::Node& bar);
    void NineSlice(const Corners& c, float border, engine::Color color);
    // Lines laid out in the frame spanned by `origin`, `ux`, `uy` (width w, height h); sizes in out
    // units.
    void DrawLines(std::string_view text, engine::Vector3 origin, engine::Vector3 ux,
                   engine::Vector3 uy, float w, float h, int rasterPx, float scale, bool bold,
                   engine::Color color, int alignment, bool snap);
    // Pixel size to rasterise a line that rises by `lineUp` (world units) from `at`.
    int WorldRasterSize(engine::Vector3 at, engine::Vector3 lineUp) const;

    // A price popup is drawn on its canvas's plane, so that it stays beside the head it rose
    // from while the run carries the head on, and fades out over the end of its short life.
    void PlacePopup(engine::Node& popup, engine::Matrix4& m);

    Batch& batch_;
    TextCache& text_;
    IconCache& icons_;
    const engine::Button* pressed_ = nullptr;
    MeshDrawer drawMesh_;
    ViewRect view_;
    engine::Matrix4 viewProj_ = engine::Matrix4::Identity();
    float viewW_ = 1, viewH_ = 1;
    bool gatheringScreen_ = false;
    float fade_ = 1;  // opacity of the world canvas being drawn
    double now_ = 0;
    uint64_t frame_ = 0;
    engine::Matrix4 canvasToWorld_ = engine::Matrix4::Identity(), worldToCanvas_;
    struct Shown {
        double since;
        uint64_t lastFrame;
        float alpha;
        int sign = 0;  // 0 a gain, 1 a loss
    };
    std::unordered_map<uint64_t, Shown> popups_;  // by node id
    // Popups that come one after another merge into one running total per sign: only the
    // newest is drawn, steady beside the head, and it reads the sum of the whole burst.
    struct Tally {
        long long total = 0;
        double start = -1e9, last = -1e9;  // the burst's first and latest popup
        uint64_t newest = 0;               // the popup that shows the total
        engine::Vector3 origin;            // where the burst began, on the canvas
        const engine::Text* text = nullptr;
        std::string shown;
    };
    Tally tallies_[2];
    void JoinTally(engine::Node& popup, const engine::Matrix4& local, Shown& shown);
    std::vector<engine::Canvas*> screenCanvases_;
    struct Range {
        engine::Canvas* canvas;
        size_t from, to;
    };
    std::vector<Range> ranges_;
    std::vector<Placed> placed_;
};

}  // namespace front
