#pragma once
// Plays a script (app/autoplay/script.hpp) into the world: before each frame it carries out the
// lines that are due, keeps the finger dragging towards the last steer target, and waits for
// buttons a "when-visible" press is waiting on.
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay/bot.hpp"
#include "app/autoplay/script.hpp"
#include "engine/app/wall_clock.hpp"

namespace engine {
class World;
class Button;
}  // namespace engine

namespace sim {

// Why a button cannot be pressed now, or empty when it can; `button` is set to the one to press.
std::string WhyNotPressable(const engine::World& w, const std::string& name,
                            engine::Button** button);

class ScriptPlayer {
  public:
    // `snapshotsAt` adds a snapshot at each of those times.
    ScriptPlayer(Script script, const std::vector<double>& snapshotsAt, std::ostream& out);

    // Before each frame. Returns false when the script ends the session here. While `covered`
    // (a full-screen advert is on screen) no press reaches the game: a press that waits for its
    // button waits on, any other is refused.
    bool BeforeFrame(engine::World& w, bool covered = false);
    // The duration to give the coming frame.
    float frameSeconds() const { return frameSeconds_; }
    // Whether a line pressed a button or moved the pointer before this frame.
    bool actedThisFrame() const { return acted_; }
    // Presses refused or still waiting, one message each (also printed to stderr).
    const std::vector<std::string>& refusals() const { return refusals_; }
    // Reports the presses still waiting when the session ends.
    void Finish(engine::World& w);
    // The device clock "advance-clock" moves.
    void UseClock(std::shared_ptr<engine::ManualWallClock> clock) { clock_ = std::move(clock); }

  private:
    class Finger : public Steering {
      public:
        void Steer(engine::World&, sugarloop::SnakeController&, double) override {}
        // The finger goes down first where the bot puts it, then drags.
        void Towards(engine::World& w, sugarloop::SnakeController& head, float x) {
            if (!finger_.down()) {
                finger_.Press(w, {0.5f, 0.4f});
                return;
            }
            SteerTowards(w, head, x, false);
        }
    };
    void Run(engine::World& w, const ScriptLine& line, bool covered);
    void Refuse(engine::World& w, const ScriptLine& line, const std::string& why);
    std::string Where(const ScriptLine& line) const;

    Script script_;
    std::ostream& out_;
    size_t next_ = 0;
    std::vector<ScriptLine> waiting_;
    std::optional<float> target_;
    Finger finger_;
    float frameSeconds_ = 1.f / 60.f;
    bool acted_ = false;
    std::vector<std::string> refusals_;
    std::shared_ptr<engine::ManualWallClock> clock_;
};

}  // namespace sim
