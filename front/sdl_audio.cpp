/*
 * Keeps a list of voices that the engine's calls edit and Mix turns into samples. Play and
 * PlayOneShot fetch samples through Clip and add a voice; Stop and a new Play hand old voices to
 * FadeOut, and Mix drops them once they have run out. The voice list is shared between the main
 * thread and SDL's audio thread, so mutex_ guards it; clips_ is touched only on the main thread
 * and needs no lock.
 */
#include "front/sdl_audio.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "front/synth.hpp"

namespace front {

SdlAudioBackend::SdlAudioBackend(bool openDevice) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::Warn("No sound: {}", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    // The final 0 allows no changes to the format, so SDL converts where the device differs and
    // Mix can count on mono floats at kRate. The device opens paused, hence the unpausing below.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        engine::Log::Warn("No sound device: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_) {
        // Closing comes first: it ends the callback before the voices and the mutex it uses are
        // destroyed.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::shared_ptr<const std::vector<float>> SdlAudioBackend::Clip(const engine::AudioClip& clip) {
    auto it = clips_.find(clip.name);
    if (it != clips_.end()) return it->second;
    auto pcm =
        std::make_shared<const std::vector<float>>(SynthesizeClip(clip.name, clip.length, kRate));
    clips_.emplace(clip.name, pcm);
    return pcm;
}

void SdlAudioBackend::Play(engine::AudioSourceId source, const engine::AudioClip& clip,
                           const engine::AudioParams& p) {
    // Fetched before locking, as synthesising a new clip under the lock could hold up the audio
    // thread.
    auto pcm = Clip(clip);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.source == source && !v.oneShot) FadeOut(v);
    voices_.push_back({source, std::move(pcm), 0, p.volume, p.pitch, p.loop, p.mute, false, false});
}

void SdlAudioBackend::PlayOneShot(engine::AudioSourceId source, const engine::AudioClip& clip,
                                  const engine::AudioParams& p) {
    auto pcm = Clip(clip);
    std::lock_guard lock(mutex_);
    voices_.push_back({source, std::move(pcm), 0, p.volume, p.pitch, false, p.mute, false, true});
}

void SdlAudioBackend::Stop(engine::AudioSourceId source) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.source == source) FadeOut(v);
}

// The caller must hold mutex_; the voice stays in the list until Mix erases it.
void SdlAudioBackend::FadeOut(Voice& v) {
    // A sound cut off mid-wave clicks: it fades out over a few milliseconds instead, and no
    // longer answers to its source.
    // A paused one is silent already and simply goes.
    if (v.paused)
        v.fadeLeft = 0;
    else if (v.fadeLeft < 0)
        v.fadeLeft = kFadeSamples;
    v.source = kNoSource;
}

void SdlAudioBackend::Pause(engine::AudioSourceId source) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.source == source) v.paused = true;
}

void SdlAudioBackend::Resume(engine::AudioSourceId source) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.source == source) v.paused = false;
}

void SdlAudioBackend::SetParams(engine::AudioSourceId source, const engine::AudioParams& p) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.source != source) continue;
        v.mute = p.mute;
        v.pitch = p.pitch;
        // One-shots keep the scale they were started with; the source's own clip follows all.
        if (!v.oneShot) {
            v.volume = p.volume;
            v.loop = p.loop;
        }
    }
}

size_t SdlAudioBackend::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(),
                                             [](const Voice& v) { return v.fadeLeft < 0; }));
}

void SdlAudioBackend::Mix(float* out, int frames) {
    std::fill(out, out + frames, 0.f);
    // Returns before any position moves, so unmuting picks up where the sound was; a voice's own
    // mute only zeroes its gain and lets it run on.
    if (muted_) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.paused) continue;
        const auto& pcm = *v.pcm;
        const double n = static_cast<double>(pcm.size());
        float gain = v.mute ? 0.f : std::clamp(v.volume, 0.f, 1.f);
        double step = std::max(0.f, v.pitch);
        for (int i = 0; i < frames; ++i) {
            if (v.position >= n) {
                if (!v.loop || n == 0) break;
                // Keeps the overshoot, so a loop stays in step: position 100.5 in a clip of 100
                // samples becomes 0.5.
                v.position = std::fmod(v.position, n);
            }
            size_t k = static_cast<size_t>(v.position);
            float frac = static_cast<float>(v.position - static_cast<double>(k));
            // Blends neighbouring samples: position 2.25 gives three quarters of sample 2 and one
            // quarter of sample 3. After the last sample comes the first when looping, else the
            // last again.
            float a = pcm[k], b = pcm[k + 1 < pcm.size() ? k + 1 : (v.loop ? 0 : k)];
            float g = gain;
            if (v.fadeLeft >= 0) {
                if (v.fadeLeft == 0) break;
                // Runs from 256/257 down to 1/257, so neither end jumps; at 0 the voice is silent
                // and gets erased below.
                g *= static_cast<float>(v.fadeLeft--) / static_cast<float>(kFadeSamples + 1);
            }
            out[i] += g * (a + (b - a) * frac);
            v.position += step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        return v.fadeLeft == 0 || (!v.loop && v.position >= static_cast<double>(v.pcm->size()));
    });
    // A soft limiter keeps stacked sounds from clipping.
    for (int i = 0; i < frames; ++i) out[i] = std::tanh(out[i]);
}

// SDL gives len in bytes: 4096 of them are 1024 mono float samples.
void SdlAudioBackend::Callback(void* self, uint8_t* stream, int len) {
    static_cast<SdlAudioBackend*>(self)->Mix(reinterpret_cast<float*>(stream),
                                             len / static_cast<int>(sizeof(float)));
}

}  // namespace front
