#pragma once
// Where audio sources send their sound: the window plays it, the recording backend (headless
// runs and tests) writes it down.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/recent_events.hpp"

namespace engine {

using AudioSourceId = uint64_t;

struct AudioParams {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    friend bool operator==(const AudioParams&, const AudioParams&) = default;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Starts the clip from its beginning, replacing whatever the source played.
    virtual void Play(AudioSourceId source, const AudioClip& clip, const AudioParams& params) = 0;
    // Layers a clip over the source's sound; `params.volume` already holds the one-shot's scale.
    virtual void PlayOneShot(AudioSourceId source, const AudioClip& clip,
                             const AudioParams& params) = 0;
    // Silences everything the source plays.
    virtual void Stop(AudioSourceId source) = 0;
    virtual void Pause(AudioSourceId source) = 0;
    virtual void Resume(AudioSourceId source) = 0;
    // Volume, pitch, loop or mute changed; applies to what is playing.
    virtual void SetParams(AudioSourceId source, const AudioParams& params) = 0;
};

struct AudioEvent {
    enum class Kind { Play, PlayOneShot, Stop, Pause, Resume, Params };
    Kind kind;
    double time;  // the world's unscaled clock
    AudioSourceId source;
    std::string clip;  // for Play and PlayOneShot
    AudioParams params;
};

inline constexpr size_t kAudioEventKinds = static_cast<size_t>(AudioEvent::Kind::Params) + 1;

std::string_view AudioEventKindName(AudioEvent::Kind kind);

// Keeps the most recent events and counts them all.
class RecordingAudioBackend : public AudioBackend {
  public:
    explicit RecordingAudioBackend(std::function<double()> clock) : clock_(std::move(clock)) {}

    void Play(AudioSourceId s, const AudioClip& clip, const AudioParams& p) override {
        Add(AudioEvent::Kind::Play, s, clip.name, p);
    }
    void PlayOneShot(AudioSourceId s, const AudioClip& clip, const AudioParams& p) override {
        Add(AudioEvent::Kind::PlayOneShot, s, clip.name, p);
    }
    void Stop(AudioSourceId s) override { Add(AudioEvent::Kind::Stop, s, {}, {}); }
    void Pause(AudioSourceId s) override { Add(AudioEvent::Kind::Pause, s, {}, {}); }
    void Resume(AudioSourceId s) override { Add(AudioEvent::Kind::Resume, s, {}, {}); }
    void SetParams(AudioSourceId s, const AudioParams& p) override {
        Add(AudioEvent::Kind::Params, s, {}, p);
    }

    // The most recent events, oldest first.
    const RecentEvents<AudioEvent>& events() const { return events_; }
    void Clear() {
        events_.Clear();
        counts_ = {};
    }
    // Events of a kind since the start (or the last Clear), forgotten ones included.
    uint64_t Count(AudioEvent::Kind kind) const { return counts_[static_cast<size_t>(kind)]; }
    // Clips started (played or layered) among the recent events, in order.
    std::vector<std::string> PlayedClips() const;

  private:
    void Add(AudioEvent::Kind k, AudioSourceId s, std::string clip, const AudioParams& p) {
        ++counts_[static_cast<size_t>(k)];
        events_.Push({k, clock_ ? clock_() : 0.0, s, std::move(clip), p});
    }
    std::function<double()> clock_;
    RecentEvents<AudioEvent> events_;
    std::array<uint64_t, kAudioEventKinds> counts_{};
};

}  // namespace engine
