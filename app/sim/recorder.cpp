/*
 * Turns what the engine reports, and what changes in the game between frames, into JSON lines.
 * Reported events pass through ReportFields, which redacts their texts, and are written at once.
 * At the end of a frame the interface, the camera and the run state's flags are compared with
 * their last known values, and differences are written. The world is held by reference for time
 * and frame number, so it has to outlive the recorder.
 */
#include "recorder.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "app/autoplay/game_report.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "game/camera/dg_advanced_cam_follow.hpp"
#include "game/state/game_constants.hpp"

namespace sim {

using nlohmann::json;

Recorder::Recorder(const std::string& path, const engine::World& world) : world_(world) {
    if (path == "-") {
        // ownsFile_ stays false here, so the destructor flushes stdout but leaves it open for the
        // rest of the program.
        file_ = stdout;
        return;
    }
    file_ = std::fopen(path.c_str(), "w");
    if (!file_)
        throw std::runtime_error(path + ": cannot be written (" + std::strerror(errno) + ")");
    ownsFile_ = true;
}

Recorder::~Recorder() {
    if (ownsFile_)
        std::fclose(file_);
    else
        std::fflush(file_);
}

void Recorder::Write(json line) {
    const std::string text = JsonLine(line);
    std::fprintf(file_, "%s\n", text.c_str());
}

void Recorder::Report(std::string_view kind, const engine::Node* node,
                      std::initializer_list<engine::ObservedField> fields) {
    // The list's storage lives until the end of the caller's expression, so a span over it is good
    // for this call.
    ReportFields(kind, node, std::span(fields.begin(), fields.size()));
}

void Recorder::ReportFields(std::string_view kind, const engine::Node* node,
                            std::span<const engine::ObservedField> fields) {
    // The player's own pointer and keys are input, not something the game shows.
    if (kind.starts_with("input.")) return;
    // Time is rounded to four decimals, so 1.23456 is written as 1.2346.
    json line = {{"t", std::round(world_.time() * 10000.0) / 10000.0},
                 {"frame", world_.frameCount()},
                 {"kind", kind}};
    if (node) line["node"] = engine::NodePath(*node);
    // Until Redact has supplied a redaction, texts pass unchanged.
    auto text = [this](const std::string& s) { return redaction_.empty() ? s : redaction_(s); };
    auto scalar = [&](const engine::ObservedScalar& v) {
        if (const auto* s = std::get_if<std::string>(&v)) return json(text(*s));
        return std::visit([](const auto& x) { return json(x); }, v);
    };
    // A preference that holds an ad-network unit id reads as what it is, whatever it holds.
    std::optional<std::string> prefKey;
    // The key is looked up in a pass of its own because ShownPref needs it when the value is
    // reached, whatever order the fields come in.
    if (kind == "pref.set")
        for (const auto& f : fields)
            if (const auto* k = std::get_if<std::string>(&f.value); k && f.key == "key")
                prefKey = *k;
    for (const auto& f : fields) {
        // A reference into `line`, filled in below. A field keyed t, frame, kind or node would
        // replace the entry set above.
        json& out = line[std::string(f.key)];
        if (prefKey && f.key == "value" && std::holds_alternative<std::string>(f.value)) {
            out = ShownPref(*prefKey, std::get<std::string>(f.value), redaction_);
            continue;
        }
        if (const auto* list = std::get_if<engine::ObservedList>(&f.value)) {
            out = json::array();
            for (const engine::ObservedPair& p : *list)
                out.push_back({{"name", text(p.name)}, {"value", scalar(p.value)}});
        } else {
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // The visitor is compiled for the list type too, although lists took the
                    // branch above; the constexpr test keeps that case from needing a conversion
                    // to JSON.
                    if constexpr (std::is_same_v<V, std::string>)
                        out = text(v);
                    else if constexpr (!std::is_same_v<V, engine::ObservedList>)
                        out = v;
                },
                f.value);
        }
    }
    Write(std::move(line));
}

void Recorder::CompareGame() {
    // Null stands for "no camera". camera_ starts as null as well, so nothing is written until a
    // camera appears; when it goes away, a line with just time, frame and kind marks it.
    json camera = nullptr;
    if (auto* cam = sugarloop::dg_advancedCamFollow::Instance.get()) {
        json targets = json::array();
        for (const auto& t : cam->targets) targets.push_back(t ? json(t->name) : json(nullptr));
        const engine::Vector3 o = cam->generalOffset;
        // The distance is rounded to hundredths, so a drift from 7.121 to 7.123 compares equal and
        // writes no line. The offset is compared unrounded.
        camera = {{"targets", targets},
                  {"offset", json::array({o.x, o.y, o.z})},
                  {"distance", std::round(cam->framingSize() * 100.f) / 100.f},
                  {"endView", cam->endView}};
    }
    if (camera != camera_) {
        json line = {{"t", std::round(world_.time() * 10000.0) / 10000.0},
                     {"frame", world_.frameCount()},
                     {"kind", "camera"}};
        if (!camera.is_null()) line.update(camera);
        Write(std::move(line));
        camera_ = std::move(camera);
    }

    const sugarloop::RunState& s = sugarloop::RunState::Current();
    const json state = {{"IsPlayerMoving", s.IsPlayerMoving},
                        {"LevelStarted", s.LevelStarted},
                        {"LevelLoaded", s.LevelLoaded},
                        {"LevelFailed", s.LevelFailed},
                        {"bonusLevel", s.bonusLevel},
                        {"revive", s.revive},
                        {"canShowAd", s.canShowAd},
                        {"isRewardedAdReady", s.isRewardedAdReady},
                        {"isInterstitialAdReady", s.isInterstitialAdReady},
                        {"AdsRemoved", s.AdsRemoved},
                        {"magnetAd", s.magnetAd},
                        {"magnetRecieved", s.magnetRecieved},
                        {"shieldRecieved", s.shieldRecieved},
                        {"Haptic", s.Haptic},
                        {"Sound", s.Sound},
                        {"Music", s.Music}};
    // state_ is null before the first comparison, so the first call writes the whole set of flags
    // as a starting point. Later calls write those whose value differs.
    for (auto it = state.begin(); it != state.end(); ++it) {
        if (state_.is_object() && state_.contains(it.key()) && state_[it.key()] == it.value())
            continue;
        Write({{"t", std::round(world_.time() * 10000.0) / 10000.0},
               {"frame", world_.frameCount()},
               {"kind", "state"},
               {"flag", it.key()},
               {"value", it.value()}});
    }
    state_ = state;
}

void Recorder::EndOfFrame(const engine::World& world) {
    // Lines from the interface comparison come before the camera and flag lines of the same frame.
    ui_.Compare(world, *this);
    CompareGame();
}

}  // namespace sim
