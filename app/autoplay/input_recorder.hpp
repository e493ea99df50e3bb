#pragma once
// Saves what a player does in the window as a script the simulator replays frame for frame: the
// seed, the duration of every frame (written when it changes), the screen size, pointer and key
// events, button presses and pauses, each at the simulated time before the frame it went into.
// Only what arrives between frames is the player's; what the game does inside a frame is not.
#include <cstdio>
#include <string>

#include "engine/core/observer.hpp"

namespace sim {

class InputRecorder : public engine::Observer {
  public:
    // Throws when the file cannot be written.
    InputRecorder(const std::string& path, uint64_t seed, const engine::World& world);
    ~InputRecorder() override;
    void Report(std::string_view kind, const engine::Node* node,
                std::initializer_list<engine::ObservedField> fields) override;
    void EndOfFrame(const engine::World& world) override;
    // Ends the script with a quit at the present time and the result the replay must reach.
    void Finish(engine::World& world);

  private:
    void Line(const std::string& text);
    const engine::World& world_;
    std::FILE* file_ = nullptr;
    double frameSeconds_ = -1, frameStart_ = 0;
    bool finished_ = false;
};

}  // namespace sim
