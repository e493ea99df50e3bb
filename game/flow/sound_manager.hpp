#pragma once
// Every sound of the game: the clip bank (the clips by the names the game gives them), one
// source for short effects and one for the background music. Honours the Sound and Music
// settings of the shared game state. The effects share one channel, so the level-complete
// fanfare would be cut by the next level's first sound a frame after it starts: while it sounds,
// a new effect waits (the latest one asked for) and plays when the fanfare ends.
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/state/game_constants.hpp"

namespace engine {
struct AudioClip;
class AudioSource;
}  // namespace engine

namespace sugarloop {

using SoundClip = std::shared_ptr<const engine::AudioClip>;

class SoundManager : public engine::Behaviour<SoundManager> {
  public:
    using Clip = SoundClip;

    engine::Handle<engine::AudioSource> EffectsSource;
    engine::Handle<engine::AudioSource> MusicSource;
    float LowPitchRange = 0.95f;
    float HighPitchRange = 1.05f;
    // The single instance for the process; later ones remove their own node.
    static inline InstanceOf<SoundManager> Instance;

    // The names of the bank's clips, in the order of SoundKey.
    static constexpr std::array<std::string_view, kSoundKeyCount> kClipNames = {
        "s_knifeCut", "s_stackAdd",     "s_levelComplete", "s_levelFail", "s_coinAdd",
        "s_music",    "s_chewingSound", "s_crowdSound",    "s_pass",      "s_fry",
        "s_thief",    "s_special",      "s_reward",        "s_addcash"};
    static std::optional<SoundKey> KeyOf(std::string_view clipName);

    void Awake() override;
    void Update() override;

    // The clip bank: filled by the scene, read by key or name.
    void SetClip(SoundKey key, Clip clip) { bank_[Index(key)] = std::move(clip); }
    const Clip& GetClip(SoundKey key) const { return bank_[Index(key)]; }
    // Unknown names log an error and give no clip.
    Clip GetClip(std::string_view clipName) const;

    void Play(const Clip& clip);
    void Play(SoundKey key) { Play(GetClip(key)); }
    void Play(std::string_view clipName) { Play(GetClip(clipName)); }
    void PlayMusic(const Clip& clip);
    void PlayMusic(SoundKey key) { PlayMusic(GetClip(key)); }
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    void RandomSoundEffect(const std::vector<Clip>& clips);

  private:
    static size_t Index(SoundKey key) { return static_cast<size_t>(key); }
    bool FanfareSounding() const;
    void PlayNow(const Clip& clip);
    std::array<Clip, kSoundKeyCount> bank_{};
    Clip waiting_;  // the effect asked for while the fanfare sounds
};

}  // namespace sugarloop
