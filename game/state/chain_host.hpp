#pragma once
// What the chain and the head's movement ask of the level controller (GameManager is the one
// implementation): the run's start and end, the coin balance, the progress bar, the head's speed,
// the start panel and rewarded adverts. The chain knows the game flow only through this, and so
// does the ad manager (a revive whose advert paid nothing fails the level).
#include <functional>

#include "engine/core/node.hpp"
#include "game/state/donut_host.hpp"

namespace sugarloop {

class SnakeController;
class PlayerMovement;

class ChainHost : public DonutHost {
  public:
    virtual SnakeController* Player() const = 0;
    virtual PlayerMovement* Movement() const = 0;
    // The start screen's swipe hint: a press on it (or on no widget) starts a waiting level.
    virtual engine::Node* SwipePanel() const = 0;
    // The level number being played (from 1).
    virtual int LevelNumber() const = 0;

    virtual void OnLevelStarted() = 0;
    virtual void ScoreMultiplier() = 0;
    virtual void LevelFail() = 0;
    virtual void ShowExitPanel() = 0;
    virtual void PlaceStartingDonut() = 0;
    virtual void SetPlayerSpeed(float m_Speed) = 0;
    virtual void UpdateCoins(int x) = 0;
    virtual void UpdateLevelMenu(float f) = 0;
    // Runs `callback` once if and when the advert grants its reward; false when none was shown.
    virtual bool ShowRewardedAds(std::function<void()> callback) = 0;

    // The current level controller, seen from the chain.
    static inline InstanceOf<ChainHost, DonutHost> Current;
};

}  // namespace sugarloop
