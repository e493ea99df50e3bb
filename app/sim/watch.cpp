#include "watch.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/snake_body.hpp"

namespace sim {

using engine::Node;

Segment Describe(const Node& donut) {
    Segment s;
    s.name = donut.name;
    if (auto* body = donut.GetComponent<sugarloop::SnakeBody>()) {
        s.price = body->m_price;
        s.filled = body->is_filled;
        s.baked = body->is_baked;
        if (const auto& l = body->donutLayer) {
            const std::pair<bool, const char*> flags[] = {
                {l->hasBottomJuice, "bottomJuice"}, {l->hasTopJuice, "topJuice"}, {l->hasNuts, "nuts"},
                {l->hasStrawberry, "strawberry"},   {l->hasStrawberryCream, "cream"}, {l->hasBunties, "bunties"},
                {l->hasSprinkles, "sprinkles"},     {l->hasCherry, "cherry"},      {l->hasBanana, "banana"},
                {l->hasPine, "pine"},               {l->hasPlate, "plate"}};
            for (const auto& [on, name] : flags)
                if (on) s.decorations.emplace_back(name);
        }
    }
    return s;
}

std::vector<Segment> ChainOf(const sugarloop::SnakeController& head) {
    std::vector<Segment> out;
    for (const auto& seg : head.BodyParts)
        if (seg) out.push_back(Describe(*seg));
    return out;
}

void ChainWatch::Reset(engine::World& w, const sugarloop::SnakeController& head) {
    counts_ = {};
    Remember(w, head);
}

void ChainWatch::Remember(engine::World& w, const sugarloop::SnakeController& head) {
    chain_.clear();
    for (const auto& seg : head.BodyParts)
        if (seg) chain_.push_back({seg, seg->id()});
    coins_.clear();
    for (Node* n : w.FindAllWithTag("Coin")) coins_.insert(n->id());
}

void ChainWatch::Observe(engine::World& w, const sugarloop::SnakeController& head) {
    std::unordered_set<uint64_t> now;
    int reshapedNow = 0;
    for (const auto& seg : head.BodyParts) {
        if (!seg) continue;
        now.insert(seg->id());
        const bool known = std::any_of(chain_.begin(), chain_.end(), [&](const Entry& e) { return e.id == seg->id(); });
        if (known) continue;
        if (coins_.count(seg->id()))
            ++counts_.collected;
        else
            ++reshapedNow;
    }
    counts_.reshaped += reshapedNow;

    int gone = 0;
    for (const Entry& e : chain_) {
        if (now.count(e.id)) continue;
        Node* n = e.ref.get();
        if (!n || n->pendingDestroy()) {
            ++gone;
            continue;
        }
        const bool dropped = std::any_of(head.DroppedParts.begin(), head.DroppedParts.end(),
                                         [&](const engine::NodeRef& d) { return d.get() == n; });
        Node* parent = n->parent();
        auto* body = n->GetComponent<engine::Rigidbody>();
        if (dropped)
            ++counts_.cut;
        else if (parent && parent->tag == "ThiefHand")
            ++counts_.stolen;
        else if (!parent && body && !body->isKinematic)
            ++counts_.sold;
        else
            ++counts_.passed;
    }
    // A shape gate destroys the old segment as it puts the new one in its place.
    counts_.cut += std::max(0, gone - reshapedNow);
    Remember(w, head);
}

}  // namespace sim
