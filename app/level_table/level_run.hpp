#pragma once
// Plays one level headless, the way sugarloop-sim plays a level file: the game boots, the level
// is set up on its own in the gameplay scene, the simulator's steering ("bot", "straight" or a
// steering file) starts and steers the run, and the finish is followed until the win screen
// shows the money.
#include <cstdint>
#include <string>

#include "content/level_plan.hpp"

namespace sugarloop::levels {

struct LevelRun {
    std::string outcome;    // "finish", "obstacle" (the fail panel) or "timeout"
    double runSeconds = 0;  // from the start press to the last frame the head was moving
    int collected = 0, cut = 0, stolen = 0, sold = 0, passed = 0;
    int bestPrice = 0;      // the dearest donut of the chain when the finish starts
    int moneyAtFinish = 0;  // run money on the win screen (0 without a finish)
    bool finished() const { return outcome == "finish"; }
};

LevelRun PlayLevel(const content::LevelPlan& level, std::uint64_t seed,
                   const std::string& steering = "bot", double maxSeconds = 120);

}  // namespace sugarloop::levels
