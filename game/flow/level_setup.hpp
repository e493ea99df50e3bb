#pragma once
// Level choice and set-up: which level is played (numbering, the replay rule beyond the last
// level, bonus levels), its background colour, the camera preset and the start screen's panels.
#include "engine/core/math.hpp"

namespace engine {
class Random;
}

namespace sugarloop {

class GameManager;

class LevelSetup {
  public:
    explicit LevelSetup(GameManager& gm) : gm(gm) {}

    void LoadScene();
    void InitializeLevel();
    void OnLevelLoaded();
    void PlaceStartingDonut();
    void SetPlayerSpeed(float m_Speed);

    // The level index for level number L among n regular levels (the replay rule beyond n).
    static int ChooseLevelIndex(int L, int n, int playedBonusLvlCount, int restartIndex,
                                engine::Random& rng);
    static engine::Color BackgroundColor(int levelIndex);

    // The start screen shows the store button from this level on, the boosts from the next.
    static constexpr int kStoreFromLevel = 3;
    static constexpr int kBoostsFromLevel = 4;

  private:
    GameManager& gm;
};

}  // namespace sugarloop
