#pragma once
// Level outcome: the run's start, the completion after the finish sequence, the fail, the revive
// through a rewarded advert, the restart and the step to the next level (in place, or through
// the restart scene).
#include <functional>

namespace sugarloop {

class GameManager;

class LevelOutcome {
  public:
    explicit LevelOutcome(GameManager& gm) : gm(gm) {}

    void OnLevelStarted();
    void ScoreMultiplier();
    void ShowSpinner();
    void OnLevelCompleted();
    void LevelComplete();
    void LevelFail();
    void ShowFailAd();
    void Revive();
    void ReviveLevel();
    void Restart();
    void ReloadScene();

    // The revive advert's reward, for this controller only: a reward that arrives once the level
    // has been restarted (a new controller) revives nothing.
    std::function<void()> ReviveLevelReward();

  private:
    GameManager& gm;
};

}  // namespace sugarloop
