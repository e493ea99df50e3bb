#include "front/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_query.hpp"
#include "front/renderer.hpp"

namespace front {

using engine::Color;
using engine::Matrix4;
using engine::Vector2;
using engine::Vector3;

namespace {

Matrix4 Ortho(float w, float h) {
    Matrix4 m = Matrix4::Identity();
    m.at(0, 0) = 2.f / w;
    m.at(1, 1) = 2.f / h;
    m.at(0, 3) = -1.f;
    m.at(1, 3) = -1.f;
    return m;
}

// The node's transform relative to an ancestor (the whole chain when `ancestor` is null).
Matrix4 RelativeMatrix(const engine::Node* node, const engine::Node* ancestor) {
    Matrix4 m = Matrix4::Identity();
    for (const engine::Node* n = node; n && n != ancestor; n = n->parent()) m = LocalMatrix(*n) * m;
    return m;
}

Vector3 Bilinear(const std::array<Vector3, 4>& c, float s, float t) {
    Vector3 bottom = Vector3::Lerp(c[0], c[1], s), top = Vector3::Lerp(c[3], c[2], s);
    return Vector3::Lerp(bottom, top, t);
}

Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

void UiRenderer::DrawScreenCanvases(engine::World& world, const ViewRect& view) {
    gl::Viewport(view.x, view.y, view.w, view.h);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    view_ = view;
    batch_.Begin(Ortho(static_cast<float>(view.w), static_cast<float>(view.h)));
    for (engine::Canvas* c : engine::ui::ScreenCanvasesInDrawOrder(world))
        if (c->node().activeInHierarchy()) DrawCanvas(*c, true);
    batch_.Flush();
}

void UiRenderer::DrawWorldCanvas(engine::Canvas& canvas, const Matrix4& viewProj) {
    batch_.Begin(viewProj);
    DrawCanvas(canvas, false);
    batch_.Flush();
}

void UiRenderer::DrawCanvas(engine::Canvas& canvas, bool screen) {
    const engine::Node* canvasNode = &canvas.node();
    for (engine::Node* n : engine::ui::NodesInDrawOrder(canvas)) {
        if (screen && drawMesh_)
            if (auto* mr = n->GetComponent<engine::MeshRenderer>(); mr && mr->enabled())
                DrawCanvasMesh(canvas, *n, *mr);
        engine::UiRect r;
        if (auto* rp = n->GetComponent<engine::RectPosition>())
            r = rp->rect();
        else if (n == canvasNode)
            r = canvas.localRect();
        else
            continue;
        auto* image = n->GetComponent<engine::Image>();
        auto* button = n->GetComponent<engine::Button>();
        auto* slider = n->GetComponent<engine::Slider>();
        auto* text = n->GetComponent<engine::Text>();
        if (!(image && image->enabled()) && !(button && button->enabled()) &&
            !(slider && slider->enabled()) && !(text && text->enabled()))
            continue;
        // Corners through the node's transforms into canvas space, then to screen pixels, or
        // into the world for a world canvas.
        Matrix4 m = screen ? RelativeMatrix(n, canvasNode) : RelativeMatrix(n, nullptr);
        Corners c;
        const Vector2 local[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
        for (int i = 0; i < 4; ++i) {
            Vector3 p = m.MultiplyPoint3x4({local[i].x, local[i].y, 0});
            if (screen) {
                Vector2 s = canvas.CanvasToScreen({p.x, p.y});
                c[i] = {s.x, s.y, 0};
            } else {
                c[i] = p;
            }
        }
        float tint = 1.f;
        if (button && button->enabled()) {
            if (!button->IsInteractable())
                tint = 0.6f;
            else if (button == pressed_)
                tint = 0.78f;
        }
        if (image && image->enabled())
            DrawImage(c, *image, tint);
        else if (button && button->enabled())
            NineSlice(c, 24.f * Vector3::Distance(c[0], c[1]) / std::max(r.width(), 1e-3f),
                      Scaled(Color{0.98f, 0.55f, 0.72f, 1}, tint));
        if (slider && slider->enabled()) DrawSlider(c, *slider);
        if (text && text->enabled()) {
            float k = r.width() > 1e-3f
                          ? Vector3::Distance(c[0], c[1]) / r.width()
                          : (r.height() > 1e-3f ? Vector3::Distance(c[0], c[3]) / r.height() : 1.f);
            DrawText(c, *text, k, screen);
        }
    }
}

void UiRenderer::DrawCanvasMesh(engine::Canvas& canvas, engine::Node& node,
                                const engine::MeshRenderer& mesh) {
    batch_.Flush();
    // Canvas units to screen pixels, then pixels to clip space; depth spans +-4000 pixels.
    const float s = canvas.scaleFactor();
    const Vector2 origin = canvas.CanvasToScreen({0, 0});
    Matrix4 toScreen = Matrix4::TRS({origin.x, origin.y, 0}, {}, {s, s, s});
    Matrix4 ortho = Ortho(static_cast<float>(view_.w), static_cast<float>(view_.h));
    ortho.at(2, 2) = 1.f / 4000.f;
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    drawMesh_(mesh, ortho * toScreen, RelativeMatrix(&node, &canvas.node()));
    // Back to the UI's state.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
}

void UiRenderer::DrawImage(const Corners& c0, const engine::Image& image, float tint) {
    Corners c = c0;
    Color color = Scaled(image.color, tint);
    GLuint tex = image.sprite.empty() ? 0 : icons_.Sprite(image.sprite).id;
    if (!image.sprite.empty() && image.preserveAspect) {
        // The emblems are square: fit a square in the middle of the rectangle.
        float w = Vector3::Distance(c[0], c[1]), h = Vector3::Distance(c[0], c[3]);
        if (w > 0 && h > 0) {
            float side = std::min(w, h);
            float s0 = 0.5f - side / w * 0.5f, s1 = 0.5f + side / w * 0.5f;
            float t0 = 0.5f - side / h * 0.5f, t1 = 0.5f + side / h * 0.5f;
            c = {Bilinear(c0, s0, t0), Bilinear(c0, s1, t0), Bilinear(c0, s1, t1),
                 Bilinear(c0, s0, t1)};
        }
    }
    batch_.SetTexture(tex);
    float f = image.filled ? image.fillAmount() : 1.f;
    if (f <= 0) return;
    if (f >= 1) {
        batch_.Quad(c[0], c[1], c[2], c[3], color, 0, 1, 1, 0);
        return;
    }
    switch (image.fillMethod) {
        case engine::FillMethod::Horizontal:
            batch_.Quad(c[0], Bilinear(c, f, 0), Bilinear(c, f, 1), c[3], color, 0, 1, f, 0);
            break;
        case engine::FillMethod::Vertical:
            batch_.Quad(c[0], c[1], Bilinear(c, 1, f), Bilinear(c, 0, f), color, 0, 1, 1, 1 - f);
            break;
        case engine::FillMethod::Radial360: {
            // From the top, clockwise, like a clock hand sweeping the picture.
            const float pi = std::numbers::pi_v<float>;
            int steps = std::max(2, static_cast<int>(48 * f));
            Vector3 centre = Bilinear(c, 0.5f, 0.5f);
            auto at = [&](float angle, Vector3& p, float& u, float& v) {
                float dx = std::cos(angle), dy = std::sin(angle);
                float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
                float s = 0.5f + dx * k, t = 0.5f + dy * k;
                p = Bilinear(c, s, t);
                u = s;
                v = 1 - t;
            };
            for (int i = 0; i < steps; ++i) {
                float a0 = pi / 2 - 2 * pi * f * static_cast<float>(i) / steps;
                float a1 = pi / 2 - 2 * pi * f * static_cast<float>(i + 1) / steps;
                Vector3 p0, p1;
                float u0, v0, u1, v1;
                at(a0, p0, u0, v0);
                at(a1, p1, u1, v1);
                batch_.Triangle(V(centre, color, 0.5f, 0.5f), V(p0, color, u0, v0),
                                V(p1, color, u1, v1));
            }
            break;
        }
    }
}

void UiRenderer::NineSlice(const Corners& c, float border, Color color) {
    batch_.SetTexture(icons_.RoundedRect().id);
    float w = Vector3::Distance(c[0], c[1]), h = Vector3::Distance(c[0], c[3]);
    if (w <= 0 || h <= 0) return;
    border = std::min({border, w * 0.5f, h * 0.5f});
    const float tb = 20.f / 64.f;  // the texture's corner radius as a share of its size
    float xs[4] = {0, border / w, 1 - border / w, 1}, ys[4] = {0, border / h, 1 - border / h, 1};
    float us[4] = {0, tb, 1 - tb, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Vector3 p0 = Bilinear(c, xs[i], ys[j]), p1 = Bilinear(c, xs[i + 1], ys[j]);
            Vector3 p2 = Bilinear(c, xs[i + 1], ys[j + 1]), p3 = Bilinear(c, xs[i], ys[j + 1]);
            batch_.Quad(p0, p1, p2, p3, color, us[i], 1 - us[j], us[i + 1], 1 - us[j + 1]);
        }
}

void UiRenderer::DrawSlider(const Corners& c, const engine::Slider& slider) {
    float dim = slider.interactable ? 1.f : 0.6f;
    float h = Vector3::Distance(c[0], c[3]);
    Corners track = {Bilinear(c, 0, 0.3f), Bilinear(c, 1, 0.3f), Bilinear(c, 1, 0.7f),
                     Bilinear(c, 0, 0.7f)};
    NineSlice(track, h * 0.2f, Color{0.18f, 0.16f, 0.24f, 0.85f});
    float t = engine::Mathf::Clamp01(slider.normalizedValue());
    if (t > 0) {
        Corners fill = {track[0], Bilinear(track, t, 0), Bilinear(track, t, 1), track[3]};
        NineSlice(fill, h * 0.2f, Scaled(Color{1.f, 0.52f, 0.70f, 1}, dim));
    }
    Vector3 centre = Bilinear(c, t, 0.5f);
    Vector3 ux = (c[1] - c[0]).normalized() * (h * 0.45f),
            uy = (c[3] - c[0]).normalized() * (h * 0.45f);
    NineSlice({centre - ux - uy, centre + ux - uy, centre + ux + uy, centre - ux + uy}, h * 0.45f,
              Scaled(Color::white(), dim));
}

void UiRenderer::DrawText(const Corners& c, const engine::Text& text, float k, bool screen) {
    if (text.text.empty() || !text_.ok()) return;
    float w = Vector3::Distance(c[0], c[1]), h = Vector3::Distance(c[0], c[3]);
    Vector3 ux = w > 0 ? (c[1] - c[0]) / w : Vector3::right(),
            uy = h > 0 ? (c[3] - c[0]) / h : Vector3::up();
    float wanted = static_cast<float>(text.fontSize) * k;  // out units per line
    int rasterPx = screen ? std::clamp(static_cast<int>(std::lround(wanted)), 4, 300)
                          : WorldRasterSize(Bilinear(c, 0.5f, 0.5f), uy * wanted);
    float scale = wanted / static_cast<float>(rasterPx);
    bool snap = screen && std::fabs(ux.y) < 1e-4f;
    DrawLines(StripTags(text.text), c[0], ux, uy, w, h, rasterPx, scale, text.bold, text.color,
              static_cast<int>(text.alignment), snap);
}

void UiRenderer::DrawBillboardText(const std::string& text, Vector3 position, Vector3 right,
                                   Vector3 up, float lineHeight, Color color, int alignment) {
    if (!text_.ok()) return;
    const int px = WorldRasterSize(position, up * lineHeight);
    float scale = lineHeight / static_cast<float>(text_.LineHeight(px, true));
    DrawLines(StripTags(text), position, right, up, 0, 0, px, scale, true, color, alignment, false);
}

int UiRenderer::WorldRasterSize(Vector3 at, Vector3 lineUp) const {
    // The line's height as the camera sees it, in pixels.
    auto screen = [&](Vector3 p) {
        auto h = viewProj_.Multiply4(p);
        float w = std::max(h[3], 1e-3f);
        return Vector2{h[0] / w * viewW_ * 0.5f, h[1] / w * viewH_ * 0.5f};
    };
    Vector2 a = screen(at), b = screen(at + lineUp);
    float dx = b.x - a.x, dy = b.y - a.y;
    float px = std::sqrt(dx * dx + dy * dy);
    // Sizes in steps, so that a text moving in depth reuses its lines.
    int stepped = static_cast<int>(std::lround(px / 4.f)) * 4;
    return std::clamp(stepped, 8, 160);
}

void UiRenderer::DrawLines(const std::string& str, Vector3 origin, Vector3 ux, Vector3 uy, float w,
                           float h, int px, float scale, bool bold, Color color, int alignment,
                           bool snap) {
    int wrapPx = w > 0 ? static_cast<int>(w / scale) : 0;
    auto lines =
        WrapText(str, wrapPx, [&](std::string_view s) { return text_.Measure(s, px, bold); });
    float lineH = static_cast<float>(text_.LineHeight(px, bold)) * scale;
    float total = lineH * static_cast<float>(lines.size());
    int hAlign = alignment % 3, vAlign = alignment / 3;
    // Without a box (billboards) the block is placed around the origin.
    float top = w > 0 || h > 0 ? (vAlign == 0   ? h
                                  : vAlign == 1 ? (h + total) * 0.5f
                                                : total)
                               : (vAlign == 0   ? 0
                                  : vAlign == 1 ? total * 0.5f
                                                : total);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Texture& t = text_.Line(lines[i], px, bold);
        if (!t.id) continue;
        float lw = static_cast<float>(t.width) * scale, lh = static_cast<float>(t.height) * scale;
        float x = w > 0 || h > 0 ? (hAlign == 0   ? 0
                                    : hAlign == 1 ? (w - lw) * 0.5f
                                                  : w - lw)
                                 : (hAlign == 0   ? 0
                                    : hAlign == 1 ? -lw * 0.5f
                                                  : -lw);
        float y = top - lineH * static_cast<float>(i) - lh;
        Vector3 bl = origin + ux * x + uy * y;
        if (snap) bl = {std::round(bl.x), std::round(bl.y), bl.z};
        batch_.SetTexture(t.id);
        batch_.Quad(bl, bl + ux * lw, bl + ux * lw + uy * lh, bl + uy * lh, color, 0, 1, 1, 0);
    }
}

}  // namespace front
