#pragma once
// Device vibration by kind, through a backend; a recording backend serves headless runs.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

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

class RecordingHapticBackend : public HapticBackend {
  public:
    explicit RecordingHapticBackend(std::function<double()> clock) : clock_(std::move(clock)) {}
    void Play(HapticKind kind) override { events_.push_back({clock_ ? clock_() : 0.0, kind}); }
    const std::vector<HapticEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }
    int Count(HapticKind kind) const;

  private:
    std::function<double()> clock_;
    std::vector<HapticEvent> events_;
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
