#pragma once
// The ad network as the game sees it: every advert request of the game at the advert gate
// (and whether the gate let it through), every call to the network that changes something, and
// every event the network delivers, kept with its simulated time (the latest `limit` of them),
// so a simulator run or a test can say exactly what the adverts did. Queries (is it ready, is it
// initialised) are not kept. Records name formats and networks, never ad-unit ids or the key.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/network.hpp"

namespace sugarloop {

struct AdRecord {
    enum class Kind { Request, Call, Event };
    double time = 0;
    Kind kind = Kind::Call;
    // Requests: the gate's operation ("ShowBannerAd", …). Calls: "set_key", "set_user_id",
    // "initialize", "load", "show", "create_view", "show_view", "hide_view", "start_auto_refresh".
    // Events: "initialized" or an event name ("loaded", ...).
    std::string what;
    std::optional<sdk::ads::AdFormat> format;
    // Events about an advert: who pays and how much.
    std::string network;
    std::optional<double> revenue;
    // Failures, and shows the network refused.
    std::optional<int> code;
    std::string message;
    std::optional<sdk::ads::Reward> reward;
    // Requests: the gate handed it on (a rewarded request: an advert was shown).
    bool passed = false;
};

class TracedAdNetwork {
  public:
    TracedAdNetwork(sdk::ads::Network& network, sdk::Clock clock, size_t limit = 4096);
    TracedAdNetwork(const TracedAdNetwork&) = delete;
    TracedAdNetwork& operator=(const TracedAdNetwork&) = delete;

    // A request of the game at the advert gate.
    void Request(std::string what, bool passed);

    void SetKey(const sdk::ads::SdkKey& key);
    void SetUserId(std::string userId);
    void Initialize();
    bool IsInitialized() const { return network_.IsInitialized(); }
    base::Signal<>& initialized() { return network_.initialized(); }

    void Load(sdk::ads::AdFormat format, const std::string& adUnitId);
    bool IsReady(sdk::ads::AdFormat format, const std::string& adUnitId) const {
        return network_.IsReady(format, adUnitId);
    }
    sdk::ads::ShowResult Show(sdk::ads::AdFormat format, const std::string& adUnitId);
    // A full-screen advert covers the game (the game is back in front once it has gone).
    bool FullscreenOnScreen() const { return network_.onScreen() != nullptr; }

    void CreateView(sdk::ads::AdFormat format, const std::string& adUnitId,
                    sdk::ads::ViewLayout layout);
    void ShowView(sdk::ads::AdFormat format, const std::string& adUnitId);
    void HideView(sdk::ads::AdFormat format, const std::string& adUnitId);
    void StartAutoRefresh(sdk::ads::AdFormat format, const std::string& adUnitId);

    sdk::ads::FormatEvents& events(sdk::ads::AdFormat format) { return network_.events(format); }
    sdk::ads::Network& network() { return network_; }

    // Hears every record as it is made, whatever the limit. Null: nobody listens.
    void SetListener(std::function<void(const AdRecord&)> listener) {
        listener_ = std::move(listener);
    }

    // Oldest first.
    std::vector<AdRecord> records() const { return {records_.begin(), records_.end()}; }
    uint64_t recorded() const { return recorded_; }

  private:
    void Call(std::string what, std::optional<sdk::ads::AdFormat> format = std::nullopt);
    void Keep(AdRecord record);

    sdk::ads::Network& network_;
    sdk::Clock clock_;
    size_t limit_;
    std::deque<AdRecord> records_;
    uint64_t recorded_ = 0;
    std::function<void(const AdRecord&)> listener_;
    base::Subscription initializedSub_, eventsSub_;
};

}  // namespace sugarloop
