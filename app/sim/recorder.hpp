#pragma once
// --record: one JSON line per change a player could notice, in order, each with the simulated
// time and the frame. The engine reports through its observer; the recorder adds what only the
// game knows (camera targets and framing, the shared game state's flags) by comparing them once
// a frame; the services (adverts, both analytics streams) report as they act. Recording only reads:
// the game plays the same with or without it.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/observer.hpp"
#include "engine/ui/ui_watch.hpp"
#include "sdk/ads/ads_config.hpp"

namespace sim {

class Recorder : public engine::Observer {
  public:
    // "-" writes to stdout. Throws when the file cannot be written.
    Recorder(const std::string& path, const engine::World& world);
    ~Recorder() override;
    void Report(std::string_view kind, const engine::Node* node,
                std::initializer_list<engine::ObservedField> fields) override;
    void ReportFields(std::string_view kind, const engine::Node* node,
                      std::span<const engine::ObservedField> fields) override;
    void EndOfFrame(const engine::World& world) override;
    // From now on no line names these ids or the key (a preference may hold one).
    void Redact(sdk::ads::IdRedaction redaction) { redaction_ = std::move(redaction); }

  private:
    void Write(nlohmann::json line);
    void CompareGame();
    void CompareScreens();

    const engine::World& world_;
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    engine::UiWatch ui_;
    nlohmann::json camera_, state_;
    nlohmann::json screenKeys_ = nlohmann::json::object();
    sdk::ads::IdRedaction redaction_;
};

}  // namespace sim
