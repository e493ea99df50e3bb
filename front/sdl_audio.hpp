#pragma once
// The window's sound: an engine audio backend that mixes synthesised clips through SDL.
// Every call comes from the main thread; the mixer runs on SDL's audio thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace front {

class SdlAudioBackend : public engine::AudioBackend {
  public:
    // Opens the default output device; ok() is false (and everything is silent) when there is
    // none or `openDevice` is false (tests call Mix themselves).
    explicit SdlAudioBackend(bool openDevice = true);
    ~SdlAudioBackend() override;
    bool ok() const { return device_ != 0; }

    void Play(engine::AudioSourceId source, const engine::AudioClip& clip,
              const engine::AudioParams& params) override;
    void PlayOneShot(engine::AudioSourceId source, const engine::AudioClip& clip,
                     const engine::AudioParams& params) override;
    void Stop(engine::AudioSourceId source) override;
    void Pause(engine::AudioSourceId source) override;
    void Resume(engine::AudioSourceId source) override;
    void SetParams(engine::AudioSourceId source, const engine::AudioParams& params) override;

    // While muted the output is silent and every voice holds its place.
    void SetMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

    // Mixes `frames` mono samples into `out` (the audio callback's work; public for tests).
    void Mix(float* out, int frames);
    // The voices still playing for their sources (not those fading out after a stop).
    size_t voiceCount() const;
    static constexpr int kRate = 44100;
    // A stopped or replaced sound fades out over these samples (about 6 ms).
    static constexpr int kFadeSamples = 256;

  private:
    struct Voice {
        engine::AudioSourceId source;
        std::shared_ptr<const std::vector<float>> pcm;
        double position = 0;
        float volume = 1, pitch = 1;
        bool loop = false, mute = false, paused = false, oneShot = false;
        int fadeLeft = -1;  // samples left of the fade-out; -1 while not fading
    };
    static constexpr engine::AudioSourceId kNoSource = ~engine::AudioSourceId{0};
    void FadeOut(Voice& v);
    std::shared_ptr<const std::vector<float>> Clip(const engine::AudioClip& clip);
    static void Callback(void* self, uint8_t* stream, int len);

    uint32_t device_ = 0;
    std::atomic<bool> muted_{false};
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<float>>> clips_;
};

}  // namespace front
