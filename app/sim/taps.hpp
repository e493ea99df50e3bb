#pragma once
// The player's presses that a command line asks for: "--tap NAME[@SECONDS]" presses the button
// on the node named NAME once, on the first frame at or after SECONDS at which it is shown and
// can be pressed (an advert offer only while its advert is ready). The press lands on the
// button's centre, so a panel over it would take it, as it would a player's finger.
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
class Node;
}  // namespace engine

namespace sim {

struct TapRequest {
    std::string name;
    double at = 0;
    bool done = false;
};

// "Revive" or "Revive@3.5"; throws std::invalid_argument.
TapRequest ParseTap(const std::string& text);

class Taps {
  public:
    explicit Taps(std::vector<TapRequest> taps) : taps_(std::move(taps)) {}
    // Presses every due tap whose button can be pressed now; returns how many were pressed.
    int Press(engine::World& world);
    // Whether a due tap waits for a button that can be pressed now inside `panel`.
    bool Pending(const engine::World& world, const engine::Node* panel) const;

  private:
    std::vector<TapRequest> taps_;
};

}  // namespace sim
