#pragma once
// Where an analytics service keeps what it accepted: numbered in order, written as JSON lines to
// one file, and the most recent ones kept in memory (bounded, so a long run cannot grow it without
// limit). Any thread may record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sdk/common/json_line.hpp"
#include "sdk/common/json_lines.hpp"
#include "sdk/common/log.hpp"
#include "sdk/common/main_thread.hpp"

namespace sdk {

struct JournalOptions {
    // The folder of the JSON-lines files; unset: AnalyticsDirectory().
    std::optional<std::filesystem::path> directory;
    bool writeFile = true;
    // How many of the latest events are kept in memory.
    size_t memoryLimit = 4096;
    // Stamps each event with the simulated time (read by the recording thread); unset: no stamp.
    Clock clock;
};

// T has fields `seq` and `time`, a function `void WriteFields(const T&, JsonLine&)` that writes
// its members into the journal's line, and `nlohmann::ordered_json ToJson(const T&)` with the same
// members (for the summaries that read the events kept in memory).
template <class T>
class Journal {
  public:
    Journal(const std::string& fileName, JournalOptions options)
        : options_(std::move(options)), file_(FilePath(fileName, options_)) {
        if (options_.writeFile && file_.path().empty())
            Logger()->warn(
                "analytics: no state directory (XDG_STATE_HOME, HOME); {} is not written",
                fileName);
        recent_.reserve(std::min(options_.memoryLimit, kReserved));
    }

    // Hears every event as kept, in order, on the thread that records it (under the journal's
    // lock: it must not record again). Null: nobody listens.
    using Listener = std::function<void(const T&)>;
    void SetListener(Listener listener) {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
    }

    // Numbers and stamps the event, writes and keeps it.
    void Record(T event) {
        std::lock_guard lock(mutex_);
        event.seq = ++accepted_;
        event.time = options_.clock ? options_.clock() : 0.0;
        if (listener_) listener_(event);
        // Without a file there is no line to make (the simulator keeps its events in memory).
        if (!file_.path().empty()) Write(event);
        if (options_.memoryLimit == 0) return;
        if (recent_.size() < options_.memoryLimit) {
            recent_.push_back(std::move(event));
        } else {
            // Full: the oldest slot takes the new event.
            recent_[oldest_] = std::move(event);
            oldest_ = (oldest_ + 1) % recent_.size();
        }
    }

    std::vector<T> Events() const {
        std::lock_guard lock(mutex_);
        std::vector<T> out;
        out.reserve(recent_.size());
        const auto split = recent_.begin() + static_cast<std::ptrdiff_t>(oldest_);
        out.insert(out.end(), split, recent_.end());
        out.insert(out.end(), recent_.begin(), split);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        recent_.clear();
        oldest_ = 0;
    }
    // Every event accepted since the start, including those no longer in memory.
    uint64_t accepted() const {
        std::lock_guard lock(mutex_);
        return accepted_;
    }
    const std::filesystem::path& file() const { return file_.path(); }

  private:
    static constexpr size_t kReserved = 1024;

    // The line is written into a buffer kept from event to event: the same text as the
    // library's dump of {"seq", "time", ToJson(event)...}.
    void Write(const T& event) {
        line_.Begin();
        line_.Key("seq");
        line_.Uint(event.seq);
        if (options_.clock) {
            line_.Key("time");
            line_.Double(event.time);
        }
        WriteFields(event, line_);
        line_.End();
        file_.AppendLine(line_.text());
    }

    static std::filesystem::path FilePath(const std::string& name, const JournalOptions& o) {
        if (!o.writeFile) return {};
        std::filesystem::path dir = o.directory ? *o.directory : AnalyticsDirectory();
        return dir.empty() ? std::filesystem::path{} : dir / name;
    }

    JournalOptions options_;
    mutable std::mutex mutex_;
    JsonLinesFile file_;
    JsonLine line_;
    // The latest events, a ring once full (oldest_ is its start), with room made up front.
    std::vector<T> recent_;
    size_t oldest_ = 0;
    uint64_t accepted_ = 0;
    Listener listener_;
};

}  // namespace sdk
