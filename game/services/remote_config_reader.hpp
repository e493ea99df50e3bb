#pragma once
// Fetches the remote switches and values, copies them into its fields and the preference store
// (where the rest of the game reads them at its own moments) and decides from them whether the
// ad SDK may be started. One instance for the process; later ones remove their own node.
#include <future>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/state/game_constants.hpp"

namespace sdk::remote_config {
class Service;
struct FetchResult;
}  // namespace sdk::remote_config

namespace sugarloop {

class RemoteConfigReader : public engine::Behaviour<RemoteConfigReader> {
  public:
    // Completes once FetchComplete has run for the fetch.
    using FetchTask = std::shared_future<void>;

    // The first one wins.
    static inline InstanceOf<RemoteConfigReader> Instance;
    int memorySize = 1024;
    int checkInternet = 1;
    std::string Banner_High_Id, Banner_Med_Id, Banner_Low_Id;
    std::string Interstitial_High_Id, Interstitial_Med_Id, Interstitial_Low_Id;
    std::string Rewarded_High_Id, Rewarded_Med_Id, Rewarded_Low_Id;
    std::string Notification_Title, Notification_Description;
    static inline std::string versionNumber;
    int NotificationTime = 12;
    int ShowMaxAds = 0;
    int gameSetting = 0;
    int moveCamera = 0;
    int adMobImpression = 1;

    void Awake() override;
    void OnDestroy() override;

    // Starts a fetch that always asks the server; FetchComplete follows on the main thread, on
    // the instance of that moment.
    FetchTask FetchDataAsync();
    // The same from any thread (the dependency check's worker): only the service and the log
    // are touched until the answer reaches the main thread.
    static FetchTask FetchDataAsync(sdk::remote_config::Service& service);
    void SetRecievedData();
    void DisplayAllKeys();

    bool canShowMaxFlag() const { return canShowMax; }
    bool canShowAdsWithVersionFlag() const { return canShowAdsWithVersion; }

  private:
    void FetchComplete(const sdk::remote_config::FetchResult& fetchTask);

    bool canShowMax = true;
    bool canShowAdsWithVersion = true;
    // Set on creation, before any worker can ask for a fetch; never changed afterwards.
    sdk::remote_config::Service* service_ = nullptr;
};

}  // namespace sugarloop
