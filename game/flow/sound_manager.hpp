#pragma once
// Every sound of the game: one source for short effects, one for the background music. Honours
// the Sound and Music settings of the shared game state.
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/flow/game_constants.hpp"

namespace engine {
struct AudioClip;
class AudioSource;
}  // namespace engine

namespace sugarloop {

class SoundManager : public engine::Behaviour<SoundManager> {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    engine::Handle<engine::AudioSource> EffectsSource;
    engine::Handle<engine::AudioSource> MusicSource;
    float LowPitchRange = 0.95f;
    float HighPitchRange = 1.05f;
    // The single instance for the process; later ones remove their own node.
    static inline InstanceOf<SoundManager> Instance;

    void Awake() override;

    void Play(const Clip& clip);
    void PlayMusic(const Clip& clip);
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    void RandomSoundEffect(const std::vector<Clip>& clips);
};

}  // namespace sugarloop
