#pragma once
// A component that plays clips through the world's audio backend. Playback follows the world's
// unscaled clock: a clip ends after its length divided by the pitch, unless it loops. Disabling
// the source or its node stops it; enabling it plays the clip again when playOnAwake is set.
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSource : public Behaviour<AudioSource> {
  public:
    AudioSource() = default;
    // A copy has the same settings and clip, but its own identity and is silent.
    AudioSource(const AudioSource& o);

    bool playOnAwake = true;

    const AudioClipRef& clip() const { return clip_; }
    // A new clip stops the source.
    void SetClip(AudioClipRef clip);
    float volume() const { return params_.volume; }
    void SetVolume(float v);  // 0 … 1
    float pitch() const { return params_.pitch; }
    void SetPitch(float p);  // playback speed; not negative
    bool loop() const { return params_.loop; }
    void SetLoop(bool loop);
    bool mute() const { return params_.mute; }
    void SetMute(bool mute);  // a muted source still plays, silently
    const AudioParams& params() const { return params_; }

    // Plays the clip from its start (nothing without a clip).
    void Play();
    // Layers a clip over the source's own sound at volume × volumeScale.
    void PlayOneShot(AudioClipRef clip, float volumeScale = 1);
    void Stop();
    void Pause();
    void UnPause();

    // The clip or a one-shot is sounding (paused is not playing).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position in the clip in seconds (wraps while looping).
    float time() const;

    // This source's identity towards the backend.
    AudioSourceId id() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Voice {
        AudioClipRef clip;
        double anchor = 0;  // clock time at which the voice's position was `position`
        double position = 0;
        bool active = false;
    };
    double Now() const;
    AudioBackend& backend() const;
    double PositionOf(const Voice& v) const;
    bool Sounding(const Voice& v, bool loops) const;
    void Rebase();  // fixes positions before the pitch or pause state changes
    void SendParams();

    AudioClipRef clip_;
    AudioParams params_;
    Voice main_;
    std::vector<Voice> shots_;
    bool paused_ = false;
    mutable AudioSourceId id_ = 0;
};

}  // namespace engine
