#include "game/flow/data.hpp"

#include "game/flow/game_constants.hpp"
#include "game/telemetry/saved_progress.hpp"

namespace sugarloop {

void Data::DeclareOperations(engine::Operations& ops) {
    ops.Call("StartLoadingSDKS", [this] { StartLoadingSDKS(); });
    ops.Call("LoadGameConstants", [this] { LoadGameConstants(); });
    ops.Routine("InitializeSequence", [this] { return InitializeSequence(); });
}

void Data::Start() {
    servicesLoaded = false;
    // The service platform's dependency check and the game analytics start here once the
    // service stand-ins exist.
    Invoke("StartLoadingSDKS", 5.f);
}

void Data::StartLoadingSDKS() {
    StartRoutine("InitializeSequence");
}

engine::Routine Data::InitializeSequence() {
    if (Saved::Get(Keys::ShowMaxAds, 1) == 1 && !GameConstants::isMaxInitialized) {
        // The ad manager on AdsManager starts the SDK here once it is attached.
    }
    co_await engine::WaitSeconds{1.f};
}

void Data::LoadGameConstants() {
    GameConstants::InitializeConstants();
}

}  // namespace sugarloop
