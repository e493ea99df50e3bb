/*
 * Measures a level from its plan without playing it. FiguresOf finds the end line, then collects
 * kinds, hazards and gates in one pass. The hazards become rectangles on the floor that show the
 * tightest row, and the gates feed a search that sends a plain donut through ThroughGate and keeps
 * the best price per record. WidestFree serves both halves: free floor between hazards, and room
 * to slip past gates.
 */
#include "app/level_table/level_figures.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace sugarloop::levels {

using content::GateKind;
using content::ItemKind;
using content::LevelItem;
using content::LevelPlan;

namespace {

// Sizes of the template volumes (content/templates.cpp), half widths across and along the track.
constexpr float kDonutHalf = 0.75f;  // a donut's trigger volume
constexpr float kHeadReach = 5.f;    // the head's x is kept within ±5
constexpr float kKnifeHalfX = 0.25f, kKnifeHalfZ = 1.2f;
constexpr float kCubeHalf = 0.8f;
constexpr float kThiefHalf = 0.8f;
constexpr float kShopZoneX = 3.5f, kShopZoneHalf = 1.5f;
constexpr float kShopBodyX = 8.f, kShopBodyHalfX = 1.75f, kShopBodyHalfZ = 2.5f;

struct Extent {
    float minX, maxX, minZ, maxZ;
};

// Appends the floor area a hazard can occupy; a moving knife or cube counts with its whole sweep.
// A knife sweeping from 2 to -2 at z 10 gives x -2.25 to 2.25 and z 8.8 to 11.2, as min and max
// take the ends in either order.
void HazardExtents(const LevelItem& it, std::vector<Extent>& out) {
    auto at = [&](float x0, float x1, float halfX, float halfZ) {
        out.push_back(
            {std::min(x0, x1) - halfX, std::max(x0, x1) + halfX, it.z - halfZ, it.z + halfZ});
    };
    const float from = it.moving ? it.moveFrom : it.x, to = it.moving ? it.moveTo : it.x;
    switch (it.kind) {
        case ItemKind::Knife:
            at(from, to, kKnifeHalfX, kKnifeHalfZ);
            break;
        case ItemKind::Cube:
            at(from, to, kCubeHalf, kCubeHalf);
            break;
        case ItemKind::Thief:
            at(it.x, it.x, kThiefHalf, kThiefHalf);
            break;
        case ItemKind::Drop:
        case ItemKind::Sell:
            at(it.x, it.x, it.width * 0.5f, it.length * 0.5f);
            break;
        case ItemKind::Shop: {
            const float side = static_cast<float>(it.side);
            at(side * kShopZoneX, side * kShopZoneX, kShopZoneHalf, kShopZoneHalf);
            at(side * kShopBodyX, side * kShopBodyX, kShopBodyHalfX, kShopBodyHalfZ);
            break;
        }
        default:
            break;
    }
}

// Has to list the same kinds as HazardExtents: one missing there would be counted as a hazard but
// never narrow a lane.
bool IsHazard(const LevelItem& it) {
    switch (it.kind) {
        case ItemKind::Knife:
        case ItemKind::Cube:
        case ItemKind::Thief:
        case ItemKind::Drop:
        case ItemKind::Sell:
        case ItemKind::Shop:
            return true;
        default:
            return false;
    }
}

// The widest stretch of [lo, hi] that none of the spans covers.
float WidestFree(float lo, float hi, std::vector<std::pair<float, float>> spans) {
    // Sorted by left edge, one sweep is enough, with from as the furthest point covered so far. In
    // -5 to 5 with spans -3 to -1 and 0 to 2 the free stretches are 2, 1 and 3, so the answer is
    // 3.
    std::sort(spans.begin(), spans.end());
    float widest = 0, from = lo;
    for (const auto& [a, b] : spans) {
        if (a > from) widest = std::max(widest, std::min(a, hi) - from);
        from = std::max(from, b);
        if (from >= hi) break;
    }
    if (from < hi) widest = std::max(widest, hi - from);
    return widest;
}

// A donut's record without its price: what decides what later gates add.
auto Key(const DonutState& d) {
    // Every field but the price belongs here: two states that differ in one left out would merge,
    // and the cheaper might have gained more later.
    return std::make_tuple(d.bottomJuice, d.topJuice, d.nuts, d.strawberry, d.cream, d.bunties,
                           d.sprinkles, d.cherry, d.banana, d.pine, d.plate, d.filled, d.baked,
                           d.dough);
}

}  // namespace

// The rules rely on these names too: CheckDesign finds gates by the word "gate" in them, and
// Introduced compares with "donut". An empty name means the item is not counted.
std::string KindOf(const LevelItem& it) {
    switch (it.kind) {
        case ItemKind::Gate:
            switch (it.gate) {
                case GateKind::Juice:
                    return it.childIndex == 5 ? "glaze gate" : "juice gate";
                case GateKind::Cream:
                    return "cream gate";
                case GateKind::Fry:
                    return "fry gate";
                case GateKind::Plate:
                    return "plate gate";
                case GateKind::Shape:
                    return "shape gate";
                case GateKind::Topping:
                    return "topping gate";
            }
            return "gate";
        case ItemKind::Knife:
            return it.moving ? "sweeping knife" : "knife";
        case ItemKind::Cube:
            return it.moving ? "sweeping cube" : "cube";
        case ItemKind::Sell:
            return "sell zone";
        case ItemKind::EndLine:
        case ItemKind::Face:
        case ItemKind::Cake:
            return "";
        default:
            return content::KindName(it.kind);
    }
}

// Works on a copy and returns it, unchanged where the gate has no effect. A plain donut at 5 goes
// to 6 through the juice gate with child 3, to 7 through the fryer and to 9 through the juice gate
// with child 5; that last one adds nothing before the fryer.
DonutState ThroughGate(DonutState d, const LevelItem& g) {
    if (g.kind != ItemKind::Gate) return d;
    // A topping that needs a filled donut and is added once.
    auto topping = [&](bool& flag, int step) {
        if (flag || !d.filled) return;
        flag = true;
        d.price += step;
    };
    switch (g.gate) {
        case GateKind::Juice:
            if (g.childIndex == 3 && !d.bottomJuice && !d.filled) {
                d.bottomJuice = d.filled = true;
                d.price += 1;
            } else if (g.childIndex == 5 && !d.topJuice && d.baked) {
                d.topJuice = true;
                d.price += 2;
            }
            break;
        case GateKind::Cream:
            if (d.filled) {
                d.cream = true;
                d.price += 2;
            }
            break;
        case GateKind::Fry:
            if (d.bottomJuice && d.filled && !d.baked) {
                d.baked = true;
                d.price += 1;
            }
            break;
        case GateKind::Plate:
            d.plate = true;
            d.price += 1;
            break;
        case GateKind::Topping:
            switch (g.childIndex) {
                case 1:
                    topping(d.bunties, 1);
                    break;
                case 2:
                    topping(d.nuts, 2);
                    break;
                case 3:
                    topping(d.strawberry, 2);
                    break;
                case 4:
                    // Needs no filling. Dough takes sprinkles once, while any other donut gains 1
                    // at each such gate.
                    if (!(d.sprinkles && d.dough)) {
                        d.sprinkles = true;
                        d.price += 1;
                    }
                    break;
                case 5:
                    topping(d.cherry, 2);
                    break;
                case 6:
                    topping(d.banana, 2);
                    break;
                case 7:
                    topping(d.pine, 2);
                    break;
                default:
                    break;
            }
            break;
        case GateKind::Shape: {
            // The old donut gains a step and is replaced by a fresh one that keeps its record and
            // its frying: a decorated donut counts 1 + its 2 plain children when made, then its
            // visible children again (frame, juice holder and every shown decoration); dough is
            // never counted.
            d.price += 1;
            if (g.shapeIndex == 6 && !d.dough) break;  // bakes dough only
            // bottomJuice stays set, so a donut filled before cannot be filled again, and later
            // cream and filled-only toppings add nothing to it.
            d.filled = false;
            d.dough = g.shapeIndex == 7;
            if (d.dough) {
                d.price = 1;
                break;
            }
            // The flags add up as 0 or 1: a plate and nuts give 3 + 2 + 2 = 7, and none gives the
            // plain donut's 5. The result can be less than the old price.
            const int shown = d.plate + d.cream + d.bunties + d.nuts + d.strawberry + d.sprinkles +
                              d.cherry + d.banana + d.pine;
            d.price = 3 + 2 + shown;
            break;
        }
    }
    return d;
}

LevelFigures FiguresOf(const LevelPlan& level) {
    LevelFigures f;
    // Without an end line the whole length counts as the run; with several, the last in the list
    // wins.
    float end = level.length;
    for (const LevelItem& it : level.items)
        if (it.kind == ItemKind::EndLine) end = it.z;
    f.runLength = end;

    std::vector<Extent> hazards;
    std::vector<const LevelItem*> gates;
    for (const LevelItem& it : level.items) {
        if (it.z > end) continue;
        if (std::string k = KindOf(it); !k.empty()) f.kinds.insert(k);
        if (IsHazard(it)) {
            ++f.hazards;
            HazardExtents(it, hazards);
        }
        if (it.kind == ItemKind::Gate) gates.push_back(&it);
    }
    // Six hazards on 300 units give 2; a run of no length gives 0 instead of a division by zero.
    f.hazardsPer100 = end > 0 ? 100.f * static_cast<float>(f.hazards) / end : 0;

    const float half = level.width * 0.5f;
    f.narrowestGap = level.width;
    // Each hazard in turn anchors a row of those within kRowWindow before or behind it, itself
    // included. On a floor 10 wide a lone cube at x -2 covers -2.8 to -1.2 and leaves a lane of
    // 6.2. Without hazards the gap stays the full width.
    for (const Extent& h : hazards) {
        std::vector<std::pair<float, float>> row;
        for (const Extent& o : hazards)
            if (o.minZ - h.maxZ <= kRowWindow && h.minZ - o.maxZ <= kRowWindow)
                row.emplace_back(o.minX, o.maxX);
        f.narrowestGap = std::min(f.narrowestGap, WidestFree(-half, half, row));
    }

    // Gates side by side are alternatives: a donut takes one of them, or none when they leave
    // room to pass. Only the record decides what later gates add, so the best price per record
    // is all there is to keep.
    std::stable_sort(gates.begin(), gates.end(),
                     [](const LevelItem* a, const LevelItem* b) { return a->z < b->z; });
    std::map<decltype(Key(DonutState{})), DonutState> states;
    states[Key(DonutState{})] = DonutState{};
    for (size_t i = 0; i < gates.size();) {
        size_t j = i;
        std::vector<std::pair<float, float>> reach;
        // The distance is measured from the group's first gate, which itself passes the test, so j
        // ends beyond i and the outer loop advances.
        while (j < gates.size() && gates[j]->z - gates[i]->z <= 1.f) {
            const float r = gates[j]->width * 0.5f + kDonutHalf;
            reach.emplace_back(gates[j]->x - r, gates[j]->x + r);
            ++j;
        }
        // Two gates 4 wide at x -2.5 and 2.5 reach 2.75 to each side, cover -5 to 5 and force a
        // choice; at 3 wide a strip remains in the middle and skipping both is possible too.
        const bool avoidable = WidestFree(-kHeadReach, kHeadReach, reach) > 0;
        std::map<decltype(Key(DonutState{})), DonutState> next;
        auto keep = [&](const DonutState& d) {
            auto [it, fresh] = next.try_emplace(Key(d), d);
            if (!fresh && d.price > it->second.price) it->second = d;
        };
        for (const auto& [key, d] : states) {
            if (avoidable) keep(d);
            for (size_t k = i; k < j; ++k) keep(ThroughGate(d, *gates[k]));
        }
        states = std::move(next);
        i = j;
    }
    const bool cake = level.cakeEnding();
    // With a cake ending and no filled donut reachable, topPrice stays 0.
    for (const auto& [key, d] : states)
        if (!cake || d.filled) f.topPrice = std::max(f.topPrice, d.price);

    f.difficulty = f.hazardsPer100 + (level.width - f.narrowestGap) * 0.5f;
    return f;
}

}  // namespace sugarloop::levels
