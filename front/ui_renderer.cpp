/*
 * Draws canvases by flattening each node tree into `placed_`, pairs of a node and its matrix, and
 * then turning the entries into quads in `batch_`. Screen canvases are gathered together, sorted
 * and drawn in pixels; a world canvas is gathered and drawn by itself with the camera's matrix.
 * Both paths clear `placed_`, so they must not be mixed. Gathering also places money popups and
 * sums them in `tallies_`, which DrawCanvas and DrawText read afterwards for fading and wording.
 * Shapes end in NineSlice or a plain quad, and texts in DrawLines.
 */
#include "front/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/app/application.hpp"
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
#include "engine/ui/widget_look.hpp"
#include "front/renderer.hpp"

namespace front {

using engine::Color;
using engine::Matrix4;
using engine::Vector2;
using engine::Vector3;

namespace {

// Pixels with the origin at the bottom left become -1 to 1: in a view 800 wide, x = 400 lands on
// 0. Depth passes through unchanged.
Matrix4 Ortho(float w, float h) {
    Matrix4 m = Matrix4::Identity();
    m.at(0, 0) = 2.f / w;
    m.at(1, 1) = 2.f / h;
    m.at(0, 3) = -1.f;
    m.at(1, 3) = -1.f;
    return m;
}

// The node's transform relative to an ancestor (the whole chain when `ancestor` is null).
[[maybe_unused]] Matrix4 RelativeMatrix(const engine::Node* node, const engine::Node* ancestor) {
    Matrix4 m = Matrix4::Identity();
    // Parents are multiplied in from the left, so a point goes through the node's own transform
    // first. The ancestor's own transform is left out.
    for (const engine::Node* n = node; n && n != ancestor; n = n->parent()) m = LocalMatrix(*n) * m;
    return m;
}

// Corners run bottom left, bottom right, top right, top left throughout this code; s goes right
// and t goes up.
Vector3 Bilinear(const std::array<Vector3, 4>& c, float s, float t) {
    Vector3 bottom = Vector3::Lerp(c[0], c[1], s), top = Vector3::Lerp(c[3], c[2], s);
    return Vector3::Lerp(bottom, top, t);
}

// Alpha is left alone, so a dimmed widget turns darker, not more transparent.
Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A point of an atlas picture: s from its left edge to its right, t from its bottom to its top.
float U(const front::AtlasRegion& r, float s) {
    return r.u0 + (r.u1 - r.u0) * s;
}
// The picture's v runs downwards, so the bottom edge (t = 0) is v1.
float Vt(const front::AtlasRegion& r, float t) {
    return r.v1 - (r.v1 - r.v0) * t;
}

engine::WidgetStyle StyleOf(const engine::Node& n) {
    const auto* look = n.GetComponent<engine::WidgetLook>();
    return look ? look->style : engine::WidgetStyle::Plain;
}

// Light texts get a dark rim so that they read over any background.
bool WantsOutline(Color c) {
    // White scores 1 and gets the rim; the badges' pink (1, 0.40, 0.65) scores about 0.62 and gets
    // it too. Alpha plays no part.
    return 0.3f * c.r + 0.55f * c.g + 0.15f * c.b > 0.55f;
}

}  // namespace

// Walks depth first and lists a node before its children, so children are drawn on top. The walk
// stops at another canvas: in the screen pass an enabled screen canvas is queued for its own turn,
// in a world pass it is left out. The root skips this test, as it is the owner itself. An inactive
// child is left out with its whole subtree.
void UiRenderer::Gather(engine::Node& n, const engine::Canvas& owner, const Matrix4& m, bool root) {
    if (!root)
        if (auto* c = n.GetComponent<engine::Canvas>(); c && c != &owner) {
            if (gatheringScreen_ && c->enabled() && c->isScreenSpace())
                screenCanvases_.push_back(c);
            return;
        }
    // A mirror steps aside, with its children, while the node it stands for is active.
    if (!root && StyleOf(n) == engine::WidgetStyle::MirrorText) {
        const engine::Node* other = n.GetComponent<engine::WidgetLook>()->standsFor.get();
        if (other && other->activeInHierarchy()) return;
    }
    Matrix4 at = m;
    // Changing the matrix before the node is listed moves its children along, since theirs are
    // built on it.
    if (!gatheringScreen_ && !root && StyleOf(n) == engine::WidgetStyle::FloatingPopup)
        PlacePopup(n, at);
    placed_.push_back({&n, at});
    for (engine::Node* child : n.children())
        if (child->activeSelf()) Gather(*child, owner, at * LocalMatrix(*child), false);
}

// Merges a burst of popups into one running total per sign. The newest popup shows the total and
// is moved to the burst's place; the others get alpha 0. Needs `worldToCanvas_` and
// `canvasToWorld_` of the current canvas, which DrawWorldCanvas sets before it gathers.
void UiRenderer::PlacePopup(engine::Node& popup, Matrix4& m) {
    // How far behind its canvas the popup has fallen is dropped; its rise is kept.
    Matrix4 local = worldToCanvas_ * m;
    local.at(2, 3) = 0;
    m = canvasToWorld_ * local;
    // Keeps the table from growing with popup ids; after the clearing, popups still on show count
    // as new ones.
    if (popups_.size() > 256) popups_.clear();
    auto [it, fresh] = popups_.try_emplace(popup.id(), Shown{now_, frame_, 1.f});
    Shown& s = it->second;
    // A gap of at least one frame means that the popup was hidden in between, so it counts as a
    // new gain.
    if (!fresh && s.lastFrame + 1 < frame_) s.since = now_;  // shown again from the pool
    // Must come before the tally is looked up, because it sets the sign.
    if (fresh || s.since == now_) JoinTally(popup, local, s);
    s.lastFrame = frame_;
    Tally& t = tallies_[s.sign];
    if (t.newest != popup.id()) {
        s.alpha = 0;  // counted in the total another popup shows
        return;
    }
    // The total stands beside the chain, rises slowly through the burst and pops at each gain.
    const double sinceLast = now_ - t.last;
    // Full for 0.6 s after the last gain, then fading: half at 0.75 s and gone at 0.9 s, the same
    // 0.9 s after which JoinTally starts a new total.
    s.alpha = static_cast<float>(std::clamp(1.0 - (sinceLast - 0.6) / 0.3, 0.0, 1.0));
    const float rise = 0.5f * static_cast<float>(std::min(now_ - t.start, 2.0));
    // Starts at 1.35 with a gain and is back to 1 after 0.15 s.
    const float pop = 1.f + 0.35f * static_cast<float>(std::max(0.0, 1.0 - sinceLast / 0.15));
    const Vector3 at = t.origin + Vector3{3.6f, 0.2f + rise, 0};
    // Replaces the popup's matrix altogether, so its own rotation, scale and movement no longer
    // count.
    m = canvasToWorld_ * Matrix4::TRS(at, {}, {1.3f * pop, 1.3f * pop, 1.f});
}

// Adds the popup's amount to the total of its sign and makes it the one that shows the total. The
// text is taken from the first direct child that has one; without it nothing is counted.
void UiRenderer::JoinTally(engine::Node& popup, const Matrix4& local, Shown& shown) {
    const engine::Text* text = nullptr;
    for (engine::Node* c : popup.children())
        if ((text = c->GetComponent<engine::Text>())) break;
    if (!text) return;
    // "+$12" or "-$5": the amount after the sign and the dollar.
    long long amount = 0;
    // Other characters are skipped, so "+$1,200" reads as 1200. The cap after each digit keeps a
    // long row of digits from overflowing.
    for (char ch : text->text)
        if (ch >= '0' && ch <= '9') amount = std::min(amount * 10 + (ch - '0'), 1'000'000'000LL);
    shown.sign = !text->text.empty() && text->text[0] == '-' ? 1 : 0;
    Tally& t = tallies_[shown.sign];
    // After a pause of more than 0.9 s a new burst begins where this popup stands. Within it
    // "+$12" followed by "+$5" shows "+$17".
    if (now_ - t.last > 0.9) {
        t.total = 0;
        t.start = now_;
        t.origin = {local.at(0, 3), local.at(1, 3), 0};
    }
    t.total += amount;
    t.last = now_;
    t.newest = popup.id();
    // DrawText compares this pointer to find the text to replace and does not read through it.
    t.text = text;
    t.shown = (shown.sign ? "-$" : "+$") + std::to_string(t.total);
}

void UiRenderer::DrawScreenCanvases(engine::World& world, const ViewRect& view) {
    const float scale = world.app().textScale;
    // The comparison with itself is false for NaN alone, which then gives 1.
    textScale_ = scale == scale ? std::clamp(scale, 1.f, 2.f) : 1.f;
    gl::Viewport(view.x, view.y, view.w, view.h);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Alpha has factors of its own, so the target's alpha builds up as coverage and is not
    // multiplied by the source alpha twice.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    view_ = view;
    placed_.clear();
    ranges_.clear();
    gatheringScreen_ = true;
    // Nested screen canvases found on the way join the list and are gathered in turn.
    for (size_t i = 0; i < screenCanvases_.size(); ++i) {
        // The list is walked by index because Gather may append to it, which can move its storage.
        engine::Canvas* c = screenCanvases_[i];
        size_t from = placed_.size();
        Gather(c->node(), *c, Matrix4::Identity(), true);
        // Ranges are kept as positions in `placed_`, since pointers would not survive its growth;
        // sorting then moves the ranges and leaves the nodes in place.
        ranges_.push_back({c, from, placed_.size()});
    }
    gatheringScreen_ = false;
    // By sorting order; equal orders keep the order of creation.
    std::sort(ranges_.begin(), ranges_.end(), [](const Range& a, const Range& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder)
            return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.canvas->node().id() < b.canvas->node().id();
    });
    batch_.Begin(Ortho(static_cast<float>(view.w), static_cast<float>(view.h)));
    for (const Range& r : ranges_)
        if (r.canvas->enabled()) DrawCanvas(*r.canvas, r.from, r.to, true);
    batch_.Flush();
}

// Gathering starts from the canvas's full world matrix, so the listed matrices lead straight into
// the world.
void UiRenderer::DrawWorldCanvas(engine::Canvas& canvas, const Matrix4& viewProj) {
    placed_.clear();
    canvasToWorld_ = RelativeMatrix(&canvas.node(), nullptr);
    worldToCanvas_ = canvasToWorld_.Inverse();
    Gather(canvas.node(), canvas, canvasToWorld_, true);
    batch_.Begin(viewProj);
    DrawCanvas(canvas, 0, placed_.size(), false);
    batch_.Flush();
    // DrawCanvas leaves the last node's fade here; without the reset it would dim the texts of the
    // next screen pass.
    fade_ = 1;
}

// Draws the entries from `from` up to `to` in list order. In a node the order is mesh, image or
// button card, slider, text, so a text lies over its own background. Corners are worked out once
// per node and passed on, in pixels for a screen canvas and in world units otherwise.
void UiRenderer::DrawCanvas(engine::Canvas& canvas, size_t from, size_t to, bool screen) {
    const engine::Node* canvasNode = &canvas.node();
    Corners levelBar{};
    const engine::Node* numberedBar = nullptr;
    auto inside = [](const engine::Node* n, const engine::Node* a) {
        for (; n; n = n->parent())
            if (n == a) return true;
        return false;
    };
    for (size_t i = from; i < to; ++i) {
        engine::Node* n = placed_[i].node;
        const Matrix4& m = placed_[i].matrix;
        // The bar's end badges go on as soon as the bar and its fill are drawn, under whatever
        // the canvas draws later (a screen's backdrop among them).
        if (numberedBar && !inside(n, numberedBar)) {
            DrawLevelBadges(levelBar, *numberedBar);
            numberedBar = nullptr;
        }
        if (!screen) {
            // Popups that come close to the camera fade out, so they stay by the head and
            // never fill the screen.
            const float depth = viewProj_.Multiply4({m.at(0, 3), m.at(1, 3), m.at(2, 3)})[3];
            // The fourth clip coordinate is the distance along the view in a perspective
            // projection. The fade is 0 up to 10 units, 0.5 at 12 and 1 from 14 on.
            fade_ = std::clamp((depth - 10.f) / 4.f, 0.f, 1.f);
            // The nearest popup at or above the node adds the alpha that PlacePopup chose, so a
            // popup merged into another one's total disappears here.
            for (const engine::Node* a = n; a && a != canvasNode; a = a->parent())
                if (StyleOf(*a) == engine::WidgetStyle::FloatingPopup) {
                    if (auto it = popups_.find(a->id()); it != popups_.end())
                        fade_ *= it->second.alpha;
                    break;
                }
            if (fade_ <= 0.01f) continue;
        }
        // Comes before the rectangle test, so a node without a RectPosition can still show a mesh.
        if (screen && drawMesh_)
            if (auto* mr = n->GetComponent<engine::MeshRenderer>(); mr && mr->enabled())
                DrawCanvasMesh(canvas, m, *mr);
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
        Corners c;
        // Bottom left, bottom right, top right, top left: the order that Bilinear and NineSlice
        // count on.
        const Vector2 local[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
        for (int k = 0; k < 4; ++k) {
            Vector3 p = m.MultiplyPoint3x4({local[k].x, local[k].y, 0});
            if (screen) {
                Vector2 sp = canvas.CanvasToScreen({p.x, p.y});
                c[k] = {sp.x, sp.y, 0};
            } else {
                c[k] = p;
            }
        }
        // The tint reaches the image or the button's own card; slider and text keep their colours.
        float tint = 1.f;
        if (button && button->enabled()) {
            if (!button->IsInteractable())
                tint = 0.6f;
            else if (button == pressed_)
                tint = 0.78f;
        }
        const bool isLevelBar = screen && StyleOf(*n) == engine::WidgetStyle::NumberedBar;
        if (isLevelBar) {
            // A dark rim so that the pale bar reads over a pale sky.
            const float e = 3.f;
            const Vector3 ux = (c[1] - c[0]).normalized() * e, uy = (c[3] - c[0]).normalized() * e;
            // The border is half the height plus the rim, which rounds the ends into half circles.
            NineSlice({c[0] - ux - uy, c[1] + ux - uy, c[2] + ux + uy, c[3] - ux + uy},
                      0.5f * Vector3::Distance(c[0], c[3]) + e, Color{0.25f, 0.08f, 0.25f, 0.45f});
        }
        if (image && image->enabled())
            DrawImage(c, *image, tint, screen);
        else if (button && button->enabled())
            NineSlice(c, 24.f * Vector3::Distance(c[0], c[1]) / std::max(r.width(), 1e-3f),
                      Scaled(Color{0.98f, 0.55f, 0.72f, 1}, tint));
        if (slider && slider->enabled()) DrawSlider(c, *slider);
        if (isLevelBar) {
            levelBar = c;
            numberedBar = n;
        }
        if (text && text->enabled()) {
            // Drawn size per canvas unit, which turns a font size into pixels or world units. The
            // height steps in for a rectangle without width, and 1 for one with neither.
            float k = r.width() > 1e-3f
                          ? Vector3::Distance(c[0], c[1]) / r.width()
                          : (r.height() > 1e-3f ? Vector3::Distance(c[0], c[3]) / r.height() : 1.f);
            DrawText(c, *text, k, screen);
        }
    }
    // The bar may be the last thing in the canvas, with no later node to set its badges off.
    if (numberedBar) DrawLevelBadges(levelBar, *numberedBar);
}

// Puts the current level on the bar's left end and the next one on its right. The number is read
// from the digits of the linked text, so "Level 12" gives 12 and 13; without digits, or with 0,
// there are no badges.
void UiRenderer::DrawLevelBadges(const Corners& c, const engine::Node& bar) {
    const auto* look = bar.GetComponent<engine::WidgetLook>();
    const engine::Node* label = look ? look->numberText.get() : nullptr;
    const auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    int level = 0;
    for (char ch : text->text)
        if (ch >= '0' && ch <= '9') level = level * 10 + (ch - '0');
    if (level <= 0) return;
    const float h = Vector3::Distance(c[0], c[3]);
    // Half the badge's side: a bar 40 pixels high gets badges of 84 by 84.
    const float r = h * 1.05f;
    const Vector3 ux = (c[1] - c[0]).normalized(), uy = (c[3] - c[0]).normalized();
    const Color current{1.f, 0.40f, 0.65f, 1}, next{1, 1, 1, 1};
    for (int k = 0; k < 2; ++k) {
        // The centres sit 0.6 of the radius inside the bar's ends, so each badge sticks out by 0.4
        // of it.
        Vector3 centre =
            Bilinear(c, k == 0 ? 0.f : 1.f, 0.5f) + ux * (k == 0 ? r * 0.6f : -r * 0.6f);
        Corners badge = {centre - ux * r - uy * r, centre + ux * r - uy * r,
                         centre + ux * r + uy * r, centre - ux * r + uy * r};
        // A faint copy two pixels lower serves as the shadow. With a border of half the side, the
        // rounded square becomes a disc.
        NineSlice({badge[0] + uy * -2.f, badge[1] + uy * -2.f, badge[2] + uy * -2.f,
                   badge[3] + uy * -2.f},
                  r, Color{0.2f, 0.05f, 0.2f, 0.25f});
        NineSlice(badge, r, k == 0 ? current : next);
        // Twelve characters hold a 32-bit number with its sign and the closing zero.
        char digits[12];
        int n = std::snprintf(digits, sizeof digits, "%d", level + k);
        const int px = std::clamp(static_cast<int>(std::lround(r * 1.15f)), 6, 200);
        const float scale = 1.f;
        // Alignment 4 is the middle column of the middle row.
        DrawLines(std::string_view(digits, static_cast<size_t>(std::max(n, 0))), badge[0], ux, uy,
                  2 * r, 2 * r, px, scale, true, k == 0 ? Color{1, 1, 1, 1} : current, 4, true);
    }
}

void UiRenderer::DrawCanvasMesh(engine::Canvas& canvas, const Matrix4& model,
                                const engine::MeshRenderer& mesh) {
    // What is waiting in the batch has to be drawn first, or the widgets listed before the mesh
    // would end up on top of it.
    batch_.Flush();
    // Canvas units to screen pixels, then pixels to clip space; depth spans +-4000 pixels.
    const float s = canvas.scaleFactor();
    // Canvas point (0, 0) in pixels; together with the scale it places the mesh where the flat
    // widgets of the canvas would stand.
    const Vector2 origin = canvas.CanvasToScreen({0, 0});
    Matrix4 toScreen = Matrix4::TRS({origin.x, origin.y, 0}, {}, {s, s, s});
    Matrix4 ortho = Ortho(static_cast<float>(view_.w), static_cast<float>(view_.h));
    ortho.at(2, 2) = 1.f / 4000.f;
    // Depth left by earlier drawing would hide parts of the mesh, so it starts from an empty
    // buffer.
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    drawMesh_(mesh, ortho * toScreen, model);
    // Back to the UI's state.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
}

// Plain images become rounded cards; icons, filled images and screens' backdrops go on to textured
// or flat quads. The tint darkens the colour and leaves its alpha.
void UiRenderer::DrawImage(const Corners& c0, const engine::Image& image, float tint, bool screen) {
    Corners c = c0;
    Color color = Scaled(image.color, tint);
    // A named sprite without an icon kind is drawn as the plain disc.
    const bool textured = image.icon != engine::IconKind::None || !image.sprite.empty();
    if (!textured && !image.filled && !screen) {
        // Panels standing in the world (the money tag over the head) are rounded too.
        float w = Vector3::Distance(c[0], c[1]), h = Vector3::Distance(c[0], c[3]);
        NineSlice(c, 0.3f * std::min(w, h), color);
        return;
    }
    if (!textured && !image.filled && screen) {
        // Plain panels and buttons are rounded cards; one that fills the view stays square.
        float w = Vector3::Distance(c[0], c[1]), h = Vector3::Distance(c[0], c[3]);
        const float vw = static_cast<float>(view_.w), vh = static_cast<float>(view_.h);
        // Square corners need both sides to reach 92 % of the view; a banner that is just wide is
        // still a card.
        if (w < 0.92f * vw || h < 0.92f * vh) {
            float radius = std::min(w, h) * 0.22f;
            // The cap follows the view: at 800 by 600 it is 21 + 6 = 27 pixels, so a card 100 high
            // keeps its 22 and one 200 high gets 27 instead of 44.
            radius = std::min(radius, 0.035f * std::min(vw, vh) + 6.f);
            // A see-through card would show the shadow beneath it, and so it gets none.
            if (color.a > 0.9f && h < 0.5f * vh) {
                // A soft drop under the card lifts it off what is behind.
                Vector3 down{0, -std::max(2.f, h * 0.06f), 0};
                NineSlice({c[0] + down, c[1] + down, c[2] + down, c[3] + down}, radius,
                          Color{0.2f, 0.05f, 0.2f, 0.22f * color.a});
            }
            NineSlice(c, radius, color);
            return;
        }
    }
    const AtlasRegion none{0, 0, 1, 1, 1, 1};
    const AtlasRegion& reg = textured ? icons_.Icon(image.icon) : none;
    const Page page = textured ? Page::Icons : Page::Plain;
    if (textured && image.preserveAspect) {
        // Fit the icon's own proportions in the middle of the rectangle.
        float w = Vector3::Distance(c[0], c[1]), h = Vector3::Distance(c[0], c[3]);
        if (w > 0 && h > 0) {
            const float aspect = IconAspect(image.icon);
            // The largest size that fits both ways: a square icon in 200 by 100 becomes 100 by 100
            // and spans s from 0.25 to 0.75.
            float ih = std::min(h, w / aspect), iw = ih * aspect;
            float s0 = 0.5f - iw / w * 0.5f, s1 = 0.5f + iw / w * 0.5f;
            float t0 = 0.5f - ih / h * 0.5f, t1 = 0.5f + ih / h * 0.5f;
            c = {Bilinear(c0, s0, t0), Bilinear(c0, s1, t0), Bilinear(c0, s1, t1),
                 Bilinear(c0, s0, t1)};
        }
    }
    float f = image.filled ? image.fillAmount() : 1.f;
    if (f <= 0) return;
    if (f >= 1) {
        batch_.Quad(c[0], c[1], c[2], c[3], color, page, U(reg, 0), Vt(reg, 0), U(reg, 1),
                    Vt(reg, 1));
        return;
    }
    // The part kept runs from `a` to `b` along the fill; the picture is cut with it, so the fill
    // keeps to the picture's own outline.
    const bool fromEnd = image.fillOrigin == engine::FillOrigin::End;
    // With 0.3 filled, the part kept is 0 to 0.3 from the start, or 0.7 to 1 from the end.
    const float a = fromEnd ? 1 - f : 0, b = fromEnd ? 1 : f;
    switch (image.fillMethod) {
        case engine::FillMethod::Horizontal:
            batch_.Quad(Bilinear(c, a, 0), Bilinear(c, b, 0), Bilinear(c, b, 1), Bilinear(c, a, 1),
                        color, page, U(reg, a), Vt(reg, 0), U(reg, b), Vt(reg, 1));
            break;
        case engine::FillMethod::Vertical:
            batch_.Quad(Bilinear(c, 0, a), Bilinear(c, 1, a), Bilinear(c, 1, b), Bilinear(c, 0, b),
                        color, page, U(reg, 0), Vt(reg, a), U(reg, 1), Vt(reg, b));
            break;
        case engine::FillMethod::Radial360: {
            // From the top, clockwise, like a clock hand sweeping the picture.
            const float pi = std::numbers::pi_v<float>;
            // Slices in proportion to the angle, 24 for half a circle, and at least two.
            // `fillOrigin` is not used for this method.
            int steps = std::max(2, static_cast<int>(48 * f));
            Vector3 centre = Bilinear(c, 0.5f, 0.5f);
            auto at = [&](float angle, Vector3& p, float& u, float& v) {
                float dx = std::cos(angle), dy = std::sin(angle);
                // Stretches the direction until it meets the edge of the unit square: at 45
                // degrees both parts are 0.707, k is 0.707, and the point is the corner (1, 1).
                float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
                float s = 0.5f + dx * k, t = 0.5f + dy * k;
                p = Bilinear(c, s, t);
                u = U(reg, s);
                v = Vt(reg, t);
            };
            for (int i = 0; i < steps; ++i) {
                float a0 = pi / 2 - 2 * pi * f * static_cast<float>(i) / steps;
                float a1 = pi / 2 - 2 * pi * f * static_cast<float>(i + 1) / steps;
                Vector3 p0, p1;
                float u0, v0, u1, v1;
                at(a0, p0, u0, v0);
                at(a1, p1, u1, v1);
                batch_.Triangle(V(centre, color, U(reg, 0.5f), Vt(reg, 0.5f), page),
                                V(p0, color, u0, v0, page), V(p1, color, u1, v1, page));
            }
            break;
        }
    }
}

// Draws a rounded rectangle as nine quads: the corners keep the size of `border` while the edges
// and the middle stretch. The border is cut to half the shorter side, or opposite corners would
// overlap, so a large value simply gives round ends. At 100 by 40 a border of 30 becomes 20, and
// the middle row shrinks to nothing.
void UiRenderer::NineSlice(const Corners& c, float border, Color color) {
    const AtlasRegion& reg = icons_.RoundedRect();
    float w = Vector3::Distance(c[0], c[1]), h = Vector3::Distance(c[0], c[3]);
    if (w <= 0 || h <= 0) return;
    border = std::min({border, w * 0.5f, h * 0.5f});
    // The picture's corner radius as a share of its size.
    const float tb = IconCache::kRoundedRadius / static_cast<float>(IconCache::kRoundedSize);
    float xs[4] = {0, border / w, 1 - border / w, 1}, ys[4] = {0, border / h, 1 - border / h, 1};
    float us[4] = {0, tb, 1 - tb, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            Vector3 p0 = Bilinear(c, xs[i], ys[j]), p1 = Bilinear(c, xs[i + 1], ys[j]);
            Vector3 p2 = Bilinear(c, xs[i + 1], ys[j + 1]), p3 = Bilinear(c, xs[i], ys[j + 1]);
            // The middle of the picture is solid white: it needs no sampling.
            const Page page = i == 1 && j == 1 ? Page::Plain : Page::Icons;
            batch_.Quad(p0, p1, p2, p3, color, page, U(reg, us[i]), Vt(reg, us[j]),
                        U(reg, us[i + 1]), Vt(reg, us[j + 1]));
        }
}

// Shows the value and does not change it. The track takes the middle 40 % of the height, and the
// knob's centre runs from edge to edge, so at either end it stands out by 0.45 of the height. A
// slider that cannot be used dims its fill and knob, not its track.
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

// Picks the words, then the size to rasterise at, and leaves the placing to DrawLines. `k` is the
// drawn size of one canvas unit.
void UiRenderer::DrawText(const Corners& c, const engine::Text& text, float k, bool screen) {
    // A popup that shows its burst's total reads the total; a mirror reads its source, and
    // swells a little while the source is punched.
    const std::string* str = &text.text;
    if (const auto* look = text.node().GetComponent<engine::WidgetLook>();
        look && look->style == engine::WidgetStyle::MirrorText && look->numberText)
        if (const auto* source = look->numberText->GetComponent<engine::Text>()) {
            str = &source->text;
            const float punch = look->numberText->localScale().x;
            // A fifth of the source's swelling is passed on: at a scale of 1.5 the mirror grows to
            // 1.1.
            k *= std::clamp(1.f + 0.2f * (punch - 1.f), 0.8f, 1.3f);
        }
    if (str->empty() || !text_.ok()) return;
    if (!screen)
        for (const Tally& t : tallies_)
            if (t.text == &text && !t.shown.empty()) str = &t.shown;
    float w = Vector3::Distance(c[0], c[1]), h = Vector3::Distance(c[0], c[3]);
    // A box without width or height has no direction of its own, so the plain axes stand in and
    // nothing is divided by zero.
    Vector3 ux = w > 0 ? (c[1] - c[0]) / w : Vector3::right(),
            uy = h > 0 ? (c[3] - c[0]) / h : Vector3::up();
    // The player-wide text scale applies to screen texts; texts in the world keep their size.
    float wanted = static_cast<float>(text.fontSize) * k * (screen ? textScale_ : 1.f);
    int rasterPx = screen ? std::clamp(static_cast<int>(std::lround(wanted)), 4, 300)
                          : WorldRasterSize(Bilinear(c, 0.5f, 0.5f), uy * wanted);
    // Brings the rasterised size back to the one wanted: 30.4 on screen is rasterised at 30 and
    // drawn 1.013 times as large.
    float scale = wanted / static_cast<float>(rasterPx);
    // Level text is moved to whole pixels to stay sharp; on tilted text this would make the lines
    // jump out of place.
    bool snap = screen && std::fabs(ux.y) < 1e-4f;
    Color color = text.color;
    color.a *= fade_;
    DrawLines(*str, c[0], ux, uy, w, h, rasterPx, scale, text.bold, color,
              static_cast<int>(text.alignment), snap);
}

void UiRenderer::DrawBillboardText(const std::string& text, Vector3 position, Vector3 right,
                                   Vector3 up, float lineHeight, Color color, int alignment) {
    if (!text_.ok()) return;
    const int px = WorldRasterSize(position, up * lineHeight);
    // `lineHeight` is the distance between lines in world units, so the font's line skip is
    // divided out, not its pixel size.
    float scale = lineHeight / static_cast<float>(text_.LineHeight(px, true));
    DrawLines(text, position, right, up, 0, 0, px, scale, true, color, alignment, false);
}

// Projects both ends of a line's height and measures the pixels between them. The shift to the
// view's centre is left out, as it cancels in the difference. The lower bound on the fourth
// coordinate prevents a division by zero for points at or behind the camera.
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
    // Sizes in steps (coarser for big ones), so that a text moving in depth reuses its lines.
    const float step = px < 48.f ? 4.f : 12.f;
    // 37 pixels become 36 and 50 become 48; the caller's scale evens out the difference.
    int stepped = static_cast<int>(std::lround(px / step) * step);
    return std::clamp(stepped, 8, 160);
}

// `origin` is the box's bottom left corner, or the anchor point when there is no box. `alignment`
// counts by rows from the top left: 0 is top left, 4 the middle, 8 bottom right. Sizes from the
// cache are in raster pixels and are multiplied by `scale` here.
void UiRenderer::DrawLines(std::string_view str, Vector3 origin, Vector3 ux, Vector3 uy, float w,
                           float h, int px, float scale, bool bold, Color color, int alignment,
                           bool snap) {
    // The wrap width goes the other way, into raster pixels: a box 300 wide at scale 1.5 wraps at
    // 200.
    int wrapPx = w > 0 ? static_cast<int>(w / scale) : 0;
    const TextBlock& block = text_.Block(str, px, bold, wrapPx, WantsOutline(color));
    float lineH = static_cast<float>(block.lineHeight) * scale;
    float total = lineH * static_cast<float>(block.lines.size());
    int hAlign = alignment % 3, vAlign = alignment / 3;
    // Without a box (billboards) the block is placed around the origin.
    float top = w > 0 || h > 0 ? (vAlign == 0   ? h
                                  : vAlign == 1 ? (h + total) * 0.5f
                                                : total)
                               : (vAlign == 0   ? 0
                                  : vAlign == 1 ? total * 0.5f
                                                : total);
    const float rim = static_cast<float>(block.outline) * scale;
    for (size_t i = 0; i < block.lines.size(); ++i) {
        const TextLine& line = block.lines[i];
        // An empty line has no picture but keeps its place, since y comes from the line's index.
        if (!line.region.valid()) continue;
        float lw = static_cast<float>(line.width) * scale;
        // The picture's height includes the rim on both sides; taking it off aligns the letters
        // themselves.
        float lh = static_cast<float>(line.region.height) * scale - 2 * rim;
        float x = w > 0 || h > 0 ? (hAlign == 0   ? 0
                                    : hAlign == 1 ? (w - lw) * 0.5f
                                                  : w - lw)
                                 : (hAlign == 0   ? 0
                                    : hAlign == 1 ? -lw * 0.5f
                                                  : -lw);
        float y = top - lineH * static_cast<float>(i) - lh;
        // The quad starts one rim further out, so that the letters land on x and y.
        Vector3 bl = origin + ux * (x - rim) + uy * (y - rim);
        if (snap) bl = {std::round(bl.x), std::round(bl.y), bl.z};
        float pw = static_cast<float>(line.region.width) * scale,
              ph = static_cast<float>(line.region.height) * scale;
        const AtlasRegion& r = line.region;
        batch_.Quad(bl, bl + ux * pw, bl + ux * pw + uy * ph, bl + uy * ph, color, Page::Text, r.u0,
                    r.v1, r.u1, r.v0);
    }
}

}  // namespace front
