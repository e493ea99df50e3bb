/*
 * Remote settings reach the game in two stages: waking fills the fields from the preference store,
 * and a later fetch replaces both the fields and the stored values. A fetch runs through
 * FetchDataAsync, FetchComplete, the service's Activate and finally SetRecievedData. Each callback
 * looks up the current instance again when it fires, so a reader that went away in between is not
 * touched. Without a service the fetch path ends early and the values loaded on waking stay in
 * force.
 */
#include "game/services/remote_config_reader.hpp"

#include <spdlog/fmt/fmt.h>

#include <cstdint>
#include <memory>

#include "engine/app/application.hpp"
#include "engine/core/world.hpp"
#include "game/services/ads_configuration.hpp"
#include "game/services/game_services.hpp"
#include "game/telemetry/saved_progress.hpp"
#include "sdk/common/log.hpp"
#include "sdk/remote_config/service.hpp"

namespace sugarloop {

using sdk::remote_config::FailureReason;
using sdk::remote_config::FetchStatus;
using sdk::remote_config::TaskState;

namespace {

// Remote integers are 64-bit; the store keeps 32 bits, the low ones.
int Low32(int64_t v) {
    // The casts go through unsigned types so the upper half is simply cut off: 4294967297 (2^32 +
    // 1) becomes 1, 2147483648 becomes -2147483648, and -1 stays -1. Values within the 32-bit
    // range pass unchanged.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

}  // namespace

// Destroying the node of a later instance does not leave this function, so the loading below runs
// for that instance too. As versionNumber is static, such a run also writes the value shared by
// all instances.
void RemoteConfigReader::Awake() {
    if (Instance.Claim(this))
        world().DontDestroyOnLoad(&node());
    else
        world().Destroy(&node());
    // With no game services present the pointer stays null, which FetchDataAsync, FetchComplete,
    // SetRecievedData and DisplayAllKeys each check before using it.
    if (GameServices* s = GameServices::Current()) service_ = &s->remoteConfig();

    // The configured unit ids are the fallback for a store that holds none yet; once
    // SetRecievedData has saved remote ids, those win at the next start.
    const sdk::ads::NetworkUnitIds& units = AdsConfiguration().networkUnits;
    memorySize = Saved::Get(Keys::AdmobMemoryLimit, 1024);
    checkInternet = Saved::Get(Keys::Internet_Must, 1);
    Banner_High_Id = Saved::Get(Keys::Banner_High, units.bannerHigh);
    Banner_Med_Id = Saved::Get(Keys::Banner_Med, units.bannerMed);
    Banner_Low_Id = Saved::Get(Keys::Banner_Low, units.bannerLow);
    Interstitial_High_Id = Saved::Get(Keys::Inter_High, units.interstitialHigh);
    Interstitial_Med_Id = Saved::Get(Keys::Inter_Med, units.interstitialMed);
    Interstitial_Low_Id = Saved::Get(Keys::Inter_Low, units.interstitialLow);
    Rewarded_High_Id = Saved::Get(Keys::Reward_High, units.rewardedHigh);
    Rewarded_Med_Id = Saved::Get(Keys::Reward_Med, units.rewardedMed);
    Rewarded_Low_Id = Saved::Get(Keys::Reward_Low, units.rewardedLow);
    Notification_Title = Saved::Get(Keys::Note_title, "Sugarloop");
    Notification_Description = Saved::Get(Keys::Note_desc, "Time to decorate your donuts");
    ShowMaxAds = Saved::Get(Keys::ShowMaxAds, 0);
    // The fallback here is 24, so with nothing saved the field's initial 12 does not survive
    // waking.
    NotificationTime = Saved::Get(Keys::Notification_Time, 24);
    versionNumber = Saved::Get(Keys::Version_Number, "");
    gameSetting = Saved::Get(Keys::Game_Setting, 0);
    moveCamera = Saved::Get(Keys::Move_Camera, 0);
    adMobImpression = Saved::Get(Keys::MaxAdmob_Impression, 1);
}

// An answer that still reaches this reader after this point finds no service and changes neither
// the fields nor the store.
void RemoteConfigReader::OnDestroy() {
    service_ = nullptr;
}

// With no service the returned future is already completed, so a caller waiting on it carries on
// instead of blocking forever. Completion therefore does not tell whether anything was fetched.
RemoteConfigReader::FetchTask RemoteConfigReader::FetchDataAsync() {
    if (!service_) {
        sdk::Logger()->warn("Fetching data... not possible: no remote configuration is attached");
        std::promise<void> none;
        none.set_value();
        return none.get_future().share();
    }
    return FetchDataAsync(*service_);
}

// Being static, this overload reads no reader field, so a worker can call it with a service it was
// handed earlier. The promise sits in a shared pointer because a promise cannot be copied and must
// live until the answer comes, long after this function may have returned.
RemoteConfigReader::FetchTask RemoteConfigReader::FetchDataAsync(
    sdk::remote_config::Service& service) {
    sdk::Logger()->info("Fetching data...");
    auto done = std::make_shared<std::promise<void>>();
    FetchTask task = done->get_future().share();
    service.Fetch(0, [done](const sdk::remote_config::FetchResult& result) {
        // The reader is looked up on arrival rather than captured. If there is none the result is
        // dropped, but the promise is still fulfilled so that no waiter hangs.
        if (RemoteConfigReader* reader = Instance.get()) reader->FetchComplete(result);
        // This follows FetchComplete, so a waiter knows the result was handled. It does not know
        // that the new values are in place, since those are copied in the callback given to
        // Activate. Waiting on the task from the main thread would hold up the very answer that
        // completes it.
        done->set_value();
    });
    return task;
}

// The task's own state only selects a log line. What happens next depends on the last fetch status
// the service reports, so a cancelled or failed task does not return early here.
void RemoteConfigReader::FetchComplete(const sdk::remote_config::FetchResult& fetchTask) {
    switch (fetchTask.state) {
        case TaskState::Cancelled:
            sdk::Logger()->info("Fetch canceled.");
            break;
        case TaskState::Failed:
            sdk::Logger()->info("Fetch encountered an error.");
            break;
        case TaskState::Completed:
            sdk::Logger()->info("Fetch completed successfully!");
            break;
    }
    if (!service_) return;
    const sdk::remote_config::FetchInfo info = service_->info();
    switch (info.lastFetchStatus) {
        case FetchStatus::Success:
            // Only the fetch time is captured, by value, because info is a local that may be gone
            // when the callback runs. The callback's flag is ignored: the values are copied
            // whichever way it is set.
            service_->Activate([fetchTime = info.fetchTime](bool) {
                RemoteConfigReader* reader = Instance.get();
                if (!reader) return;
                sdk::Logger()->info("Remote data loaded and ready (last fetch time {:.3f}).",
                                    fetchTime);
                reader->SetRecievedData();
            });
            break;
        // A failed fetch leaves fields and store as they were, so the game continues with the
        // values of the last successful one or with the fallbacks. Failure reasons other than the
        // two tested are not logged.
        case FetchStatus::Failure:
            if (info.lastFailureReason == FailureReason::Throttled)
                sdk::Logger()->info("Fetch throttled until {:.3f}", info.throttledEndTime);
            else if (info.lastFailureReason == FailureReason::Error)
                sdk::Logger()->info("Fetch failed for unknown reason");
            break;
        case FetchStatus::Pending:
            sdk::Logger()->info("Latest Fetch call still pending.");
            break;
        case FetchStatus::NoFetchYet:
            break;
    }
}

// Each field is overwritten with whatever the service returns, with no check that the key exists
// remotely, and then saved for the next start. The remote names are separate from the store's
// keys, so a new setting needs a line in both blocks here and one in Awake.
void RemoteConfigReader::SetRecievedData() {
    if (!service_) return;
    const sdk::remote_config::Service& rc = *service_;
    memorySize = Low32(rc.GetInt64("AdmobMemoryLimit"));
    checkInternet = Low32(rc.GetInt64("Internet_Must"));
    Banner_High_Id = rc.GetText("Banner_High_Id");
    Banner_Med_Id = rc.GetText("Banner_Med_Id");
    Banner_Low_Id = rc.GetText("Banner_Low_Id");
    Interstitial_High_Id = rc.GetText("Interstitial_High_Id");
    Interstitial_Med_Id = rc.GetText("Interstitial_Med_Id");
    Interstitial_Low_Id = rc.GetText("Interstitial_Low_Id");
    Rewarded_High_Id = rc.GetText("Rewarded_High_Id");
    Rewarded_Med_Id = rc.GetText("Rewarded_Med_Id");
    Rewarded_Low_Id = rc.GetText("Rewarded_Low_Id");
    Notification_Title = rc.GetText("Notification_Title");
    Notification_Description = rc.GetText("Notification_Description");
    // This flag and canShowAdsWithVersion are not saved themselves; only the 0 or 1 chosen from
    // them at the end reaches the store.
    canShowMax = rc.GetBool("Show_Max_Ads");
    NotificationTime = Low32(rc.GetInt64("Notification_Time"));
    canShowAdsWithVersion = rc.GetBool("Show_Ads_With_Version");
    versionNumber = rc.GetText("Version_Number");
    gameSetting = Low32(rc.GetInt64("Game_Setting"));
    moveCamera = Low32(rc.GetInt64("Move_Camera"));
    adMobImpression = Low32(rc.GetInt64("MaxAdmob_Impression"));

    Saved::Set(Keys::AdmobMemoryLimit, memorySize);
    Saved::Set(Keys::Internet_Must, checkInternet);
    Saved::Set(Keys::Banner_High, Banner_High_Id);
    Saved::Set(Keys::Banner_Med, Banner_Med_Id);
    Saved::Set(Keys::Banner_Low, Banner_Low_Id);
    Saved::Set(Keys::Inter_High, Interstitial_High_Id);
    Saved::Set(Keys::Inter_Med, Interstitial_Med_Id);
    Saved::Set(Keys::Inter_Low, Interstitial_Low_Id);
    Saved::Set(Keys::Reward_High, Rewarded_High_Id);
    Saved::Set(Keys::Reward_Med, Rewarded_Med_Id);
    Saved::Set(Keys::Reward_Low, Rewarded_Low_Id);
    Saved::Set(Keys::Note_title, Notification_Title);
    Saved::Set(Keys::Note_desc, Notification_Description);
    Saved::Set(Keys::Version_Number, versionNumber);
    Saved::Set(Keys::Notification_Time, NotificationTime);
    Saved::Set(Keys::Game_Setting, gameSetting);
    Saved::Set(Keys::Move_Camera, moveCamera);
    Saved::Set(Keys::MaxAdmob_Impression, adMobImpression);

    // "Show_Ads_With_Version" switches adverts for the build named by "Version_Number",
    // "Show_Max_Ads" for every other build.
    if (world().app().version == versionNumber) {
        // The versions are compared as exact text. With build 1.4 and Version_Number 1.4, a false
        // Show_Ads_With_Version gives 0 even if Show_Max_Ads is true; build 1.4.2 would not match
        // and would follow Show_Max_Ads.
        ShowMaxAds = canShowAdsWithVersion ? 1 : 0;
        Saved::Set(Keys::ShowMaxAds, ShowMaxAds);
    } else {
        Saved::Set(Keys::ShowMaxAds, canShowMax ? 1 : 0);
    }
}

// Only key names are logged, not their values.
void RemoteConfigReader::DisplayAllKeys() {
    if (!service_) return;
    for (const std::string& key : service_->Keys()) sdk::Logger()->info("    {}", key);
    sdk::Logger()->info("GetKeysByPrefix(\"config_test_s\"):");
    for (const std::string& key : service_->KeysWithPrefix("config_test_s"))
        sdk::Logger()->info("    {}", key);
}

}  // namespace sugarloop
