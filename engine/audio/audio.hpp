#pragma once
// audio/: audio clips, audio sources and haptics, all speaking to a backend: a recording one
// headless and in tests, a real one in the window, so the game plays sound the same way in both.
//
// The world's audio: the backend that audio sources speak to, and haptics.
#include <memory>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/haptics.hpp"

namespace engine {

class World;

class AudioSystem {
  public:
    explicit AudioSystem(World& world);
    ~AudioSystem();

    // The window installs a real backend; until then sound is recorded.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The recording backend, or null once another backend is installed.
    RecordingAudioBackend* recording() { return recording_; }

    AudioSourceId NewSourceId() { return nextSource_++; }
    // The clock audio runs on (the world's unscaled time).
    double clock() const;

  private:
    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    RecordingAudioBackend* recording_ = nullptr;
    AudioSourceId nextSource_ = 1;
};

}  // namespace engine
