/*
 * Samples the snake's chain and the finish blocks, and turns what changed between samples into
 * snapshots, prices and counts. DescribeInto fills one segment and serves Describe, both ChainOf
 * forms and ChainReader. StepWatch and FinishWatch cover the finish: the money it began with, and
 * which donut each block belongs to. ChainWatch compares the present chain with the one it
 * remembered, so Reset has to come before the first Observe of a run, and Observe has to run after
 * each frame.
 */
#include "watch.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/text.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/snake_body.hpp"

namespace sim {

using engine::Node;

namespace {

// Into a segment kept from an earlier frame: its strings keep their buffers.
void DescribeInto(const Node& donut, const sugarloop::SnakeBody* body, Segment& s) {
    // Every field is set anew, because the segment may still describe another donut. Without a
    // body it ends with price 0, both flags false and no decorations.
    s.name = donut.name;
    s.price = 0;
    s.filled = s.baked = false;
    size_t kept = 0;
    if (body) {
        s.price = body->m_price;
        s.filled = body->is_filled;
        s.baked = body->is_baked;
        // The order of this table is the order of the decorations. With nuts and cherry on, and
        // three strings left from before, slots 0 and 1 are overwritten and the final resize drops
        // the third.
        if (const auto& l = body->donutLayer) {
            const std::pair<bool, const char*> flags[] = {{l->hasBottomJuice, "bottomJuice"},
                                                          {l->hasTopJuice, "topJuice"},
                                                          {l->hasNuts, "nuts"},
                                                          {l->hasStrawberry, "strawberry"},
                                                          {l->hasStrawberryCream, "cream"},
                                                          {l->hasBunties, "bunties"},
                                                          {l->hasSprinkles, "sprinkles"},
                                                          {l->hasCherry, "cherry"},
                                                          {l->hasBanana, "banana"},
                                                          {l->hasPine, "pine"},
                                                          {l->hasPlate, "plate"}};
            for (const auto& [on, name] : flags) {
                if (!on) continue;
                if (kept < s.decorations.size())
                    s.decorations[kept] = name;
                else
                    s.decorations.emplace_back(name);
                ++kept;
            }
        }
    }
    s.decorations.resize(kept);
}

}  // namespace

Segment Describe(const Node& donut) {
    Segment s;
    DescribeInto(donut, donut.GetComponent<sugarloop::SnakeBody>(), s);
    return s;
}

std::vector<Segment> ChainOf(const sugarloop::SnakeController& head) {
    std::vector<Segment> out;
    ChainOf(head, out);
    return out;
}

// Null entries are skipped and the rest packed together, so an index into `out` need not match one
// into BodyParts.
void ChainOf(const sugarloop::SnakeController& head, std::vector<Segment>& out) {
    size_t n = 0;
    for (const auto& seg : head.BodyParts) {
        if (!seg) continue;
        if (n == out.size()) out.emplace_back();
        DescribeInto(*seg, seg->GetComponent<sugarloop::SnakeBody>(), out[n++]);
    }
    out.resize(n);
}

namespace {
// Has to keep up with the table in DescribeInto: with less room, a fully decorated donut would
// make the list reallocate.
constexpr size_t kDecorationKinds = 11;  // the flags DescribeInto reads
constexpr size_t kNameRoom = 48;
Segment PreparedSegment() {
    Segment s;
    s.name.reserve(kNameRoom);
    s.decorations.reserve(kDecorationKinds);
    return s;
}
}  // namespace

ChainReader::ChainReader() {
    sources_.resize(kPrepared);
    segments_.reserve(kPrepared);
    for (size_t i = 0; i < kPrepared; ++i) segments_.push_back(PreparedSegment());
}

void ChainReader::Read(const sugarloop::SnakeController& head) {
    size_t n = 0;
    for (const auto& seg : head.BodyParts) {
        if (!seg) continue;
        // A chain longer than the prepared room still works; it only costs an allocation as the
        // lists grow.
        if (n == segments_.size()) segments_.push_back(PreparedSegment());
        if (n == sources_.size()) sources_.emplace_back();
        Source& src = sources_[n];
        // The component is looked up only when the slot holds another donut or its body handle is
        // empty. When a donut leaves the middle, those behind it move up a slot and are looked up
        // again.
        if (src.id != seg->id() || !src.body) {
            src.id = seg->id();
            src.body = seg->GetComponent<sugarloop::SnakeBody>();
        }
        DescribeInto(*seg, src.body.get(), segments_[n++]);
    }
    // Segments past this count keep data of an earlier, longer chain, so readers must stop here as
    // CopyInto does.
    count_ = n;
}

void ChainReader::CopyInto(std::vector<Segment>& out) const {
    out.assign(segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(count_));
}

// The money is noted one step behind: if 40 was noted and the next step finds the line crossed, 40
// is kept even if m_cash has already moved on. After that nothing changes until Arm.
void StepWatch::FixedUpdate() {
    if (!snake || finishSeen_) return;
    if (snake->finishlineCrossed) {
        finishSeen_ = true;
        moneyAtFinish_ = lastMoney_;
        return;
    }
    lastMoney_ = sugarloop::SnakeController::m_cash;
}

namespace {
// Room to start with, not a limit: the vectors grow past it if they must.
constexpr size_t kWatchRoom = 1024;
}  // namespace

FinishWatch::FinishWatch() {
    order_.reserve(kWatchRoom);
    scored_.reserve(kWatchRoom);
    lastPrice_.reserve(kWatchRoom);
}

// Call once before the first Observe of a finish, as it forgets the earlier scores. It walks
// BodyParts from last to first, so the last donut is paired with the first block.
void FinishWatch::Start(const sugarloop::SnakeController& head) {
    order_.clear();
    scored_.clear();
    // The cake ending stacks only the filled donuts; the face eats them all.
    for (auto it = head.BodyParts.rbegin(); it != head.BodyParts.rend(); ++it) {
        Node* n = it->get();
        if (!n) continue;
        auto* body = n->GetComponent<sugarloop::SnakeBody>();
        if (head.cakeEnding && (!body || !body->is_filled)) continue;
        order_.emplace_back(n);
    }
}

namespace {
// Calls `f` with the label of every block stacked at the finish, in order.
template <class F>
void ForEachBlock(const sugarloop::SnakeController& head, F f) {
    if (!head.blockLayout) return;
    for (Node* block : head.blockLayout->children()) {
        // A block about to be destroyed is still among the children, and counting it would shift
        // the pairing in Observe.
        if (block->pendingDestroy() || block->childCount() == 0) continue;
        if (auto* t = block->GetChild(0)->GetComponent<engine::WorldText>()) f(t->text);
    }
}
}  // namespace

std::vector<std::string> FinishWatch::blocks(const sugarloop::SnakeController& head) const {
    std::vector<std::string> out;
    ForEachBlock(head, [&](const std::string& text) { out.push_back(text); });
    return out;
}

// Every frame of the finish: reads the blocks in place, without copying their labels.
void FinishWatch::Observe(const sugarloop::SnakeController& head) {
    // Position alone tells new blocks from old. With 3 scored and 5 standing, the first three are
    // passed over and the others pair with order_[3] and order_[4]. This needs new blocks to come
    // after the old ones.
    size_t k = 0;
    ForEachBlock(head, [&](const std::string& text) {
        if (k++ < scored_.size()) return;
        // Stays 0 when there are more blocks than donuts, or the donut or its body is gone. The
        // block is recorded all the same, so that later ones keep their places.
        int price = 0;
        const size_t i = scored_.size();
        if (i < order_.size())
            if (Node* n = order_[i].get())
                if (auto* body = n->GetComponent<sugarloop::SnakeBody>()) price = body->m_price;
        // atoi reads the leading whole number of the label and gives 0 when there is none.
        scored_.emplace_back(price, std::atoi(text.c_str()));
    });
}

ChainWatch::ChainWatch() {
    chain_.reserve(kWatchRoom);
    chainIds_.reserve(kWatchRoom);
    coins_.reserve(kWatchRoom);
    nowIds_.reserve(kWatchRoom);
    found_.reserve(kWatchRoom);
}

void ChainWatch::Reset(engine::World& w, const sugarloop::SnakeController& head) {
    counts_ = {};
    // Forces a fresh coin lookup even if shapeVersion still equals the stored one.
    coinsKnown_ = false;
    Remember(w, head);
}

// Keeps the chain twice: chain_ in order, with references to find out what became of a donut that
// left, and chainIds_ sorted for the binary search in Observe.
void ChainWatch::Remember(engine::World& w, const sugarloop::SnakeController& head) {
    chain_.clear();
    chainIds_.clear();
    for (const auto& seg : head.BodyParts)
        if (seg) {
            chain_.push_back({seg, seg->id()});
            chainIds_.push_back(seg->id());
        }
    std::sort(chainIds_.begin(), chainIds_.end());
    RememberCoins(w);
}

void ChainWatch::RememberCoins(engine::World& w) {
    // In creation order, so the ids come sorted; looked up again only when the scene changed shape.
    if (w.shapeVersion() == coinsVersion_ && coinsKnown_) return;
    coinsVersion_ = w.shapeVersion();
    coinsKnown_ = true;
    w.FindAllWithTag("Coin", found_);
    coins_.clear();
    for (Node* n : found_) coins_.push_back(n->id());
}

// Order counts too: a mere reshuffle is a change, though the full comparison then moves no counts.
// The last test catches a chain that lost donuts only at its end.
bool ChainWatch::Unchanged(const sugarloop::SnakeController& head) const {
    size_t i = 0;
    for (const auto& seg : head.BodyParts) {
        if (!seg) continue;
        if (i == chain_.size() || chain_[i].id != seg->id()) return false;
        ++i;
    }
    return i == chain_.size();
}

void ChainWatch::Observe(engine::World& w, const sugarloop::SnakeController& head) {
    // Most frames nothing joins or leaves the chain: no counts move, and only the donuts on the
    // track may need looking up again.
    if (!trace && Unchanged(head)) {
        // The coins must stay current even now: a donut that appeared on the track and joined
        // later would otherwise count as reshaped, not collected.
        RememberCoins(w);
        return;
    }
    auto has = [](const std::vector<uint64_t>& sorted, uint64_t id) {
        return std::binary_search(sorted.begin(), sorted.end(), id);
    };
    std::vector<uint64_t>& now = nowIds_;
    now.clear();
    for (const auto& seg : head.BodyParts)
        if (seg) now.push_back(seg->id());
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    int reshapedNow = 0;
    for (const auto& seg : head.BodyParts) {
        if (!seg) continue;
        // Both lists still describe the previous frame: a newcomer that lay on the track then was
        // collected, and one seen in neither came from a gate.
        if (has(chainIds_, seg->id())) continue;
        if (has(coins_, seg->id()))
            ++counts_.collected;
        else
            ++reshapedNow;
    }
    counts_.reshaped += reshapedNow;

    int gone = 0;
    for (const Entry& e : chain_) {
        if (has(now, e.id)) continue;
        Node* n = e.ref.get();
        // A node waiting to be destroyed can still be reached, but counts as destroyed already.
        if (!n || n->pendingDestroy()) {
            if (trace) std::fprintf(stderr, "  gone: %s\n", n ? n->name.c_str() : "(destroyed)");
            ++gone;
            continue;
        }
        // Tested before the other fates, since a dropped donut with no parent and a non-kinematic
        // body would otherwise count as sold.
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
    const ChainCounts before = counts_;
    // Each reshaped segment accounts for one destroyed one: 3 gone and 1 reshaped make 2 cuts. The
    // max keeps a gate that adds more than it removes from lowering the count.
    counts_.cut += std::max(0, gone - reshapedNow);
    if (trace && (gone || reshapedNow || chain_.size() != now.size() || before.cut != counts_.cut))
        std::fprintf(stderr,
                     "t=%.2f z=%.1f chain %zu -> %zu  cash %d  collected %d reshaped %d cut %d "
                     "sold %d stolen %d passed %d\n",
                     w.time(), head.node().position().z, chain_.size(), now.size(),
                     static_cast<int>(sugarloop::SnakeController::m_cash), counts_.collected,
                     counts_.reshaped, counts_.cut, counts_.sold, counts_.stolen, counts_.passed);
    // Has to come last: everything above compares against the previous frame, which this
    // overwrites.
    Remember(w, head);
}

}  // namespace sim
