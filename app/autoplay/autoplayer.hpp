#pragma once
// A player for the game in the window: the simulator's bot steers the runs, and the player taps
// the start panel and Retry on the fail panel. Call it before every frame.
#include <memory>

#include "app/autoplay/bot.hpp"

namespace sim {

class Autoplayer {
  public:
    Autoplayer();
    void BeforeFrame(engine::World& w);

  private:
    std::unique_ptr<Steering> steering_;
    bool running_ = false;
    double runStart_ = 0;
    double failSeen_ = -1;
};

}  // namespace sim
