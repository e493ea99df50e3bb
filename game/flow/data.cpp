/*
 * Boots the platform services and the advert SDK and keeps their state for the process. Start
 * launches the dependency check, whose worker thread reports back through WorkerLink by setting
 * servicesLoaded; analytics and remote fetches wait on that flag. Five seconds after Start,
 * StartLoadingSDKS runs InitializeSequence, which sets up the adverts. Start and Update act only
 * on the singleton instance, so a duplicate does nothing.
 */
#include "game/flow/data.hpp"

#include <mutex>

#include "engine/input/input.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/player_options.hpp"
#include "game/flow/settings.hpp"
#include "game/services/game_services.hpp"
#include "game/services/max_ads_manager.hpp"
#include "game/services/remote_config_reader.hpp"
#include "game/state/game_constants.hpp"
#include "game/telemetry/analytics_events.hpp"
#include "game/telemetry/saved_progress.hpp"
#include "sdk/common/log.hpp"

namespace sugarloop {

// Shared with the worker's continuation, so it can outlive the Data object. Both methods hold the
// mutex, which keeps the object from being destroyed in the middle of a write.
struct Data::WorkerLink {
    std::mutex mutex;
    Data* data = nullptr;

    void SetServicesLoaded() {
        std::lock_guard lock(mutex);
        if (data) data->servicesLoaded = true;
    }
    // Waits for a write in progress; after it, SetServicesLoaded finds null and does nothing.
    void Cut() {
        std::lock_guard lock(mutex);
        data = nullptr;
    }
};

namespace {

// HasInstance is asked first, so the gate reads as closed when there is no Data object.
bool BootServicesLoaded() {
    return Data::HasInstance() && Data::Instance()->servicesLoaded.load();
}

}  // namespace

Data::Data() {
    Analytics::PlugServicesLoaded(&BootServicesLoaded);
}

// Written out because std::atomic cannot be copied. link_ is left out on purpose: a copy has to
// make its own in Start, as the original's link points at the original.
Data::Data(const Data& o)
    : GenericSingletonClass<Data>(o),
      m_LoadingText(o.m_LoadingText),
      servicesLoaded(o.servicesLoaded.load()),
      admobInitilized(o.admobInitilized),
      AdsManager(o.AdsManager) {
    Analytics::PlugServicesLoaded(&BootServicesLoaded);
}

Data::~Data() {
    // link_ is null if Start never reached the dependency check.
    if (link_) link_->Cut();
}

// Invoke and StartRoutine below find their targets by these strings, so a renamed operation must
// be changed in both places.
void Data::DeclareOperations(engine::Operations& ops) {
    ops.Call("StartLoadingSDKS", [this] { StartLoadingSDKS(); });
    ops.Call("LoadGameConstants", [this] { LoadGameConstants(); });
    ops.Call("FetchRemoteData", [this] { FetchRemoteData(); });
    ops.Routine("InitializeSequence", [this] { return InitializeSequence(); });
}

void Data::Start() {
    // A duplicate has removed itself already; it starts nothing.
    if (Instance() != this) return;
    PlayerOptions::Restore(world());
    // Reset before the check starts; done later, it could wipe out a true already set by the
    // worker.
    servicesLoaded = false;
    if (GameServices* services = GameServices::Current()) {
        if (!link_) {
            link_ = std::make_shared<WorkerLink>();
            link_->data = this;
        }
        // The continuation runs on the platform's worker: it touches only the link, the services
        // (whose calls here may come from any thread) and the log.
        services->CheckDependencies(
            [link = link_, platform = &services->platform(), remote = &services->remoteConfig(),
             events = &services->eventAnalytics(),
             crashes = &services->crashReporting()](sdk::services::DependencyStatus status) {
                if (status != sdk::services::DependencyStatus::Available) {
                    sdk::Logger()->error("Could not resolve all service dependencies: {}",
                                         sdk::services::StatusName(status));
                } else {
                    // Comes before the flag is raised, so code that sees servicesLoaded as true
                    // runs after this call.
                    platform->DefaultApp();
                    link->SetServicesLoaded();
                    RemoteConfigReader::FetchDataAsync(*remote);
                }
                // Collection is switched on whatever the status was.
                events->SetCollectionEnabled(true);
                crashes->SetCollectionEnabled(true);
            });
        services->gameAnalytics().Initialize();
        services->gameAnalytics().SubscribeToAdImpressions(services->adNetwork());
    } else {
        sdk::Logger()->warn(
            "No services are attached: no analytics, remote configuration or adverts");
    }
    // Scheduled with or without services, since the advert start does not depend on the check.
    Invoke("StartLoadingSDKS", 5.f);
}

void Data::Update() {
    if (Instance() != this || !world().input().GetKeyDown(engine::Key::F11)) return;
    // With a GameManager present the switch goes through Settings; in scenes without one the
    // option is toggled directly.
    if (GameManager* gm = GameManager::inst.get())
        Settings(*gm).TogglePlayerOption(PlayerOption::Fullscreen);
    else
        PlayerOptions::Toggle(world(), PlayerOption::Fullscreen);
}

void Data::StartLoadingSDKS() {
    StartRoutine("InitializeSequence");
}

engine::Routine Data::InitializeSequence() {
    // A missing ShowMaxAds key counts as 1, and isMaxInitialized prevents a second start.
    if (Saved::Get(Keys::ShowMaxAds, 1) == 1 && !GameConstants::isMaxInitialized) {
        if (MaxAdsManager* ads = AdsManager ? AdsManager->GetComponent<MaxAdsManager>() : nullptr)
            ads->InitializeMaxAds();
    }
    co_await engine::WaitSeconds{1.f};
}

void Data::LoadGameConstants() {
    GameConstants::InitializeConstants();
}

void Data::FetchRemoteData() {
    // A call made too early is dropped, not queued; the check does its own fetch when it succeeds.
    if (!servicesLoaded) return;
    if (RemoteConfigReader* reader = RemoteConfigReader::Instance.get()) reader->FetchDataAsync();
}

void Data::OnApplicationPause(bool paused) {
    // Acts on the return to the game only, where an advert may be shown if canShowAd is set and
    // adverts are not removed.
    if (paused) return;
    if (GameConstants::canShowAd && !GameConstants::AdsRemoved) MaxAdsManager::ShowAdIfReady();
}

}  // namespace sugarloop
