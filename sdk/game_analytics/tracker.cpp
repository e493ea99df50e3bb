/*
 * Turns calls about play and adverts into Event records and passes them to a journal once the
 * tracker is initialised. Each event method fills the members of its kind and ends in Accept, the
 * one gate that either records the event or counts it as dropped. Paid impressions reach the same
 * gate through a subscription to the network's events. ToJson and WriteFields both render an event
 * by its kind, one as a JSON value and one straight into a line, so a change to one needs the same
 * change in the other.
 */
#include "sdk/game_analytics/tracker.hpp"

#include "sdk/ads/network.hpp"
#include "sdk/common/log.hpp"

namespace sdk::game_analytics {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new one. The return after it serves a value outside the enum.
std::string_view Name(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "?";
}

std::string_view Name(AdAction a) {
    switch (a) {
        case AdAction::Clicked:
            return "clicked";
        case AdAction::Show:
            return "show";
        case AdAction::FailedShow:
            return "failed_show";
        case AdAction::RewardReceived:
            return "reward_received";
    }
    return "?";
}

std::string_view Name(AdType t) {
    switch (t) {
        case AdType::Banner:
            return "banner";
        case AdType::Interstitial:
            return "interstitial";
        case AdType::RewardedVideo:
            return "rewarded_video";
        case AdType::OfferWall:
            return "offer_wall";
    }
    return "?";
}

// Writes the members of the event's own kind, and ordered_json keeps them in the order they are
// assigned. A design event without a value gives just kind and name. seq and time are not among
// the members.
nlohmann::ordered_json ToJson(const Event& e) {
    nlohmann::ordered_json j;
    switch (e.kind) {
        case EventKind::Progression:
            j["kind"] = "progression";
            j["status"] = Name(e.status);
            j["first"] = e.first;
            // An absent second is left out, not written as null, which keeps it distinct from an
            // empty text.
            if (e.second) j["second"] = *e.second;
            break;
        case EventKind::Design:
            j["kind"] = "design";
            j["name"] = e.name;
            if (e.value) j["value"] = *e.value;
            break;
        case EventKind::Ad:
            j["kind"] = "ad";
            j["action"] = Name(e.action);
            j["ad_type"] = Name(e.adType);
            j["sdk"] = e.sdkName;
            j["placement"] = e.placement;
            break;
        case EventKind::Impression:
            j["kind"] = "impression";
            j["network"] = e.impression.networkName;
            j["revenue"] = e.impression.revenue;
            j["ad_unit"] = e.impression.adUnitId;
            j["format"] = e.impression.formatName();
            break;
    }
    return j;
}

// Adds its members in the same order as ToJson. The caller must have an object open in the line
// and close it afterwards.
void WriteFields(const Event& e, JsonLine& line) {
    auto text = [&](std::string_view key, std::string_view value) {
        line.Key(key);
        line.String(value);
    };
    switch (e.kind) {
        case EventKind::Progression:
            text("kind", "progression");
            text("status", Name(e.status));
            text("first", e.first);
            if (e.second) text("second", *e.second);
            break;
        case EventKind::Design:
            text("kind", "design");
            text("name", e.name);
            if (e.value) {
                line.Key("value");
                // The float is widened to double, as it is in ToJson, so 0.1f is written as
                // 0.10000000149011612.
                line.Double(*e.value);
            }
            break;
        case EventKind::Ad:
            text("kind", "ad");
            text("action", Name(e.action));
            text("ad_type", Name(e.adType));
            text("sdk", e.sdkName);
            text("placement", e.placement);
            break;
        case EventKind::Impression:
            text("kind", "impression");
            text("network", e.impression.networkName);
            line.Key("revenue");
            line.Double(e.impression.revenue);
            text("ad_unit", e.impression.adUnitId);
            text("format", e.impression.formatName());
            break;
    }
}

Tracker::Tracker(JournalOptions options) : journal_(kFileName, std::move(options)) {}

// A repeated call logs nothing and changes nothing. Events dropped before the first call are not
// brought back.
void Tracker::Initialize() {
    if (!initialized_) Logger()->info("game analytics: initialised");
    initialized_ = true;
}

// The callback holds this, so the tracker must stay at its address while subscribed. impressions_
// is destroyed before journal_, which the callback writes to.
void Tracker::SubscribeToAdImpressions(ads::Network& network) {
    impressions_ = network.allEvents().Subscribe([this](const ads::AdEvent& e) {
        // Other advert events are passed over, so shows and clicks are recorded only when the game
        // calls AdEvent.
        if (e.type != ads::AdEventType::RevenuePaid) return;
        Event event;
        event.kind = EventKind::Impression;
        event.impression = e.info;
        Accept(std::move(event));
    });
}

void Tracker::ProgressionEvent(ProgressionStatus status, std::string_view first) {
    Event e;
    e.kind = EventKind::Progression;
    e.status = status;
    e.first = first;
    Accept(std::move(e));
}

void Tracker::ProgressionEvent(ProgressionStatus status, std::string_view first,
                               std::string_view second) {
    Event e;
    e.kind = EventKind::Progression;
    e.status = status;
    e.first = first;
    // An empty text still counts as present here and is written as an empty member; the overload
    // without second writes none.
    e.second = std::string(second);
    Accept(std::move(e));
}

void Tracker::DesignEvent(std::string_view name) {
    Event e;
    e.kind = EventKind::Design;
    e.name = name;
    Accept(std::move(e));
}

void Tracker::DesignEvent(std::string_view name, float value) {
    Event e;
    e.kind = EventKind::Design;
    e.name = name;
    // Zero counts as a value: 0.0f is written as 0.0, while the overload without a value leaves
    // the member out.
    e.value = value;
    Accept(std::move(e));
}

void Tracker::AdEvent(AdAction action, AdType type, std::string_view sdkName,
                      std::string_view placement) {
    Event e;
    e.kind = EventKind::Ad;
    e.action = action;
    e.adType = type;
    // Both texts are copied into the event, so the caller's views need to last only for the call.
    e.sdkName = sdkName;
    e.placement = placement;
    Accept(std::move(e));
}

// dropped_ counts each refused event, while warned_ holds the log to one line: three early events
// give dropped() 3 and a single warning. An accepted event goes to the journal with seq and time
// still at their defaults.
void Tracker::Accept(Event event) {
    if (!initialized_) {
        ++dropped_;
        if (!warned_) Logger()->warn("game analytics: events before initialisation are dropped");
        warned_ = true;
        return;
    }
    journal_.Record(std::move(event));
}

}  // namespace sdk::game_analytics
