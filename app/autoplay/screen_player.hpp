#pragma once
// How the simulated player answers the screens between the runs. The plain player collects the
// plain earnings, leaves the unlock screen, skips every offer and retries after a fail. The
// seeded player behaves like a person: now and then it watches adverts (multiply, bonus
// progress, claim, bonus level, revive, double prize, prize now), claims the daily prize, buys
// boosts, takes the magnet, unlocks and selects items in the store. Both tap the buttons a player
// would tap, with a player's reaction time, and never call game operations directly.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/random.hpp"

namespace engine {
class World;
}
namespace sugarloop {
class GameManager;
}

namespace sim {

enum class ScreenPolicy { Plain, Player };

// "plain" or "player"; throws std::invalid_argument on anything else.
ScreenPolicy ParseScreenPolicy(const std::string& text);

class ScreenPlayer {
  public:
    ScreenPlayer(ScreenPolicy policy, uint64_t seed);

    // True while a screen the player answers is up: win, unlock, claim, store, daily prize,
    // bonus offer.
    bool Busy(const sugarloop::GameManager& gm) const;
    // Before a frame: answers the topmost of those screens (at most one tap).
    void Answer(engine::World& w, sugarloop::GameManager& gm);
    // Before a frame on the start screen with no screen up: does what it planned for this start
    // screen (prize, store, boosts, magnet) one tap at a time. True once it is ready to run.
    bool PrepareStart(engine::World& w, sugarloop::GameManager& gm);
    // A new level was set up: the next start screen gets a new plan.
    void NewStartScreen() { planned_ = false; }

    enum class FailChoice { Wait, Revive, GiveUp };
    // Before a frame with the fail panel up: taps Revive when it takes the offer, and says
    // GiveUp once the retry is the only way on (or it declines the offer).
    FailChoice AnswerFail(engine::World& w, sugarloop::GameManager& gm);
    // Taps Retry on the game-over view; true when it did.
    bool TapRetry(engine::World& w, sugarloop::GameManager& gm);
    // A new run started: one revive at most per run.
    void NewRun() {
        revivedThisRun_ = false;
        failDecided_ = false;
        looking_ = nullptr;
    }

    // What it did since the last call ("prize", "store_cash", "boost_speed", "multiply" ...).
    std::vector<std::string> TakeActions();
    // The choice on the last win screen: "collect" or "multiply".
    const std::string& winChoice() const { return winChoice_; }

  private:
    bool Chance(float p) { return rng_.value() < p; }
    bool Ready(const engine::World& w) const;
    bool Tap(engine::World& w, engine::Node* button, const char* action = nullptr);
    // True while an advert tap of this showing is being given its chance.
    bool TryAdvert(engine::World& w, engine::Node* button, float chance, const char* action);
    void AnswerWin(engine::World& w, sugarloop::GameManager& gm);
    void AnswerUnlock(engine::World& w, sugarloop::GameManager& gm);
    void AnswerStore(engine::World& w, sugarloop::GameManager& gm);
    void AnswerPrize(engine::World& w, sugarloop::GameManager& gm);
    void AnswerBonus(engine::World& w, sugarloop::GameManager& gm);
    // A new screen came up: the player takes a moment to look at it.
    void Look(const engine::World& w, const void* screen, double seconds);

    ScreenPolicy policy_;
    engine::Random rng_;
    double readyAt_ = 0;
    const void* looking_ = nullptr;
    std::vector<std::string> actions_;
    std::string winChoice_;

    // Per screen showing: what was tried already.
    bool triedAdvert_ = false, advertTapped_ = false;
    double triedAt_ = 0;
    bool storeDone_ = false, storeSelected_ = false, storeHands_ = false;

    // The plan for the current start screen.
    bool planned_ = false;
    bool wantPrize_ = false, wantStore_ = false, wantMagnet_ = false;
    bool wantBoost_[3] = {false, false, false};

    bool failDecided_ = false, failRevive_ = false, revivedThisRun_ = false;
};

}  // namespace sim
