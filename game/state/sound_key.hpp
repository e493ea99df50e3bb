#pragma once

namespace sugarloop {

// The clips of the game's sound bank, by the names the game gives them. SoundManager holds the
// bank; every sound of the game is asked for by one of these keys (or by its name).
enum class SoundKey {
    s_knifeCut,
    s_stackAdd,
    s_levelComplete,
    s_levelFail,
    s_coinAdd,
    s_music,
    s_chewingSound,
    s_crowdSound,
    s_pass,
    s_fry,
    s_thief,
    s_special,
    s_reward,
    s_addcash,
};
inline constexpr int kSoundKeyCount = static_cast<int>(SoundKey::s_addcash) + 1;

// Plays a clip of the bank as an effect through the process's SoundManager (nothing while there
// is none).
void PlaySound(SoundKey key);

}  // namespace sugarloop
