/*
 * Plays effects through one source and music through another. An effect asked for during the
 * level-complete fanfare goes into a single waiting slot, which Update empties once the fanfare
 * has ended. The Sound and Music flags are read at the moment of playing, so callers set them
 * first.
 */
#include "game/flow/sound_manager.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "game/state/game_constants.hpp"

namespace sugarloop {

void SoundManager::Awake() {
    if (!Instance.Claim(this)) world().Destroy(&node());
    world().DontDestroyOnLoad(&node());
}

void PlaySound(SoundKey key) {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->Play(key);
}

// A name's position in kClipNames is its SoundKey value, so the two orders must match.
std::optional<SoundKey> SoundManager::KeyOf(std::string_view clipName) {
    for (size_t i = 0; i < kClipNames.size(); ++i)
        if (kClipNames[i] == clipName) return static_cast<SoundKey>(i);
    return std::nullopt;
}

SoundManager::Clip SoundManager::GetClip(std::string_view clipName) const {
    if (std::optional<SoundKey> key = KeyOf(clipName)) return GetClip(*key);
    engine::Log::Error("SoundManager: no clip is called '{}'", clipName);
    return nullptr;
}

bool SoundManager::FanfareSounding() const {
    const Clip& fanfare = GetClip(SoundKey::s_levelComplete);
    return fanfare && EffectsSource && EffectsSource->clip() == fanfare &&
           EffectsSource->isPlaying();
}

// The fanfare itself never waits. If two effects are requested while it sounds, the second
// replaces the first in the slot and just that one is heard. Any effect played at once also clears
// the slot.
void SoundManager::Play(const Clip& clip) {
    if (!GameConstants::Sound || !EffectsSource) return;
    if (clip && clip != GetClip(SoundKey::s_levelComplete) && FanfareSounding()) {
        waiting_ = clip;
        return;
    }
    waiting_ = nullptr;
    PlayNow(clip);
}

// Needs a valid EffectsSource; both callers test it first.
void SoundManager::PlayNow(const Clip& clip) {
    EffectsSource->SetClip(clip);
    EffectsSource->Play();
}

void SoundManager::Update() {
    if (!waiting_ || FanfareSounding()) return;
    // The slot is emptied before the setting is checked, so an effect held while sound was
    // switched off is dropped, not kept for later.
    Clip next = std::move(waiting_);
    waiting_ = nullptr;
    // The setting may have been switched off while the effect waited.
    if (GameConstants::Sound && EffectsSource) PlayNow(next);
}

void SoundManager::PlayMusic(const Clip& clip) {
    if (!GameConstants::Music || !MusicSource) return;
    MusicSource->SetClip(clip);
    MusicSource->Play();
}

void SoundManager::StopMusic() {
    if (MusicSource) MusicSource->Stop();
}

void SoundManager::PauseMusic() {
    if (MusicSource) MusicSource->Pause();
}

void SoundManager::ResumeMusic() {
    if (MusicSource) MusicSource->UnPause();
}

void SoundManager::RandomSoundEffect(const std::vector<Clip>& clips) {
    if (clips.empty() || !EffectsSource) return;
    waiting_ = nullptr;
    auto& rng = world().random();
    // The upper end is excluded, so the index stays inside the list; the empty list has already
    // returned.
    int index = rng.Range(0, static_cast<int>(clips.size()));
    EffectsSource->SetPitch(rng.Range(LowPitchRange, HighPitchRange));
    EffectsSource->SetClip(clips[static_cast<size_t>(index)]);
    EffectsSource->Play();
}

}  // namespace sugarloop
