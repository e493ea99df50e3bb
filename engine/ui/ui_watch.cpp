/*
 * Walks the world's live nodes once per pass, compares each with what was stored under its id, and
 * reports the differences. An entry also caches whether its node has anything to compare, so plain
 * nodes cost little more than a lookup. Each visited entry is stamped with the pass number; those
 * left with an older stamp belong to nodes that are gone, and the closing loop reports and erases
 * them.
 */
#include "engine/ui/ui_watch.hpp"

#include <cstdio>

#include "engine/core/node.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"
#include "engine/render/skinned_mesh.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_position.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

namespace engine {

std::string ColorHex(Color c) {
    auto byte = [](float v) {
        // The added half rounds to the nearest step, since the cast cuts off the fraction: 0.5
        // gives 127.5, then 128, written as 80.
        return static_cast<unsigned>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.f + 0.5f);
    };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

void UiWatch::Compare(const World& world, Observer& o) {
    ++pass_;
    for (Node* n : world.liveNodes()) {
        auto [it, fresh] = seen_.try_emplace(n->id());
        Seen& s = it->second;
        s.frame = pass_;
        // Most nodes (the track, the donuts) show nothing of this: they are looked at again
        // only when their components change.
        if (fresh || n->components().size() != s.components) {
            const Node* parent = n->parent();
            s.components = n->components().size();
            // A button counts wherever it stands, but a plain rectangle only when its direct
            // parent holds the canvas; deeper widgets are not reported as shown or hidden.
            s.tracked = n->GetComponent<Button>() || (n->GetComponent<RectPosition>() && parent &&
                                                      parent->GetComponent<Canvas>());
            s.watched = s.tracked || n->GetComponent<Text>() || n->GetComponent<WorldText>() ||
                        n->GetComponent<Image>() || n->GetComponent<Slider>() ||
                        n->GetComponent<SkinnedMesh>();
        }
        if (!s.watched) continue;
        const bool active = n->activeInHierarchy();
        // The stored flag starts false, so a node first seen active is reported as shown, while
        // one first seen inactive reports nothing.
        if (s.tracked && (active != s.shown || (fresh && active))) {
            s.shown = active;
            if (active) s.path = NodePath(*n);
            o.Report(active ? "ui.shown" : "ui.hidden", n, {});
        }
        if (auto* b = n->GetComponent<Button>();
            b && (fresh || b->interactable != s.interactable)) {
            s.interactable = b->interactable;
            // A new button is taken to be interactable, so its first sight is reported only when
            // it is not.
            if (!fresh || !b->interactable)
                o.Report("ui.interactable", n, {{"value", b->interactable}});
        }
        const std::string* text = nullptr;
        Color color;
        bool worldText = false;
        if (auto* t = n->GetComponent<Text>()) {
            text = &t->text;
            color = t->color;
        } else if (auto* wt = n->GetComponent<WorldText>()) {
            text = &wt->text;
            color = wt->color;
            worldText = true;
        }
        if (text && (!s.hasText || *text != s.text || !(color == s.color))) {
            // An empty text seen for the first time is stored silently. Once stored, every change
            // is reported, including one back to empty.
            const bool report = s.hasText || !text->empty();
            s.hasText = true;
            s.text = *text;
            s.color = color;
            if (report)
                o.Report("ui.text", n,
                         {{"text", *text}, {"color", ColorHex(color)}, {"world", worldText}});
        }
        // The stored fill starts at -1, which SetFillAmount cannot produce, so a filled image is
        // reported the first time it is compared, even at 0.
        if (auto* img = n->GetComponent<Image>();
            img && img->filled && img->fillAmount() != s.fill) {
            s.fill = img->fillAmount();
            o.Report("ui.fill", n, {{"amount", double{s.fill}}});
        }
        // The stored value starts at 0, so without the check for a new node a slider standing at 0
        // would go unreported at first.
        if (auto* sl = n->GetComponent<Slider>(); sl && (fresh || sl->value() != s.slider)) {
            s.slider = sl->value();
            o.Report("ui.slider", n, {{"value", double{s.slider}}});
        }
        if (auto* mesh = n->GetComponent<SkinnedMesh>()) {
            // Added weights start at 0, so a shape at rest stays unreported until it moves;
            // resizing keeps the weights already seen.
            s.weights.resize(static_cast<size_t>(mesh->blendShapeCount()), 0.f);
            for (int i = 0; i < mesh->blendShapeCount(); ++i) {
                const float w = mesh->GetBlendShapeWeight(i);
                if (w == s.weights[static_cast<size_t>(i)]) continue;
                s.weights[static_cast<size_t>(i)] = w;
                o.Report("blendshape", n, {{"index", int64_t{i}}, {"weight", double{w}}});
            }
        }
    }
    // Destroyed since the last pass: a shown panel or button disappears with it.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (it->second.frame == pass_) {
            ++it;
            continue;
        }
        // The node no longer exists to be passed along, so the report carries the path saved when
        // it was last shown.
        if (it->second.tracked && it->second.shown)
            o.Report("ui.hidden", nullptr, {{"node", it->second.path}});
        // Erasing returns the next entry, which is why the loop header does not advance the
        // iterator itself.
        it = seen_.erase(it);
    }
}

}  // namespace engine
