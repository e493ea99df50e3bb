#pragma once
// How the simulated player steers during a run: the bot (heads for donuts, good gates and cash,
// keeps the whole chain clear of knives, cubes, drops, thieves and shops), straight ahead, or a
// file of timed x targets.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/autoplay/finger.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class Animator;
struct AnimatorController;
class BoxVolume;
}  // namespace engine
namespace sugarloop {
class TriggerJuice;
}

namespace engine {
class World;
class Node;
}  // namespace engine

namespace sugarloop {
class SnakeController;
}

namespace sim {

class Steering {
  public:
    virtual ~Steering() = default;
    // The start press on the start panel; the finger stays down for steerings that drag.
    virtual void StartRun(engine::World& w);
    // Before each frame of a run; `seconds` since the start press.
    virtual void Steer(engine::World& w, sugarloop::SnakeController& head, double seconds) = 0;
    virtual void EndRun(engine::World& w) { finger_.Lift(w); }

  protected:
    // Moves the head towards x at a finger's pace; x is kept on the track unless told not to
    // (a script's target: the game does the clamping).
    void SteerTowards(engine::World& w, sugarloop::SnakeController& head, float x,
                      bool keepOnTrack = true);
    Finger finger_;
};

class StraightSteering : public Steering {
  public:
    void StartRun(engine::World& w) override;
    void Steer(engine::World&, sugarloop::SnakeController&, double) override;
};

// Lines "seconds x" (seconds since the start press, x the target); '#' starts a comment.
class ScriptSteering : public Steering {
  public:
    explicit ScriptSteering(std::vector<std::pair<double, float>> targets)
        : targets_(std::move(targets)) {}
    static std::unique_ptr<ScriptSteering> FromFile(
        const std::string& path);  // throws on a bad file
    void Steer(engine::World& w, sugarloop::SnakeController& head, double seconds) override;

  private:
    std::vector<std::pair<double, float>> targets_;
};

class BotSteering : public Steering {
  public:
    // Its lists start with room for a long level, so that steering allocates nothing.
    BotSteering();
    void StartRun(engine::World& w) override;
    void Steer(engine::World& w, sugarloop::SnakeController& head, double seconds) override;
    // The lane the bot chose on the last frame.
    float target() const { return target_; }

  private:
    struct Seg {
        float x, z;
    };
    struct Thing {
        float minX, maxX, minZ, maxZ;
        float value;  // > 0 wanted, < 0 a hazard's cost
        bool headOnly;
    };
    // A thing that counts this frame, with what does not depend on the lane.
    struct Near {
        const Thing* thing;
        float lo, hi;    // a hazard: the x range the chain sweeps past it, besides the lane
        float nearness;  // a wanted thing: how much its distance ahead leaves of its value
        bool hazard;
    };
    // What SweepRange keeps for one obstacle: its parent's animator, the x range of the keys of
    // that animator's controller, and its entry in seen_.
    struct Sweep {
        engine::Handle<engine::Animator> animator;
        std::shared_ptr<const engine::AnimatorController> controller;
        float lo = 0, hi = 0;
        std::pair<float, float>* seen = nullptr;
        uint64_t seenRound = 0;  // seenRound_ when `seen` was found
    };
    void Gather(engine::World& w, sugarloop::SnakeController& head, std::vector<Thing>& out);
    void ListLevel(engine::Node* level);
    std::pair<float, float> SweepRange(engine::Node& obstacle, float minX, float maxX,
                                       Sweep& sweep);

    float target_ = 0;
    std::unordered_map<uint64_t, std::pair<float, float>> seen_;  // observed x range of hazards
    uint64_t seenRound_ = 1;                                      // moves whenever seen_ is cleared
    // The head the ranges were seen with: a new head is a new scene, whose hazards are new nodes
    // (node ids are never reused), so the old ranges are let go.
    uint64_t head_ = 0;
    std::vector<Thing> things_;
    // Reused from frame to frame.
    std::vector<Seg> segs_;
    std::vector<Near> near_;
    struct Known {
        uint64_t id = 0;
        std::string tag;  // the tag `kind` was found for
        int kind = -1;    // in Gather's table, or none
        engine::Handle<engine::BoxVolume> box;
        engine::Handle<sugarloop::TriggerJuice> juice;
        Sweep sweep;
    };
    std::unordered_map<const engine::Node*, Known> known_;  // donuts lying loose
    std::vector<engine::Node*> stack_;
    std::vector<engine::Node*> loose_;  // parentless "Coin" nodes, taken at looseVersion_
    uint64_t looseVersion_ = 0;         // World::shapeVersion
    bool looseKnown_ = false;
    // The nodes of the level being played that are of a kind the bot weighs, in the order of its
    // walk; walked again when the level's subtree changes shape (Node::subtreeVersion).
    struct Listed {
        engine::Node* node;
        int kind;
        engine::Handle<engine::BoxVolume> box;
        engine::Handle<sugarloop::TriggerJuice> juice;
        Sweep sweep;
    };
    std::vector<Listed> listed_;
    uint64_t listedLevel_ = 0, listedVersion_ = 0;  // the level's id and subtree version
};

// "bot", "straight" or the path of a steering file.
std::unique_ptr<Steering> MakeSteering(const std::string& plan);

}  // namespace sim
