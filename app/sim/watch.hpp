#pragma once
// Watches the chain frame by frame during a run: which donuts joined it (collected from the
// track, or made by a shape gate) and how each one left it (cut, sold, stolen, handed to a
// customer), and a snapshot of the chain with prices and decorations.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"

namespace engine {
class World;
}
namespace sugarloop {
class SnakeController;
class SnakeBody;
}  // namespace sugarloop

namespace sim {

// Sits in the gameplay scene and notes the run money at the start of every physics step until
// the finish begins, so the money the finish started from is known exactly.
class StepWatch : public engine::Behaviour<StepWatch> {
  public:
    engine::Handle<sugarloop::SnakeController> snake;
    void Arm() {
        finishSeen_ = false;
        moneyAtFinish_.reset();
    }
    std::optional<int> moneyAtFinish() const { return moneyAtFinish_; }
    void FixedUpdate() override;

  private:
    int lastMoney_ = 0;
    bool finishSeen_ = false;
    std::optional<int> moneyAtFinish_;
};

// Follows the finish sequence: each new multiplier block belongs to the next donut it cashes
// in, front first; the donut's price is read in the frame the block appears.
class FinishWatch {
  public:
    FinishWatch();
    void Start(const sugarloop::SnakeController& head);
    void Observe(const sugarloop::SnakeController& head);
    const std::vector<std::pair<int, int>>& scored() const { return scored_; }
    std::vector<std::string> blocks(const sugarloop::SnakeController& head) const;

  private:
    std::vector<engine::NodeRef> order_;
    std::vector<std::pair<int, int>> scored_;
    std::vector<int> lastPrice_;
};

struct Segment {
    std::string name;
    int price = 0;
    bool filled = false, baked = false;
    std::vector<std::string> decorations;
};

struct ChainCounts {
    int collected = 0;  // donuts taken from the track (again, after a cut)
    int reshaped = 0;   // segments replaced by a shape gate
    int cut = 0;        // destroyed by a knife, cube, drop or shop, or knocked off ahead by a cut
    int sold = 0;
    int stolen = 0;
    int passed = 0;  // handed to a finish customer
};

Segment Describe(const engine::Node& donut);
std::vector<Segment> ChainOf(const sugarloop::SnakeController& head);
// The same into a list kept from frame to frame, reusing its segments.
void ChainOf(const sugarloop::SnakeController& head, std::vector<Segment>& out);
// ChainOf every frame: remembers the body of each segment's donut as well.
// Reads the chain every frame of a run into segments it keeps: built once, with room for their
// names and every decoration, so that reading a chain of up to kPrepared donuts allocates nothing.
class ChainReader {
  public:
    static constexpr size_t kPrepared = 256;
    ChainReader();
    // A new run: no chain read yet.
    void Clear() { count_ = 0; }
    void Read(const sugarloop::SnakeController& head);
    // The chain last read.
    void CopyInto(std::vector<Segment>& out) const;

  private:
    struct Source {
        uint64_t id = 0;  // the donut's node
        engine::Handle<sugarloop::SnakeBody> body;
    };
    std::vector<Source> sources_;
    std::vector<Segment> segments_;  // never shrinks; the first count_ are the chain
    size_t count_ = 0;
};

// Its lists start with room for a long chain and a long track, so that watching a frame
// allocates nothing.
class ChainWatch {
  public:
    ChainWatch();
    void Reset(engine::World& w, const sugarloop::SnakeController& head);
    // After each frame of a run.
    void Observe(engine::World& w, const sugarloop::SnakeController& head);

    const ChainCounts& counts() const { return counts_; }
    // Prints each change of the chain to stderr.
    bool trace = false;

  private:
    struct Entry {
        engine::NodeRef ref;
        uint64_t id;
    };
    void Remember(engine::World& w, const sugarloop::SnakeController& head);
    void RememberCoins(engine::World& w);
    // The chain holds the donuts of the last frame, in their order.
    bool Unchanged(const sugarloop::SnakeController& head) const;

    ChainCounts counts_;
    std::vector<Entry> chain_;
    std::vector<uint64_t> chainIds_;  // of chain_, sorted
    std::vector<uint64_t> coins_;     // donuts lying on the track at the last frame, sorted
    // Reused from frame to frame.
    std::vector<uint64_t> nowIds_;
    std::vector<engine::Node*> found_;
    uint64_t coinsVersion_ = 0;  // World::shapeVersion when coins_ was taken
    bool coinsKnown_ = false;
};

}  // namespace sim
