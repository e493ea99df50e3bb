/*
 * Draws the banner, the box advert and the full-screen advert over a view, and tells which part of
 * a full-screen advert a point hits. Boxes are in view pixels with the origin bottom-left and y
 * up, mostly scaled from a design 540 pixels wide. A full-screen advert suppresses the other two.
 * Draw also stores the close box, the screen box and whether a full-screen advert is up; HitTest
 * reads only these, so its answer reflects the last Draw.
 */
#include "front/ad_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/matrix4.hpp"
#include "front/gl.hpp"
#include "front/gpu.hpp"
#include "front/text_cache.hpp"

namespace front {

using engine::Color;
using engine::Vector3;

namespace {

// Maps x from 0 to w and y from 0 to h onto -1 to 1, so quads can be given in view pixels: with w
// = 540, x = 270 lands at 0, the middle.
engine::Matrix4 Ortho(float w, float h) {
    engine::Matrix4 m = engine::Matrix4::Identity();
    m.at(0, 0) = 2.f / w;
    m.at(1, 1) = 2.f / h;
    m.at(0, 3) = -1.f;
    m.at(1, 3) = -1.f;
    return m;
}

struct Painter {
    Batch& batch;
    TextCache& text;
    float scale;  // view pixels per design pixel (540 wide)

    void Rect(const AdOverlay::Box& b, Color c) {
        batch.Quad({b.x, b.y, 0}, {b.x + b.w, b.y, 0}, {b.x + b.w, b.y + b.h, 0},
                   {b.x, b.y + b.h, 0}, c);
    }
    // A line of text centred on (cx, cy), `size` in design pixels.
    void Label(std::string_view s, float cx, float cy, float size, Color c, bool bold = true) {
        // The text is requested at its final pixel size and drawn at the size of its region, so it
        // is not stretched: size 16 in a view 1080 wide asks for 32 pixels.
        int px = std::max(6, static_cast<int>(std::lround(size * scale)));
        const TextBlock& block = text.Block(s, px, bold, 0, false);
        if (block.lines.empty() || !block.lines[0].region.valid()) return;
        const AtlasRegion& r = block.lines[0].region;
        float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
        // Whole-pixel corners keep the texels lined up with the screen's pixels; a fractional
        // centre would blur the text.
        float x = std::round(cx - w * 0.5f), y = std::round(cy - h * 0.5f);
        batch.Quad({x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}, c, Page::Text, r.u0,
                   r.v1, r.u1, r.v0);
    }
};

}  // namespace

AdOverlay::Box AdOverlay::BannerBox(float w, float h) {
    // Follows the view's height, unlike the other boxes: 1920 high gives 100 pixels, while 320
    // high would give about 17 and is raised to 20.
    float bh = std::max(20.f, h * 50.f / 960.f);
    return {0, 0, w, bh};
}

AdOverlay::Box AdOverlay::MrecBox(float w, float h) {
    // Only the width sets the scale: a view 1080 wide gives a box of 600 by 500, whatever its
    // height.
    float s = w / 540.f;
    float bw = 300 * s, bh = 250 * s;
    return {(w - bw) * 0.5f, (h - bh) * 0.5f, bw, bh};
}

AdOverlay::Box AdOverlay::CloseBox(float w, float h) {
    float s = w / 540.f;
    float size = 64 * s, margin = 24 * s;
    // Top right corner, as y points up: in a 1080 by 1920 view the box is 128 wide and starts at
    // (904, 1744).
    return {w - size - margin, h - size - margin, size, size};
}

void AdOverlay::Draw(Batch& batch, TextCache& text, const ViewRect& view,
                     const AdOverlayState& state) {
    const float w = static_cast<float>(view.w), h = static_cast<float>(view.h);
    // Stored before the early return below, so that once the advert is gone HitTest stops
    // reporting hits even though nothing is drawn.
    fullScreen_ = state.fullScreen.has_value();
    close_ = CloseBox(w, h);
    screen_ = {0, 0, w, h};
    if (!state.banner && !state.mrec && !state.fullScreen) return;

    gl::Viewport(view.x, view.y, view.w, view.h);
    // Without the depth test the order of the calls decides what covers what, so backgrounds must
    // be drawn before their labels.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Alpha has its own factors so that blending over an opaque target leaves it opaque: 0.5 over
    // 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    batch.Begin(Ortho(w, h));
    Painter p{batch, text, w / 540.f};
    const Color ink{0.15f, 0.1f, 0.05f, 1}, white{1, 1, 1, 1};

    if (state.mrec && !state.fullScreen) {
        Box b = MrecBox(w, h);
        p.Rect({b.x - 3 * p.scale, b.y - 3 * p.scale, b.w + 6 * p.scale, b.h + 6 * p.scale},
               {0.2f, 0.2f, 0.2f, 0.9f});
        p.Rect(b, {0.95f, 0.97f, 1.f, 1});
        p.Label("AD", b.x + 22 * p.scale, b.y + b.h - 16 * p.scale, 16, {0.4f, 0.4f, 0.4f, 1});
        p.Label(state.mrec->network.empty() ? "Loading…" : state.mrec->network, b.x + b.w * 0.5f,
                b.y + b.h * 0.55f, 26, ink);
        p.Label("300 × 250", b.x + b.w * 0.5f, b.y + b.h * 0.35f, 18, {0.4f, 0.4f, 0.4f, 1}, false);
    }
    if (state.banner && !state.fullScreen) {
        Box b = BannerBox(w, h);
        p.Rect(b, state.banner->background);
        line_.assign("AD");
        if (!state.banner->network.empty()) line_.append(" · ").append(state.banner->network);
        p.Label(line_, b.x + b.w * 0.5f, b.y + b.h * 0.5f, 22, ink);
    }
    if (const auto& f = state.fullScreen) {
        p.Rect(screen_, {0.08f, 0.06f, 0.12f, 0.97f});
        line_.assign(f->kind).append(" ADVERT");
        p.Label(line_, w * 0.5f, h * 0.78f, 34, white);
        p.Label(f->network, w * 0.5f, h * 0.70f, 26, {0.8f, 0.8f, 0.9f, 1}, false);
        char seconds[32];
        // Rounds up, so 0.2 seconds left still reads 1 and 0 appears only once the time has run
        // out.
        std::snprintf(seconds, sizeof seconds, "%d", static_cast<int>(std::ceil(f->secondsLeft)));
        p.Label(seconds, w * 0.5f, h * 0.5f, 120, white);
        // Progress of the advert along the bottom.
        Box bar{w * 0.1f, h * 0.3f, w * 0.8f, 14 * p.scale};
        p.Rect(bar, {1, 1, 1, 0.2f});
        p.Rect({bar.x, bar.y, bar.w * static_cast<float>(std::clamp(f->progress, 0.0, 1.0)), bar.h},
               {1.f, 0.85f, 0.3f, 1});
        p.Label(f->closingForfeitsReward ? "Close now and there is no reward"
                                         : "Tap the advert to visit",
                w * 0.5f, h * 0.24f, 20, {0.8f, 0.8f, 0.9f, 1}, false);
        // The same box that HitTest checks, so the area that closes the advert is the one on show.
        p.Rect(close_, {1, 1, 1, 0.9f});
        p.Label("×", close_.x + close_.w * 0.5f, close_.y + close_.h * 0.5f, 44, ink);
    }
    batch.Flush();
}

AdOverlay::Hit AdOverlay::HitTest(engine::Vector2 screen) const {
    if (!fullScreen_) return Hit::None;
    // Tested first because the close box lies inside the screen box, which would otherwise claim
    // the press as one on the advert.
    if (close_.Contains(screen)) return Hit::Close;
    return screen_.Contains(screen) ? Hit::Advert : Hit::None;
}

}  // namespace front
