#pragma once
// The game's sounds, made in code: each clip name maps to a kind of sound (a rising blip for
// adding to the stack, a noise burst for the knife, a bell for coins, a soft loop for music...),
// and unknown names get a short note of their own.
#include <string_view>
#include <vector>

namespace front {

enum class SoundKind {
    Blip,
    Cut,
    Bell,
    Chime,
    Fail,
    Fanfare,
    Sizzle,
    Crowd,
    Chew,
    Sparkle,
    Pop,
    Music,
    Note
};

SoundKind ClassifyClip(std::string_view clipName);
const char* SoundKindName(SoundKind kind);

// Mono samples in [-1, 1]. `lengthHint` (seconds, 0 for none) sets the length of a music loop.
std::vector<float> SynthesizeClip(std::string_view clipName, float lengthHint, int sampleRate);

}  // namespace front
