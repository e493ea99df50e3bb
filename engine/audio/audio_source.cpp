/*
 * Tracks by arithmetic what a source is playing and tells the backend about each change, without
 * asking it for a position. Each voice, the main clip or a layered one-shot, stores a position and
 * the clock time it was true, and the present position is worked out from these on demand. Pitch
 * and the paused flag are shared by all voices, so Rebase must run before either changes. Ended
 * voices are not announced; they simply stop counting as sounding, and ended one-shots are erased
 * at the next play.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Voices, the paused flag and the id are left at their defaults, so the copy draws its own id on
// first use.
AudioSource::AudioSource(const AudioSource& o)
    : Behaviour<AudioSource>(o), playOnAwake(o.playOnAwake), clip_(o.clip_), params_(o.params_) {}

AudioSourceId AudioSource::id() const {
    // 0 means no id yet; the audio system hands them out from 1.
    if (!id_) id_ = world().audio().NewSourceId();
    return id_;
}

double AudioSource::Now() const {
    return world().audio().clock();
}
AudioBackend& AudioSource::backend() const {
    return world().audio().backend();
}

double AudioSource::PositionOf(const Voice& v) const {
    if (paused_) return v.position;
    // With position 1, anchor 10, pitch 1.5 and the clock at 12, the voice is at 1 + 2 × 1.5 = 4
    // seconds.
    return v.position + (Now() - v.anchor) * params_.pitch;
}

bool AudioSource::Sounding(const Voice& v, bool loops) const {
    if (!v.active || !v.clip) return false;
    // A looping voice has no end, but one of zero length never sounds.
    if (loops) return v.clip->length > 0;
    return PositionOf(v) < v.clip->length;
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    if (Sounding(main_, params_.loop)) return true;
    return std::any_of(shots_.begin(), shots_.end(),
                       [&](const Voice& v) { return Sounding(v, false); });
}

float AudioSource::time() const {
    if (!main_.active || !main_.clip) return 0;
    double pos = PositionOf(main_);
    double len = main_.clip->length;
    if (len <= 0) return 0;
    if (params_.loop) return static_cast<float>(std::fmod(pos, len));
    return static_cast<float>(std::min(pos, len));
}

// While paused, PositionOf returns the stored position, so only the anchor moves and the paused
// time is not counted as played.
void AudioSource::Rebase() {
    double now = Now();
    auto fix = [&](Voice& v) {
        v.position = PositionOf(v);
        v.anchor = now;
    };
    fix(main_);
    for (auto& s : shots_) fix(s);
}

void AudioSource::SendParams() {
    // A silent source sends nothing, since the next Play passes all the parameters. Paused is
    // tested apart because isPlaying is false then.
    if (isPlaying() || paused_) backend().SetParams(id(), params_);
}

void AudioSource::SetClip(AudioClipRef clip) {
    if (clip == clip_) return;
    // Stops before the clip is replaced, so that the stop report names the old one.
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
    // Not-a-number fails the comparison and becomes 0.
    v = v >= 0 ? std::min(v, 1.f) : 0.f;
    if (v == params_.volume) return;
    params_.volume = v;
    SendParams();
}

void AudioSource::SetPitch(float p) {
    p = p >= 0 ? p : 0.f;
    if (p == params_.pitch) return;
    // Must precede the new pitch: two seconds played at pitch 1 would otherwise read as four once
    // the pitch is 2.
    Rebase();
    params_.pitch = p;
    SendParams();
}

void AudioSource::SetLoop(bool loop) {
    if (loop == params_.loop) return;
    // A clip that has already ended stays ended; a looping clip finishes its current pass.
    Rebase();
    // Without the first branch, turning looping on would revive an ended clip. In the second, 7.5
    // seconds into a 2-second loop becomes 1.5, leaving half a second to play.
    if (main_.active && main_.clip) {
        double len = main_.clip->length;
        if (!params_.loop && main_.position >= len)
            main_.active = false;
        else if (params_.loop && len > 0)
            main_.position = std::fmod(main_.position, len);
    }
    params_.loop = loop;
    SendParams();
}

void AudioSource::SetMute(bool mute) {
    if (mute == params_.mute) return;
    params_.mute = mute;
    SendParams();
}

void AudioSource::Play() {
    if (!clip_) return;
    if (!isActiveAndEnabled()) {
        Log::Warn("cannot play a disabled audio source on '{}'", node().name);
        return;
    }
    std::erase_if(shots_, [&](const Voice& v) { return !Sounding(v, false); });
    if (paused_) {
        // Re-anchors the remaining one-shots at their frozen positions before the flag is cleared.
        Rebase();
        paused_ = false;
    }
    main_ = {clip_, Now(), 0, true};
    backend().Play(id(), *clip_, params_);
    if (Observer* o = world().observer())
        o->Report("audio.play", &node(),
                  {{"clip", clip_->name}, {"loop", params_.loop}, {"oneShot", false}});
}

void AudioSource::PlayOneShot(AudioClipRef clip, float volumeScale) {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Log::Warn("cannot play a disabled audio source on '{}'", node().name);
        return;
    }
    // The pause belongs to the whole source, so a one-shot also resumes a paused main clip.
    UnPause();
    std::erase_if(shots_, [&](const Voice& v) { return !Sounding(v, false); });
    shots_.push_back({clip, Now(), 0, true});
    AudioParams p = params_;
    // The scale may exceed 1, but the result may not: 0.8 × 1.5 is sent as 1.
    p.volume = std::clamp(params_.volume * volumeScale, 0.f, 1.f);
    p.loop = false;
    backend().PlayOneShot(id(), *clip, p);
    if (Observer* o = world().observer())
        o->Report("audio.play", &node(),
                  {{"clip", clip->name}, {"loop", false}, {"oneShot", true}});
}

void AudioSource::Stop() {
    // Read before the state is cleared, as afterwards it would be false. A source that is already
    // silent sends and reports nothing.
    bool sounding = isPlaying() || paused_;
    main_.active = false;
    shots_.clear();
    paused_ = false;
    if (sounding) backend().Stop(id());
    if (sounding)
        if (Observer* o = world().observer())
            o->Report("audio.stop", &node(), {{"clip", clip_ ? clip_->name : std::string()}});
}

void AudioSource::Pause() {
    // A silent source cannot be paused, so paused_ means that something was sounding.
    if (paused_ || !isPlaying()) return;
    Rebase();
    paused_ = true;
    backend().Pause(id());
}

void AudioSource::UnPause() {
    if (!paused_) return;
    Rebase();
    paused_ = false;
    backend().Resume(id());
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    // This also drops a pause: a source disabled while paused does not pick up where it was when
    // enabled again.
    Stop();
}

}  // namespace engine
