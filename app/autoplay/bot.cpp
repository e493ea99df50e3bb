#include "app/autoplay/bot.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "engine/anim/animator.hpp"
#include "engine/core/number_chars.hpp"
#include "engine/core/world.hpp"
#include "engine/input/drag_translator.hpp"
#include "engine/physics/box_volume.hpp"
#include "game/chain/snake_controller.hpp"
#include "game/donut/trigger_juice.hpp"
#include "game/flow/game_manager.hpp"

namespace sim {

using engine::Node;
using sugarloop::SnakeController;

namespace {

// Steps use this length whatever the real frame takes: 24 units a second over 60 frames gives at
// most 0.4 units per call.
constexpr float kFrame = 1.f / 60.f;
constexpr float kLateralSpeed = 24.f;  // world units per second a finger moves the head
constexpr float kHalfTrack = 5.f;

// A head without a translator gets 10, because DragX divides by this value and moves nothing when
// it is zero or less.
float Sensitivity(const Node& head) {
    auto* drag = head.GetComponent<engine::DragTranslator>();
    return drag ? drag->sensitivity : 10.f;
}

}  // namespace

void Steering::StartRun(engine::World& w) {
    finger_.Press(w, {0.5f, 0.4f});
}

void Steering::SteerTowards(engine::World& w, SnakeController& head, float x, bool keepOnTrack) {
    if (keepOnTrack) x = std::clamp(x, -kHalfTrack, kHalfTrack);
    // The position is read back on each call, so a step that fell short, for example while the
    // finger regripped, is made up on later frames.
    const float at = head.node().position().x;
    const float step = std::clamp(x - at, -kLateralSpeed * kFrame, kLateralSpeed * kFrame);
    if (std::fabs(step) < 1e-4f) return;
    finger_.DragX(w, step, Sensitivity(head.node()));
}

// Press and lift happen in one call and Steer never presses again, so the chain gets no drag and
// EndRun finds nothing to lift.
void StraightSteering::StartRun(engine::World& w) {
    finger_.Press(w, {0.5f, 0.4f});
    finger_.Lift(w);
}

void StraightSteering::Steer(engine::World&, SnakeController&, double) {}

std::unique_ptr<ScriptSteering> ScriptSteering::FromFile(const std::string& path) {
    // A steering file is a few hundred short lines; anything far larger is not one (/dev/zero).
    constexpr size_t kMaxBytes = 1 << 20;
    constexpr size_t kMaxLine = 200;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::string text;
    char buf[4096];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxBytes)
            throw std::runtime_error(path + ": larger than " + std::to_string(kMaxBytes) +
                                     " bytes; not a steering file");
    }
    if (in.bad()) throw std::runtime_error(path + ": cannot be read");

    std::vector<std::pair<double, float>> targets;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++number;
        auto fail = [&](const std::string& what) {
            return std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
        };
        if (line.size() > kMaxLine)
            throw fail("line longer than " + std::to_string(kMaxLine) + " characters");
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Two numbers separated by blanks, nothing else.
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        auto skipBlanks = [&](size_t i) {
            while (i < line.size() && blank(line[i])) ++i;
            return i;
        };
        size_t i = skipBlanks(0);
        if (i == line.size()) continue;
        const char* last = line.data() + line.size();
        // Reads a number at `from` (a leading '+' allowed) and says where it ended.
        auto number_at = [&](size_t from, auto& value) -> const char* {
            const char* p = line.data() + from;
            if (p != last && *p == '+' && p + 1 != last && p[1] != '-') ++p;
            auto [after, err] = engine::ParseChars(p, last, value);
            return err == std::errc() ? after : nullptr;
        };
        double t = 0;
        float x = 0;
        const char* afterT = number_at(i, t);
        bool ok = afterT && afterT != last && blank(*afterT);
        if (ok) {
            const char* afterX =
                number_at(skipBlanks(static_cast<size_t>(afterT - line.data())), x);
            ok = afterX && skipBlanks(static_cast<size_t>(afterX - line.data())) == line.size();
        }
        if (!ok) throw fail("expected \"seconds x\"");
        if (!std::isfinite(t) || !std::isfinite(x)) throw fail("seconds and x must be finite");
        if (!targets.empty() && t < targets.back().first) throw fail("times must not go back");
        targets.emplace_back(t, x);
    }
    return std::make_unique<ScriptSteering>(std::move(targets));
}

// Holds the last target whose time has come. With (1, 2) and (3, -4) nothing is steered before
// second 1, x is 2 until second 3 and -4 from then on. The scan relies on the times not going
// back.
void ScriptSteering::Steer(engine::World& w, SnakeController& head, double seconds) {
    const std::pair<double, float>* now = nullptr;
    for (const auto& t : targets_)
        if (t.first <= seconds) now = &t;
    if (now) SteerTowards(w, head, now->second);
}

// ---------------------------------------------------------------- the bot

void BotSteering::StartRun(engine::World& w) {
    Steering::StartRun(w);
    target_ = 0;
    known_.clear();
    looseKnown_ = false;
}

std::pair<float, float> BotSteering::SweepRange(Node& obstacle, float minX, float maxX,
                                                Sweep& sweep) {
    // A moving obstacle's parent sweeps its x along its animation: take the whole sweep.
    if (Node* mover = obstacle.parent()) {
        auto* anim = sweep.animator.get();
        if (!anim || &anim->node() != mover)
            sweep.animator = anim = mover->GetComponent<engine::Animator>();
        if (anim && anim->controller()) {
            if (sweep.controller != anim->controller()) {
                // The x range of its keys, kept with the controller it was read from.
                sweep.controller = anim->controller();
                sweep.lo = std::numeric_limits<float>::max();
                sweep.hi = std::numeric_limits<float>::lowest();
                for (const auto& state : sweep.controller->states)
                    if (state.clip)
                        for (const auto& track : state.clip->tracks)
                            if (track.path.empty() &&
                                track.property == engine::AnimatedProperties::LocalPosition &&
                                (track.axes & engine::AxisX))
                                for (const auto& key : track.keys) {
                                    sweep.lo = std::min(sweep.lo, key.value.x);
                                    sweep.hi = std::max(sweep.hi, key.value.x);
                                }
            }
            if (sweep.lo <= sweep.hi) {
                const float now = mover->localPosition().x;
                minX += sweep.lo - now;
                maxX += sweep.hi - now;
            }
        }
    }
    if (!sweep.seen || sweep.seenRound != seenRound_) {
        auto [it, fresh] = seen_.try_emplace(obstacle.id(), minX, maxX);
        sweep.seen = &it->second;
        sweep.seenRound = seenRound_;
        if (fresh) return it->second;
    }
    sweep.seen->first = std::min(sweep.seen->first, minX);
    sweep.seen->second = std::max(sweep.seen->second, maxX);
    return *sweep.seen;
}

namespace {

struct Kind {
    std::string_view tag;
    float value;
    bool headOnly, sweep;
};
constexpr Kind kKinds[] = {
    {"Obstacle", -1000.f, false, true},    {"Drop", -1000.f, false, false},
    {"Shop", -800.f, false, false},        {"Sell", -250.f, false, false},
    {"Thief", -150.f, false, false},       {"Coin", 10.f, false, false},
    {"Cash", 3.f, false, false},           {"Magnet", 5.f, false, false},
    {"Unicorn_Button", 12.f, true, false}, {"Gate_Fry", 4.f, false, false},
    {"Gate_Cream", 4.f, false, false},     {"Gate_Topping", 4.f, false, false},
    {"Gate_Plate", 3.f, false, false},     {"Gate_Shape", 1.f, false, false},
    {"Gate_Heart", 1.f, false, false},     {"Gate_Star", 1.f, false, false},
    {"Gate_Starry", 1.f, false, false},    {"Gate_Juice", 0.f, false, false},
};

constexpr int kJuiceGate = static_cast<int>(std::size(kKinds)) - 1;
static_assert(kKinds[kJuiceGate].tag == "Gate_Juice");

// The kind a tag names in kKinds, or -1.
int KindOf(std::string_view tag) {
    if (tag == "Untagged") return -1;
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (tag == kKinds[i].tag) return static_cast<int>(i);
    return -1;
}

}  // namespace

void BotSteering::ListLevel(Node* level) {
    listed_.clear();
    listedLevel_ = level ? level->id() : 0;
    listedVersion_ = level ? level->subtreeVersion() : 0;
    std::vector<Node*>& stack = stack_;
    stack.clear();
    if (level) stack.push_back(level);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->activeSelf()) continue;
        if (const int kind = KindOf(n->tag); kind >= 0)
            listed_.push_back({n, kind, n->GetComponent<engine::BoxVolume>(), nullptr, {}});
        for (Node* c : n->children()) stack.push_back(c);
    }
}

BotSteering::BotSteering() {
    constexpr size_t kRoom = 1024;
    things_.reserve(kRoom);
    segs_.reserve(kRoom);
    near_.reserve(kRoom);
    stack_.reserve(kRoom);
    loose_.reserve(kRoom);
    listed_.reserve(kRoom);
    seen_.reserve(kRoom);
    known_.reserve(kRoom);
}

void BotSteering::Gather(engine::World& w, SnakeController& head, std::vector<Thing>& out) {
    out.clear();
    const bool cake = head.cakeEnding;
    auto add = [&](Node* n, int kind, engine::Handle<engine::BoxVolume>& boxRef,
                   engine::Handle<sugarloop::TriggerJuice>& juiceRef, Sweep& sweep) {
        const Kind& k = kKinds[kind];
        auto* box = boxRef.get();
        if (!box) boxRef = box = n->GetComponent<engine::BoxVolume>();
        if (!box || !box->isActiveAndEnabled()) return;
        const engine::BoxVolume::Corners b = box->corners();
        float minX = b.min.x, maxX = b.max.x, value = k.value;
        if (k.sweep) std::tie(minX, maxX) = SweepRange(*n, minX, maxX, sweep);
        if (kind == kJuiceGate) {
            // Filling is what the cake ending pays for.
            auto* juice = juiceRef.get();
            if (!juice) juiceRef = juice = n->GetComponent<sugarloop::TriggerJuice>();
            value = juice && juice->childIndex == 3 ? (cake ? 25.f : 8.f) : 4.f;
        }
        out.push_back({minX, maxX, b.min.z, b.max.z, value, k.headOnly});
    };
    // Donuts lying loose on the track (cut off, or from the unicorn): what a node's tag and
    // components say is kept from frame to frame; a retag, a new node in the same place or a
    // destroyed component is noticed.
    if (!looseKnown_ || w.shapeVersion() != looseVersion_) {
        w.FindAllWithTag("Coin", loose_);
        std::erase_if(loose_, [](const Node* n) { return n->parent() != nullptr; });
        looseVersion_ = w.shapeVersion();
        looseKnown_ = true;
    }
    for (Node* n : loose_) {
        if (n->tag == "Untagged") continue;
        Known& known = known_[n];
        if (known.id != n->id()) {
            known = Known{};
            known.id = n->id();
        }
        if (known.tag != n->tag) {
            known.tag = n->tag;
            known.kind = KindOf(n->tag);
        }
        if (known.kind >= 0) add(n, known.kind, known.box, known.juice, known.sweep);
    }
    // Then the level being played, in the order of its walk.
    Node* level = nullptr;
    if (auto* gm = sugarloop::GameManager::inst.get(); gm && gm->activeLevel)
        level = gm->activeLevel.get();
    if ((level ? level->id() : 0) != listedLevel_ ||
        (level && level->subtreeVersion() != listedVersion_))
        ListLevel(level);
    for (Listed& l : listed_) add(l.node, l.kind, l.box, l.juice, l.sweep);
}

void BotSteering::Steer(engine::World& w, SnakeController& head, double) {
    if (head.node().id() != head_) {
        head_ = head.node().id();
        seen_.clear();
        ++seenRound_;
    }
    const engine::Vector3 hp = head.node().position();
    float frontZ = hp.z;
    int length = 0;
    std::vector<Seg>& segs = segs_;
    segs.clear();
    for (const auto& s : head.BodyParts)
        if (s) {
            engine::Vector3 p = s->position();
            frontZ = std::max(frontZ, p.z);
            segs.push_back({p.x, p.z});
            ++length;
        }
    segs.push_back({hp.x, hp.z});

    Gather(w, head, things_);

    const float cur = hp.x;
    // How far ahead of the chain's front a hazard already decides the lane: the finger needs time
    // and every link passes the move on a little later.
    const float commit = 14.f + 1.1f * static_cast<float>(length);
    const float tailZ = hp.z - 1.5f;
    const float reach = 1.4f;  // half a donut swollen by a scale punch, plus a little room

    // What does not depend on the lane is worked out once, in the order of things_ (the costs
    // add up in that order): whether a thing counts at all, the x range the chain sweeps past a
    // hazard, and how near a wanted thing is.
    std::vector<Near>& near = near_;
    near.clear();
    for (const Thing& t : things_) {
        if (t.maxZ < tailZ) continue;
        if (t.value < 0) {
            if (t.minZ > frontZ + commit) continue;
            Near n{&t, std::numeric_limits<float>::infinity(),
                   -std::numeric_limits<float>::infinity(), 0.f, true};
            // Near the chain every segment passing the hazard must clear it, including the ones
            // still swinging over from where the chain is now.
            if (t.minZ <= frontZ + 10.f) {
                n.lo = cur;
                n.hi = cur;
                for (const Seg& sg : segs)
                    if (sg.z >= t.minZ - 8.f && sg.z <= t.maxZ + 1.f) {
                        n.lo = std::min(n.lo, sg.x);
                        n.hi = std::max(n.hi, sg.x);
                    }
            }
            near.push_back(n);
        } else {
            const float ahead = t.minZ - (t.headOnly ? hp.z : frontZ);
            if (t.minZ > frontZ + 35.f || (t.headOnly && t.maxZ < hp.z)) continue;
            near.push_back({&t, 0.f, 0.f, 1.f / (1.f + std::max(0.f, ahead) / 12.f), false});
        }
    }

    // Every lane's cost adds up over near in the same order; the lanes go side by side, thing by
    // thing, so that the compiler can take several lanes at once.
    constexpr int kLanes = 41;
    float lanes[kLanes], costs[kLanes];
    for (int i = 0; i < kLanes; ++i) {
        const float lane = -kHalfTrack + 0.25f * static_cast<float>(i);
        lanes[i] = lane;
        costs[i] = 0.3f * std::fabs(lane - target_) + 0.2f * std::fabs(lane - cur) +
                   0.02f * std::fabs(lane);
    }
    for (const Near& n : near) {
        const float minX = n.thing->minX, maxX = n.thing->maxX, value = n.thing->value;
        if (n.hazard) {
            const float nlo = n.lo, nhi = n.hi;
            for (int i = 0; i < kLanes; ++i) {
                const float lo = std::min(lanes[i], nlo), hi = std::max(lanes[i], nhi);
                // Taking away nothing leaves a cost as it was, to the bit.
                const bool hit = (hi + reach > minX) & (lo - reach < maxX);
                costs[i] -= hit ? value : 0.f;
            }
        } else {
            const float nearness = n.nearness;
            for (int i = 0; i < kLanes; ++i) {
                const float d = std::max(std::max(0.f, minX - lanes[i]), lanes[i] - maxX);
                const float grazed = std::max(0.f, 1.f - (d - 0.6f) / 2.5f) * 0.3f;
                const float hit = d < 0.6f ? 1.f : grazed;
                costs[i] -= value * hit * nearness;
            }
        }
    }
    float best = cur, bestCost = std::numeric_limits<float>::max();
    for (int i = 0; i < kLanes; ++i) {
        if (costs[i] < bestCost) {
            bestCost = costs[i];
            best = lanes[i];
        }
    }
    target_ = best;
    SteerTowards(w, head, best);
}

std::unique_ptr<Steering> MakeSteering(const std::string& plan) {
    if (plan == "bot") return std::make_unique<BotSteering>();
    if (plan == "straight") return std::make_unique<StraightSteering>();
    return ScriptSteering::FromFile(plan);
}

}  // namespace sim
