#pragma once
// The loading screens: a bar that fills at a limited rate while the next scene loads in the
// background, held back until the bar is full. SmoothLoader is the splash (scene 1 -> 2),
// SmoothRestart the restart scene (3 -> 2).
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace engine {
struct AsyncLoad;
class Slider;
class Text;
}  // namespace engine

namespace sugarloop {

class MaxAdsManager;

// Moves the bar one frame on; returns true once it is full.
bool AdvanceLoadingBar(const std::shared_ptr<engine::AsyncLoad>& load, float& currentValue,
                       float& targetValue, float rate, float frameSeconds, engine::Slider* bar,
                       engine::Text* text);

class SmoothLoader : public engine::Behaviour<SmoothLoader> {
  public:
    std::shared_ptr<engine::AsyncLoad> loadOperation;
    engine::Handle<engine::Slider> progressBar;
    engine::Handle<engine::Text> m_LoadingText;
    engine::Handle<MaxAdsManager> maxAds;
    float currentValue = 0.f;
    float targetValue = 0.f;
    float progressAnimationMultiplier = 0.5f;  // full bars per second

    void Start() override;
    void Update() override;
};

class SmoothRestart : public engine::Behaviour<SmoothRestart> {
  public:
    std::shared_ptr<engine::AsyncLoad> loadOperation;
    engine::Handle<engine::Slider> progressBar;
    engine::Handle<engine::Text> m_LoadingText;
    float currentValue = 0.f;
    float targetValue = 0.f;
    float progressAnimationMultiplier = 0.5f;

    void Start() override;
    void Update() override;
};

}  // namespace sugarloop
