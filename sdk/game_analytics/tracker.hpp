#pragma once
// The game analytics service: progression, design and advert events, and the advert impressions
// it takes from the ad network by itself once subscribed. Events before Initialize() are dropped
// (with one warning). Nothing leaves the machine: accepted events go to game_analytics.jsonl and
// stay in memory for tests. Main thread only.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/signal.hpp"
#include "sdk/ads/ad_types.hpp"
#include "sdk/common/journal.hpp"

namespace sdk::ads {
class Network;
}

namespace sdk::game_analytics {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived };
enum class AdType { Banner, Interstitial, RewardedVideo, OfferWall };

std::string_view Name(ProgressionStatus s);  // "start", "complete", "fail"
std::string_view Name(AdAction a);           // "clicked", "show", "failed_show", "reward_received"
std::string_view Name(AdType t);  // "banner", "interstitial", "rewarded_video", "offer_wall"

enum class EventKind { Progression, Design, Ad, Impression };

struct Event {
    uint64_t seq = 0;
    double time = 0;
    EventKind kind = EventKind::Design;
    // Progression
    ProgressionStatus status = ProgressionStatus::Start;
    std::string first;
    std::optional<std::string> second;
    // Design
    std::string name;
    std::optional<float> value;
    // Ad
    AdAction action = AdAction::Show;
    AdType adType = AdType::Interstitial;
    std::string sdkName, placement;
    // Impression
    ads::AdInfo impression;
};
nlohmann::ordered_json ToJson(const Event& event);
// The same members, written into a journal line.
void WriteFields(const Event& event, JsonLine& line);

class Tracker {
  public:
    static constexpr const char* kFileName = "game_analytics.jsonl";

    explicit Tracker(JournalOptions options = {});

    void Initialize();
    bool initialized() const { return initialized_; }
    // From now on every paid impression the network reports is recorded.
    void SubscribeToAdImpressions(ads::Network& network);

    void ProgressionEvent(ProgressionStatus status, std::string_view first);
    void ProgressionEvent(ProgressionStatus status, std::string_view first,
                          std::string_view second);
    void DesignEvent(std::string_view name);
    void DesignEvent(std::string_view name, float value);
    void AdEvent(AdAction action, AdType type, std::string_view sdkName,
                 std::string_view placement);

    // Hears each accepted event as kept (see Journal::SetListener).
    void SetListener(Journal<Event>::Listener listener) {
        journal_.SetListener(std::move(listener));
    }
    std::vector<Event> Events() const { return journal_.Events(); }
    void ClearEvents() { journal_.Clear(); }
    uint64_t accepted() const { return journal_.accepted(); }
    uint64_t dropped() const { return dropped_; }
    const std::filesystem::path& file() const { return journal_.file(); }

  private:
    void Accept(Event event);

    bool initialized_ = false;
    bool warned_ = false;
    uint64_t dropped_ = 0;
    Journal<Event> journal_;
    base::Subscription impressions_;  // last: it goes first
};

}  // namespace sdk::game_analytics
