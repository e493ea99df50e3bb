/*
 * Runs the two loading screens. Each Start begins a background load with activation held back, and
 * each Update moves the bar through AdvanceLoadingBar until it is full, does its last preparations
 * and releases the scene. The two differ in the scene they load and in what they do before the
 * release.
 */
#include "game/flow/smooth_loader.hpp"

#include <string>

#include "engine/core/math.hpp"
#include "engine/core/scenes.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/build_index.hpp"
#include "game/flow/data.hpp"
#include "game/services/remote_config_reader.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"

namespace sugarloop {

// The bar chases the load at a limited speed. A progress of 0.45 gives a target of 0.5; at rate
// 0.5 a frame of 0.02 seconds moves it by 0.01 at most, so even an instant load takes about two
// seconds to fill it.
bool AdvanceLoadingBar(const std::shared_ptr<engine::AsyncLoad>& load, float& currentValue,
                       float& targetValue, float rate, float frameSeconds, engine::Slider* bar,
                       engine::Text* text) {
    // A held load stops at 0.9, which is a full bar.
    targetValue = (load ? load->progress : 0.f) / 0.9f;
    currentValue = engine::Mathf::MoveTowards(currentValue, targetValue, rate * frameSeconds);
    float shown = currentValue;
    if (bar) {
        bar->SetValue(currentValue);
        shown = bar->value();
    }
    // Uses the slider's own value if there is one, so text and bar agree. The cast cuts off
    // fractions: 0.999 shows as 99%.
    if (text) text->text = std::to_string(static_cast<int>(shown * 100.f)) + "%";
    // Compared with a tolerance, since dividing by 0.9 need not give exactly 1.
    return engine::Mathf::Approximately(currentValue, 1.f);
}

namespace {

void FetchIfServicesLoaded() {
    if (!Data::HasInstance() || !Data::Instance()->servicesLoaded) return;
    if (RemoteConfigReader* reader = RemoteConfigReader::Instance.get()) reader->FetchDataAsync();
}

}  // namespace

void SmoothLoader::Start() {
    FetchIfServicesLoaded();
    currentValue = targetValue = 0.f;
    if (progressBar) progressBar->SetValue(0.f);
    loadOperation = world().scenes().LoadSceneAsync(world().scenes().activeIndex() + 1);
    loadOperation->allowSceneActivation = false;
}

void SmoothLoader::Update() {
    if (!AdvanceLoadingBar(loadOperation, currentValue, targetValue, progressAnimationMultiplier,
                           world().frameDuration(), progressBar.get(), m_LoadingText.get()))
        return;
    Analytics::SplashScreenViewed();
    // Done before the release, so the constants are requested ahead of the next scene's start.
    Data::Instance()->LoadGameConstants();
    loadOperation->allowSceneActivation = true;
}

void SmoothRestart::Start() {
    FetchIfServicesLoaded();
    currentValue = targetValue = 0.f;
    if (progressBar) progressBar->SetValue(0.f);
    loadOperation = world().scenes().LoadSceneAsync(BuildIndex::Gameplay);
    loadOperation->allowSceneActivation = false;
}

void SmoothRestart::Update() {
    if (!AdvanceLoadingBar(loadOperation, currentValue, targetValue, progressAnimationMultiplier,
                           world().frameDuration(), progressBar.get(), m_LoadingText.get()))
        return;
    // One uninitialised service is enough to ask for the start again.
    if (!(GameConstants::isMaxInitialized && GameConstants::isAdmobInitialized))
        Data::Instance()->StartLoadingSDKS();
    loadOperation->allowSceneActivation = true;
}

}  // namespace sugarloop
