#pragma once
// Device vibration by kind, through a backend; a recording backend serves headless runs.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/recent_events.hpp"

namespace engine {

class World;

enum class HapticKind {
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    Selection
};
inline constexpr size_t kHapticKinds = static_cast<size_t>(HapticKind::Selection) + 1;

std::string_view HapticKindName(HapticKind kind);

class HapticBackend {
  public:
    virtual ~HapticBackend() = default;
    virtual void Play(HapticKind kind) = 0;
};

struct HapticEvent {
    double time;  // the world's unscaled clock
    HapticKind kind;
};

// Keeps the most recent haptics and counts them all (the window keeps this one too).
class RecordingHapticBackend : public HapticBackend {
  public:
    explicit RecordingHapticBackend(std::function<double()> clock) : clock_(std::move(clock)) {}
    void Play(HapticKind kind) override {
        ++counts_[static_cast<size_t>(kind)];
        events_.Push({clock_ ? clock_() : 0.0, kind});
    }
    // The most recent haptics, oldest first.
    const RecentEvents<HapticEvent>& events() const { return events_; }
    void Clear() {
        events_.Clear();
        counts_ = {};
    }
    // Haptics of a kind since the start (or the last Clear), forgotten ones included.
    int Count(HapticKind kind) const {
        return static_cast<int>(counts_[static_cast<size_t>(kind)]);
    }

  private:
    std::function<double()> clock_;
    RecentEvents<HapticEvent> events_;
    std::array<uint64_t, kHapticKinds> counts_{};
};

class Haptics {
  public:
    explicit Haptics(World& world);
    ~Haptics();

    // While off, Play does nothing.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    // Returns whether the haptic was sent.
    bool Play(HapticKind kind);

    void SetBackend(std::unique_ptr<HapticBackend> backend);
    HapticBackend& backend() { return *backend_; }
    // The recording backend, or null once another backend is installed.
    RecordingHapticBackend* recording() { return recording_; }

  private:
    World& world_;
    bool enabled_ = true;
    std::unique_ptr<HapticBackend> backend_;
    RecordingHapticBackend* recording_ = nullptr;
};

}  // namespace engine
