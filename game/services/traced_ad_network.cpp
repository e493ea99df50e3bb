/*
 * Forwards advert calls to the wrapped network and turns each call, gate request and network event
 * into an AdRecord. They all go through Keep, which counts them, tells the listener and holds the
 * latest ones. Calls are recorded before they are forwarded, so whatever the network raises from
 * inside one lands after it; Show is the exception.
 */
#include "game/services/traced_ad_network.hpp"

#include <utility>

namespace sugarloop {

using sdk::ads::AdEvent;
using sdk::ads::AdEventType;
using sdk::ads::AdFormat;

TracedAdNetwork::TracedAdNetwork(sdk::ads::Network& network, sdk::Clock clock, size_t limit)
    : network_(network), clock_(std::move(clock)), limit_(limit) {
    // Subscribed before anyone else, so an event is kept before its handlers act on it.
    initializedSub_ = network_.initialized().Subscribe([this] {
        AdRecord r;
        r.time = clock_();
        r.kind = AdRecord::Kind::Event;
        r.what = "initialized";
        Keep(std::move(r));
    });
    eventsSub_ = network_.allEvents().Subscribe([this](const AdEvent& e) {
        AdRecord r;
        // The event carries its own time, so the clock is not read here as it is for calls and
        // requests.
        r.time = e.time;
        r.kind = AdRecord::Kind::Event;
        r.what = std::string(sdk::ads::EventName(e.type));
        r.format = e.format;
        if (!e.info.networkName.empty()) {
            r.network = e.info.networkName;
            // Revenue stays unset, rather than 0, for other event types and for a paid event that
            // names no network.
            if (e.type == AdEventType::RevenuePaid) r.revenue = e.info.revenue;
        }
        if (e.type == AdEventType::LoadFailed || e.type == AdEventType::DisplayFailed) {
            r.code = e.error.code;
            r.message = e.error.message;
        }
        if (e.type == AdEventType::RewardReceived) r.reward = e.reward;
        Keep(std::move(r));
    });
}

// The listener runs before the record is stored, so records() does not hold it yet although
// recorded() already counts it. With a limit of 2, keeping A, B and C leaves B and C, and
// recorded() is 3.
void TracedAdNetwork::Keep(AdRecord record) {
    ++recorded_;
    if (listener_) listener_(record);
    // Without this, a limit of 0 would call pop_front on an empty deque.
    if (limit_ == 0) return;
    if (records_.size() >= limit_) records_.pop_front();
    records_.push_back(std::move(record));
}

void TracedAdNetwork::Call(std::string what, std::optional<AdFormat> format) {
    AdRecord r;
    r.time = clock_();
    r.what = std::move(what);
    r.format = format;
    Keep(std::move(r));
}

void TracedAdNetwork::Request(std::string what, bool passed) {
    AdRecord r;
    r.time = clock_();
    r.kind = AdRecord::Kind::Request;
    r.what = std::move(what);
    r.passed = passed;
    Keep(std::move(r));
}

void TracedAdNetwork::SetKey(const sdk::ads::SdkKey& key) {
    Call("set_key");
    network_.SetKey(key);
}

void TracedAdNetwork::SetUserId(std::string userId) {
    Call("set_user_id");
    network_.SetUserId(std::move(userId));
}

void TracedAdNetwork::Initialize() {
    Call("initialize");
    network_.Initialize();
}

void TracedAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
    Call("load", format);
    network_.Load(format, adUnitId);
}

sdk::ads::ShowResult TracedAdNetwork::Show(AdFormat format, const std::string& adUnitId) {
    AdRecord r;
    // Time is taken before the call, but the record is kept after it because a refusal's error is
    // part of it. Events raised during the call therefore precede it in the list.
    r.time = clock_();
    r.what = "show";
    r.format = format;
    sdk::ads::ShowResult result = network_.Show(format, adUnitId);
    if (!result) r.message = result.error;
    Keep(std::move(r));
    return result;
}

void TracedAdNetwork::CreateView(AdFormat format, const std::string& adUnitId,
                                 sdk::ads::ViewLayout layout) {
    Call("create_view", format);
    network_.CreateView(format, adUnitId, layout);
}

void TracedAdNetwork::ShowView(AdFormat format, const std::string& adUnitId) {
    Call("show_view", format);
    // The format serves only the record; the network finds the view by its unit id.
    network_.ShowView(adUnitId);
}

void TracedAdNetwork::HideView(AdFormat format, const std::string& adUnitId) {
    Call("hide_view", format);
    network_.HideView(adUnitId);
}

void TracedAdNetwork::StartAutoRefresh(AdFormat format, const std::string& adUnitId) {
    Call("start_auto_refresh", format);
    network_.StartAutoRefresh(adUnitId);
}

}  // namespace sugarloop
