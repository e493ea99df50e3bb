/*
 * Folds repeated log warnings into one counted line per kind. The constructor hooks a sink into
 * the engine's logger, points the services' logging at the same logger and, unless verbose, mutes
 * the other sinks; the destructor undoes this. In between, the sink collects messages in a map
 * that Report prints and empties.
 */
#include "app/level_table/log_tally.hpp"

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "engine/core/log.hpp"
#include "sdk/common/log.hpp"

namespace sugarloop::levels {

class LogTally::Sink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::map<std::string, Kind> kinds;

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (msg.level < spdlog::level::warn) return;
        const std::string text(msg.payload.data(), msg.payload.size());
        const auto name = spdlog::level::to_string_view(msg.level);
        std::string key(name.data(), name.size());
        key += ' ';
        // Builds the kind's key: "slot 12 took 340 ms" logged as a warning becomes "warning slot #
        // took # ms". A whole run of digits gives a single '#', so 7 and 1234 fall into the same
        // kind.
        for (size_t i = 0; i < text.size(); ++i) {
            if (std::isdigit(static_cast<unsigned char>(text[i]))) {
                key += '#';
                while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
                    ++i;
            } else {
                key += text[i];
            }
        }
        Kind& k = kinds[key];
        // A new key starts with count 0, so only its first message is kept as the sample text.
        if (k.count++ == 0) {
            k.level.assign(name.data(), name.size());
            k.first = text;
        }
    }
    void flush_() override {}
};

namespace {

// The sinks that print: the tally silences them unless verbose.
void Printing(bool on) {
    // The tally's own sink is recognised by its type and left on, so it goes on counting while the
    // others are off.
    for (auto& s : engine::Log::Get().sinks())
        if (std::dynamic_pointer_cast<LogTally::Sink>(s) == nullptr)
            s->set_level(on ? spdlog::level::trace : spdlog::level::off);
}

}  // namespace

LogTally::LogTally(bool verbose) : sink_(std::make_shared<Sink>()), verbose_(verbose) {
    engine::Log::Get().sinks().push_back(sink_);
    // The services log through the engine's logger, as in the game.
    sdk::SetLogger(std::shared_ptr<spdlog::logger>(&engine::Log::Get(), [](spdlog::logger*) {}));
    if (!verbose_) Printing(false);
}

LogTally::~LogTally() {
    sdk::SetLogger(nullptr);
    auto& sinks = engine::Log::Get().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    Printing(true);
}

const std::map<std::string, LogTally::Kind>& LogTally::kinds() const {
    return sink_->kinds;
}

// The map sorts by key, which starts with the level's name, so errors come before warnings.
// Clearing it lets a second call print only what came later.
void LogTally::Report() {
    for (const auto& [key, k] : sink_->kinds)
        std::fprintf(stderr, "sugarloop-levels: %d x %s \"%s\"%s\n", k.count, k.level.c_str(),
                     k.first.c_str(), verbose_ || k.count == 1 ? "" : " (--verbose prints each)");
    sink_->kinds.clear();
}

}  // namespace sugarloop::levels
