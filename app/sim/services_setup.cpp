/*
 * Builds the game's services from the command-line options and, at the end, turns what they
 * recorded into JSON for the summary. MakeServices checks the remote document and the dependency
 * status first and throws on a bad one, before any service exists. AddServices copies the advert
 * records, both analytics streams and the service log into the final object, then redacts the
 * copies.
 */
#include "services_setup.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "sdk/remote_config/document.hpp"

namespace sim {

using nlohmann::json;
using sugarloop::AdRecord;
using sugarloop::GameServices;

namespace {

// Half the range, so that code adding to the limit has room before size_t wraps.
constexpr size_t kKeepAll = std::numeric_limits<size_t>::max() / 2;

double Round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

json AdvertJson(const AdRecord& r) {
    json j = {{"time", Round3(r.time)}};
    switch (r.kind) {
        // A request returns here and carries just its name and whether it passed; calls and events
        // go on to the optional fields below, which are left out when unset or empty.
        case AdRecord::Kind::Request:
            j["request"] = r.what;
            j["passed"] = r.passed;
            return j;
        case AdRecord::Kind::Call:
            j["call"] = r.what;
            break;
        case AdRecord::Kind::Event:
            j["event"] = r.what;
            break;
    }
    if (r.format) j["format"] = sdk::ads::FormatName(*r.format);
    if (!r.network.empty()) j["network"] = r.network;
    if (r.revenue) j["revenue"] = *r.revenue;
    if (r.code) j["code"] = *r.code;
    if (!r.message.empty()) j["message"] = r.message;
    if (r.reward) j["reward"] = {{"label", r.reward->label}, {"amount", r.reward->amount}};
    return j;
}

template <class Event>
json StreamJson(const std::vector<Event>& events) {
    json out = json::array();
    for (const Event& e : events) {
        // Sequence number and time are set after ToJson, so they replace entries of the same name.
        json j = ToJson(e);
        j["seq"] = e.seq;
        j["time"] = Round3(e.time);
        out.push_back(std::move(j));
    }
    return out;
}

// Every text inside `j` as a person may read it: the ad-network unit ids that analytics events
// and advert records carry are shown by what they are, as the record shows them.
void RedactTexts(json& j, const sdk::ads::IdRedaction& redaction) {
    if (j.is_string()) {
        j = redaction(j.get<std::string>());
    } else if (j.is_structured()) {
        // Iterating an object yields its values, so keys are left as they are while nested texts
        // are reached at any depth.
        for (json& item : j) RedactTexts(item, redaction);
    }
}

}  // namespace

std::unique_ptr<GameServices> MakeServices(engine::World& world, const SessionOptions& o) {
    sugarloop::GameServicesOptions s;
    if (o.adsScript) s.adScript = sdk::ads::NetworkScript::Load(*o.adsScript);
    if (o.remoteConfig) {
        // A document the server could not serve is refused here, with the reason.
        sdk::remote_config::ParseResult parsed = sdk::remote_config::ReadDocument(*o.remoteConfig);
        // The parsed document serves as a check and is then dropped; the services receive the
        // option's own value.
        if (!parsed.document) throw std::runtime_error(parsed.error);
        s.remoteDocument = *o.remoteConfig;
    }
    auto status = sdk::services::ParseDependencyOutcome(o.services);
    if (!status)
        throw std::runtime_error("--services: \"" + o.services +
                                 "\" is not ok, fail or a dependency status name");
    s.dependencyOutcome = *status;
    s.release = sdk::services::Release::WhenReleased;
    s.dependencyCheckSeconds = o.servicesAfter;
    // The summary lists everything; analytics files are written only beside saved progress.
    s.traceLimit = o.summaryKeep.value_or(kKeepAll);
    // One option bounds both the trace and the analytics journal; without it both get kKeepAll.
    s.journal.memoryLimit = o.summaryKeep.value_or(kKeepAll);
    // With a save directory of "out", the files go to "out/analytics".
    if (o.saveDir)
        s.journal.directory = std::filesystem::path(*o.saveDir) / "analytics";
    else
        s.journal.writeFile = false;
    return std::make_unique<GameServices>(world, std::move(s));
}

void AddServices(json& final, GameServices& services) {
    json adverts = json::array();
    for (const AdRecord& r : services.ads().records()) adverts.push_back(AdvertJson(r));
    final["adverts"] = std::move(adverts);
    final["analytics"] = {{"event_analytics", StreamJson(services.eventAnalytics().Events())},
                          {"game_analytics", StreamJson(services.gameAnalytics().Events())}};
    json log = json::array();
    for (const sugarloop::ServiceLogLine& l : services.log().lines())
        log.push_back({{"time", Round3(l.time)}, {"level", l.level}, {"text", l.text}});
    final["services_log"] = std::move(log);
    // Has to come last, when the three parts are in `final`. The services' own records stay
    // unredacted.
    if (!services.redaction().empty()) {
        for (const char* part : {"adverts", "analytics", "services_log"})
            RedactTexts(final[part], services.redaction());
    }
}

}  // namespace sim
