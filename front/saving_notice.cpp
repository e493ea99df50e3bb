/*
 * Turns the store's status into at most one line of text and paints it as centred words on a dark
 * box. Update picks the text from the status and the window's clock; Draw only reads it, so a
 * frame shows what the last Update decided. BoxFor places the box from the view size alone.
 */
#include "front/saving_notice.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/matrix4.hpp"
#include "front/gl.hpp"
#include "front/gpu.hpp"
#include "front/text_cache.hpp"

namespace front {

void SavingNotice::Update(const engine::SavingStatus& status, double seconds) {
    const bool damaged =
        status.state == engine::SavingState::SetAsideDamaged || !status.damagedCopy.empty();
    // Set once and not cleared, so the notice has a single run: damage first seen at 3 s shows
    // until 11 s, even if the status still reports it. NotSaving takes precedence meanwhile, and
    // the eight seconds run on behind it.
    if (damaged && !damagedSince_) damagedSince_ = seconds;
    if (status.state == engine::SavingState::NotSaving)
        text_ = kNotSaving;
    else if (damagedSince_ && seconds - *damagedSince_ < kDamagedSeconds)
        text_ = kDamaged;
    else
        text_.clear();
}

// Scaled from a layout 540 wide: a view of 1080 by 1920 gives s = 2 and a box of 1000 by 80 at x
// 40, y 1620.
SavingNotice::Box SavingNotice::BoxFor(float viewWidth, float viewHeight) {
    const float s = viewWidth / 540.f;
    const float w = std::min(viewWidth - 16 * s, 500 * s), h = 40 * s;
    return {(viewWidth - w) * 0.5f, viewHeight - h - 110 * s, w, h};
}

void SavingNotice::Draw(Batch& batch, TextCache& text, const ViewRect& view) const {
    if (text_.empty()) return;
    const float w = static_cast<float>(view.w), h = static_cast<float>(view.h);
    const Box b = BoxFor(w, h);

    gl::Viewport(view.x, view.y, view.w, view.h);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Maps view pixels to clip space: x = 0 lands on -1 and x = w on 1.
    engine::Matrix4 m = engine::Matrix4::Identity();
    m.at(0, 0) = 2.f / w;
    m.at(1, 1) = 2.f / h;
    m.at(0, 3) = -1.f;
    m.at(1, 3) = -1.f;
    batch.Begin(m);
    const engine::Color box{0.12f, 0.08f, 0.10f, 0.85f}, ink{1.f, 0.92f, 0.75f, 1.f};
    batch.Quad({b.x, b.y, 0}, {b.x + b.w, b.y, 0}, {b.x + b.w, b.y + b.h, 0}, {b.x, b.y + b.h, 0},
               box);
    // One line, made smaller until it fits the box.
    int px = std::max(6, static_cast<int>(std::lround(20.f * w / 540.f)));
    const TextBlock* block = &text.Block(text_, px, true, 0, false);
    // Stops at 6 pixels even if the line is still too wide; the 12 spare pixels leave 6 on each
    // side.
    while (px > 6 && !block->lines.empty() &&
           static_cast<float>(block->lines[0].region.width) > b.w - 12.f) {
        --px;
        block = &text.Block(text_, px, true, 0, false);
    }
    if (!block->lines.empty() && block->lines[0].region.valid()) {
        const AtlasRegion& r = block->lines[0].region;
        const float tw = static_cast<float>(r.width), th = static_cast<float>(r.height);
        const float x = std::round(b.x + (b.w - tw) * 0.5f),
                    y = std::round(b.y + (b.h - th) * 0.5f);
        batch.Quad({x, y, 0}, {x + tw, y, 0}, {x + tw, y + th, 0}, {x, y + th, 0}, ink, Page::Text,
                   r.u0, r.v1, r.u1, r.v0);
    }
    batch.Flush();
}

}  // namespace front
