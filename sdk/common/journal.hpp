#pragma once
// Where an analytics service keeps what it accepted: numbered in order, written as JSON lines to
// one file, and the most recent ones kept in memory (bounded, so a long run cannot grow it without
// limit). Any thread may record.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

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

// T has fields `seq` and `time` and a function `nlohmann::ordered_json ToJson(const T&)`.
template <class T>
class Journal {
  public:
    Journal(const std::string& fileName, JournalOptions options)
        : options_(std::move(options)), file_(FilePath(fileName, options_)) {
        if (options_.writeFile && file_.path().empty())
            Logger()->warn(
                "analytics: no state directory (XDG_STATE_HOME, HOME); {} is not written",
                fileName);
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
        if (options_.memoryLimit > 0) {
            if (recent_.size() >= options_.memoryLimit) recent_.pop_front();
            recent_.push_back(std::move(event));
        }
    }

    std::vector<T> Events() const {
        std::lock_guard lock(mutex_);
        return {recent_.begin(), recent_.end()};
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        recent_.clear();
    }
    // Every event accepted since the start, including those no longer in memory.
    uint64_t accepted() const {
        std::lock_guard lock(mutex_);
        return accepted_;
    }
    const std::filesystem::path& file() const { return file_.path(); }

  private:
    void Write(const T& event) {
        nlohmann::ordered_json line{{"seq", event.seq}};
        if (options_.clock) line["time"] = event.time;
        nlohmann::ordered_json fields = ToJson(event);
        for (auto& [k, v] : fields.items()) line[k] = v;
        // A text that is not UTF-8 (a stored ad-unit id, a level name) is written with U+FFFD in
        // place of its bad bytes rather than throwing.
        file_.Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }

    static std::filesystem::path FilePath(const std::string& name, const JournalOptions& o) {
        if (!o.writeFile) return {};
        std::filesystem::path dir = o.directory ? *o.directory : AnalyticsDirectory();
        return dir.empty() ? std::filesystem::path{} : dir / name;
    }

    JournalOptions options_;
    mutable std::mutex mutex_;
    JsonLinesFile file_;
    std::deque<T> recent_;
    uint64_t accepted_ = 0;
    Listener listener_;
};

}  // namespace sdk
