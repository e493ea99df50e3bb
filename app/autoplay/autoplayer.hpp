#pragma once
// A player for the game in the window: the simulator's bot steers the runs and its screen
// player answers the start screen, the screens after a win and the fail panel. Call it before
// every frame.
#include <cstdint>
#include <memory>

#include "app/autoplay/bot.hpp"
#include "app/autoplay/screen_player.hpp"

namespace sim {

class Autoplayer {
  public:
    explicit Autoplayer(ScreenPolicy policy = ScreenPolicy::Plain, uint64_t seed = 1);
    void BeforeFrame(engine::World& w);

  private:
    std::unique_ptr<Steering> steering_;
    ScreenPlayer screens_;
    bool running_ = false;
    bool reviving_ = false;
    double runStart_ = 0;
};

}  // namespace sim
