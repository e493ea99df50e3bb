/*
 * Turns a clip name into mono samples by rule: the name is brought to a plain form, matched
 * against word lists for a kind of sound, and the recipe of that kind is played into a Track.
 * Tone, Bell and NoiseBurst add into the Track's buffer, so sounds can overlap. Balanced or Done
 * then scales the sum and moves the samples out, which ends that Track's use. A hash of the name
 * seeds the noise and shapes the note given to unmatched names. No clock or outside state is read,
 * so the same arguments give the same samples.
 */
#include "front/synth.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace front {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// FNV-1a over the bytes, wrapping at 32 bits. Changing it changes how the noisy clips and the
// unmatched names sound.
uint32_t Hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// A xorshift generator with values from -1 to 1. The state must not be zero: shifts and
// exclusive-ors of zero stay zero, and Next would then return -1 for good.
struct Noise {
    uint32_t s;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.f - 1.f;
    }
};

// Equal temperament with note 69 at 440 Hz; twelve notes more double it, so 81 gives 880 Hz and 57
// gives 220 Hz.
float Midi(float note) {
    return 440.f * std::pow(2.f, (note - 69.f) / 12.f);
}

struct Track {
    std::vector<float> pcm;
    int rate;
    // However short the length, one sample is kept, so that the modulo in At has something to
    // divide by.
    Track(float seconds, int r) : pcm(static_cast<size_t>(std::max(1.f, seconds * r))), rate(r) {}
    // A looping track: what sounds past the end goes on from the start, so that the end joins
    // the start as smoothly as any two bars join.
    bool wrap = false;
    float seconds() const { return static_cast<float>(pcm.size()) / rate; }
    // Without `wrap` the index is not checked here; Tone asks Inside first.
    float& At(size_t i) { return pcm[wrap ? i % pcm.size() : i]; }
    bool Inside(size_t i) const { return wrap || i < pcm.size(); }
    // A tone with an attack and an exponential decay, added at `start` seconds.
    void Tone(float start, float freq, float dur, float amp, float decay, float harmonics = 0.f,
              float sweepTo = 0.f, float attack = 0.004f) {
        // Times become whole samples, rounded down. `start` must not be negative, since the result
        // is unsigned.
        size_t a = static_cast<size_t>(start * rate), n = static_cast<size_t>(dur * rate);
        float phase = 0;
        for (size_t i = 0; i < n && Inside(a + i); ++i) {
            float t = static_cast<float>(i) / rate;
            float f = sweepTo > 0 ? freq + (sweepTo - freq) * (t / dur) : freq;
            // The phase is summed step by step instead of being computed from t, so a sweep bends
            // without jumps. With freq 520, sweepTo 1240 and dur 0.15 the frequency is 880
            // halfway, at 0.075 s.
            phase += kTwoPi * f / rate;
            // Three factors: a linear attack, the decay, and a fade over the last 10 ms. The first
            // and the last bring the tone up from zero and back to it, because a jump there would
            // be heard as a click.
            float env =
                std::min(1.f, t / attack) * std::exp(-t * decay) * std::min(1.f, (dur - t) / 0.01f);
            float v = std::sin(phase) + harmonics * 0.5f * std::sin(2 * phase) +
                      harmonics * 0.25f * std::sin(3 * phase);
            At(a + i) += amp * env * v;
        }
    }
    // A bell: inharmonic partials with their own decays.
    void Bell(float start, float freq, float amp) {
        // Higher partials are quieter and die sooner: their decay rates run 4, 7, 10 and 13 per
        // second.
        const float ratio[] = {1.f, 2.76f, 5.40f, 8.93f};
        const float level[] = {1.f, 0.5f, 0.25f, 0.12f};
        for (int k = 0; k < 4; ++k)
            Tone(start, freq * ratio[k], 0.9f, amp * level[k], 4.f + 3.f * k);
    }
    // Filtered noise: `colour` near 1 is dark, near 0 bright.
    void NoiseBurst(float start, float dur, float amp, float decay, float colour, uint32_t seed) {
        // Setting the lowest bit keeps the generator's state away from zero.
        Noise nz{seed | 1u};
        size_t a = static_cast<size_t>(start * rate), n = static_cast<size_t>(dur * rate);
        float lp = 0;
        // Unlike Tone, this stops at the end of the buffer even when `wrap` is set.
        for (size_t i = 0; i < n && a + i < pcm.size(); ++i) {
            float t = static_cast<float>(i) / rate;
            // A one-pole low-pass: the new value keeps `colour` of the last one. This also takes
            // level away (at 0.85 about 0.28 of it is left), which the factor of 3 below makes up
            // for in dark noise.
            lp = lp * colour + nz.Next() * (1 - colour);
            float env =
                std::min(1.f, t / 0.003f) * std::exp(-t * decay) * std::min(1.f, (dur - t) / 0.01f);
            pcm[a + i] += amp * env * lp * (colour > 0.5f ? 3.f : 1.f);
        }
    }
    // Scaled to a loudness (the root mean square over the part that sounds), so that clips of
    // different kinds sit at the same level; the peak stays within 0.35 … 0.9.
    std::vector<float> Balanced(float loudness) {
        // The peak comes first: it sets the threshold for what counts as sounding and the limits
        // of the gain.
        float m = 0;
        for (float v : pcm) m = std::max(m, std::fabs(v));
        // Silence has no level to scale and would divide by zero below, so it goes out as it is.
        if (m <= 0) return std::move(pcm);
        double sum = 0;
        size_t n = 0;
        for (float v : pcm)
            if (std::fabs(v) > 0.02f * m) {
                sum += static_cast<double>(v) * v;
                ++n;
            }
        const float rms = n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : m;
        // With a peak of 0.8, an rms of 0.25 and a loudness of 0.2 the gain is 0.8 and the peak
        // ends at 0.64. A spiky clip may need a gain that lifts its peak beyond 0.9; the clamp
        // holds it there and the clip stays quieter than asked.
        const float gain = std::clamp(loudness / rms, 0.35f / m, 0.9f / m);
        for (float& v : pcm) v *= gain;
        return std::move(pcm);
    }
    // Scales by the peak alone, whatever the loudness; Music uses it. Like Balanced, it moves the
    // samples out and leaves the Track without them.
    std::vector<float> Done(float peak = 0.8f) {
        float m = 0;
        for (float v : pcm) m = std::max(m, std::fabs(v));
        if (m > 0)
            for (float& v : pcm) v *= peak / m;
        return std::move(pcm);
    }
};

// Lower-casing comes before the prefix test, so "S_Coin", "s_coin" and "coin" become one name with
// one hash and one sound. The cast to unsigned char is needed because tolower is undefined for
// negative values other than EOF.
std::string Normalise(std::string_view name) {
    std::string n;
    for (char c : name) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (n.starts_with("s_")) n.erase(0, 2);
    return n;
}

// A plain substring search anywhere in the name. The words must be in lower case, since the name
// is.
bool Has(const std::string& n, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (n.find(w) != std::string::npos) return true;
    return false;
}

std::vector<float> Music(float seconds, int rate) {
    // A gentle loop: a pentatonic arpeggio over soft pad chords, 96 beats per minute, whole
    // phrases of four bars (the chord cycle and the melody's turn both last a phrase). Pads swell
    // in and overlap the next chord, and every tail that rings past the end is laid over the
    // start, so the loop point is no different from any other bar line.
    const float beat = 60.f / 96.f, bar = 4 * beat;
    // A bar is 2.5 s and a phrase 10 s, so the wish is rounded to whole phrases: 24 s gives two,
    // 26 s gives three, and a very short wish still gives one.
    const int phrases = std::max(1, static_cast<int>(std::lround(seconds / (4 * bar))));
    const int bars = 4 * phrases;
    Track t(static_cast<float>(bars) * bar, rate);
    // The constructor cuts off a fraction of a sample; rounding keeps the loop as close as it can
    // be to the length of its bars.
    t.pcm.resize(static_cast<size_t>(std::lround(static_cast<double>(bars) * bar * rate)));
    // Must be set before the notes are added, or the tails past the end would be lost.
    t.wrap = true;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int melody[8] = {72, 74, 76, 79, 76, 74, 72, 67};
    for (int b = 0; b < bars; ++b) {
        const float at = static_cast<float>(b) * bar;
        const int* ch = chords[b % 4];
        for (int k = 0; k < 3; ++k)
            t.Tone(at, Midi(static_cast<float>(ch[k])), bar + 0.35f, 0.09f, 0.35f, 0.3f, 0.f,
                   0.12f);
        for (int s = 0; s < 8; ++s) {
            // The melody starts two steps further on with each bar: bars 0 to 3 begin on 72, 76,
            // 76 and 72, and bar 4 is back at the first step.
            int note = melody[(s + b * 2) % 8];
            t.Tone(at + static_cast<float>(s) * beat * 0.5f, Midi(static_cast<float>(note)),
                   beat * 0.9f, 0.15f, 5.f, 0.2f, 0.f, 0.006f);
        }
        // The bass is the chord's first note two octaves down, struck on the first and third
        // beats.
        const float root = Midi(static_cast<float>(ch[0] - 24));
        t.Tone(at, root, 2 * beat + 0.15f, 0.22f, 1.2f, 0.f, 0.f, 0.02f);
        t.Tone(at + 2 * beat, root, 2 * beat + 0.15f, 0.18f, 1.2f, 0.f, 0.f, 0.02f);
    }
    return t.Done(0.5f);
}

}  // namespace

// The first list that matches wins, so a new word has to be checked against the lists above it:
// "coin_pickup" holds both "coin" and "pick" and becomes a Bell because that list comes earlier. A
// name without a known word is a Note.
SoundKind ClassifyClip(std::string_view clipName) {
    std::string n = Normalise(clipName);
    // Most specific words first ("chewing" holds "win", "addcash" holds "add").
    if (Has(n, {"music", "theme", "loop", "bgm"})) return SoundKind::Music;
    if (Has(n, {"chew", "eat", "bite"})) return SoundKind::Chew;
    if (Has(n, {"crowd", "cheer", "applause"})) return SoundKind::Crowd;
    if (Has(n, {"knife", "cut", "saw", "thief"})) return SoundKind::Cut;
    if (Has(n, {"coin", "cash", "money", "reward", "prize"})) return SoundKind::Bell;
    if (Has(n, {"fail", "lose", "gameover"})) return SoundKind::Fail;
    if (Has(n, {"complete", "victory", "win"})) return SoundKind::Fanfare;
    if (Has(n, {"fry", "bake", "smoke", "sizzle"})) return SoundKind::Sizzle;
    if (Has(n, {"special", "filled", "magic", "unlock", "sparkle"})) return SoundKind::Sparkle;
    if (Has(n, {"pass", "gate", "ding"})) return SoundKind::Chime;
    if (Has(n, {"stack", "add", "attach", "pick"})) return SoundKind::Blip;
    if (Has(n, {"click", "button", "tap", "pop"})) return SoundKind::Pop;
    return SoundKind::Note;
}

const char* SoundKindName(SoundKind k) {
    switch (k) {
        case SoundKind::Blip:
            return "blip";
        case SoundKind::Cut:
            return "cut";
        case SoundKind::Bell:
            return "bell";
        case SoundKind::Chime:
            return "chime";
        case SoundKind::Fail:
            return "fail";
        case SoundKind::Fanfare:
            return "fanfare";
        case SoundKind::Sizzle:
            return "sizzle";
        case SoundKind::Crowd:
            return "crowd";
        case SoundKind::Chew:
            return "chew";
        case SoundKind::Sparkle:
            return "sparkle";
        case SoundKind::Pop:
            return "pop";
        case SoundKind::Music:
            return "music";
        case SoundKind::Note:
            return "note";
    }
    return "note";
}

std::vector<float> SynthesizeClip(std::string_view clipName, float lengthHint, int rate) {
    const uint32_t h = Hash(Normalise(clipName));
    switch (ClassifyClip(clipName)) {
        case SoundKind::Music:
            // A hint of one second or less counts as none and gives 20 s, which is two phrases.
            return Music(lengthHint > 1.f ? lengthHint : 20.f, rate);
        case SoundKind::Blip: {
            // In this and the following recipes the Track is at least as long as the last sound in
            // it, here 0.16 s for a tone of 0.15 s. What runs past the end is dropped, and its
            // fade-out with it.
            Track t(0.16f, rate);
            // A bright rising "bloop" with a sparkle on top.
            t.Tone(0, 520, 0.15f, 0.8f, 14.f, 0.3f, 1240);
            t.Tone(0.05f, 1560, 0.1f, 0.2f, 30.f);
            return t.Balanced(0.2f);
        }
        case SoundKind::Cut: {
            Track t(0.30f, rate);
            // The word list of Cut holds "thief" too; such names are told apart here.
            if (Has(Normalise(clipName), {"thief"})) {
                // A sneaky swipe: a quick whoosh and two falling plucks.
                t.NoiseBurst(0, 0.2f, 0.6f, 12.f, 0.6f, h);
                t.Tone(0.06f, Midi(64), 0.1f, 0.5f, 20.f, 0.4f);
                t.Tone(0.15f, Midi(59), 0.14f, 0.5f, 16.f, 0.4f);
                return t.Balanced(0.2f);
            }
            // A swish and a soft thunk.
            t.NoiseBurst(0, 0.28f, 0.9f, 16.f, 0.15f, h);
            t.Tone(0, 180, 0.12f, 0.4f, 25.f, 0, 90);
            return t.Balanced(0.22f);
        }
        case SoundKind::Bell: {
            Track t(1.3f, rate);
            const std::string n = Normalise(clipName);
            // One word list brought these names here and now they split again. Prizes are tested
            // before money, so a name that holds both rings as a prize.
            if (Has(n, {"reward", "prize"})) {
                // A rising run of bells for a prize.
                const float notes[] = {84, 88, 91, 96};
                for (int i = 0; i < 4; ++i)
                    t.Bell(0.09f * static_cast<float>(i), Midi(notes[i]), 0.5f);
            } else if (Has(n, {"cash", "money"})) {
                // Ka-ching: the drawer's click, then two bells.
                t.NoiseBurst(0, 0.04f, 0.8f, 60.f, 0.3f, h);
                t.Bell(0.05f, Midi(83), 0.6f);
                t.Bell(0.12f, Midi(90), 0.5f);
            } else {
                t.Bell(0, Midi(88), 0.7f);
                t.Bell(0.08f, Midi(95), 0.5f);
            }
            return t.Balanced(0.15f);
        }
        case SoundKind::Chime: {
            Track t(0.45f, rate);
            t.Tone(0, Midi(79), 0.2f, 0.6f, 9.f, 0.2f);
            t.Tone(0.09f, Midi(84), 0.35f, 0.6f, 8.f, 0.2f);
            return t.Balanced(0.18f);
        }
        case SoundKind::Fail: {
            Track t(1.0f, rate);
            // Falling notes with the last one held; it ends at 0.91 s, inside the Track.
            const float notes[] = {67, 63, 60, 55};
            for (int i = 0; i < 4; ++i)
                t.Tone(i * 0.17f, Midi(notes[i]), i == 3 ? 0.4f : 0.18f, 0.6f, 4.f, 0.6f);
            return t.Balanced(0.2f);
        }
        case SoundKind::Fanfare: {
            Track t(1.4f, rate);
            const float notes[] = {60, 64, 67, 72};
            for (int i = 0; i < 4; ++i)
                t.Tone(i * 0.11f, Midi(notes[i]), i == 3 ? 0.7f : 0.2f, 0.6f, 3.f, 0.5f);
            t.Bell(0.44f, Midi(84), 0.3f);
            return t.Balanced(0.2f);
        }
        case SoundKind::Sizzle: {
            Track t(0.7f, rate);
            // Hot oil: crackles over a soft hiss.
            t.NoiseBurst(0, 0.7f, 0.5f, 3.f, 0.05f, h);
            for (int i = 0; i < 7; ++i)
                t.NoiseBurst(0.05f + 0.09f * static_cast<float>(i), 0.02f, 0.9f, 80.f, 0.1f,
                             h + 17u * static_cast<uint32_t>(i));
            return t.Balanced(0.13f);
        }
        case SoundKind::Crowd: {
            Track t(1.8f, rate);
            // The bursts last 0.9 s and start 0.17 s apart, so the last begins while the first
            // still sounds and they merge into one swell.
            for (int i = 0; i < 6; ++i)
                t.NoiseBurst(i * 0.17f, 0.9f, 0.5f, 2.5f, 0.7f, h + static_cast<uint32_t>(i));
            return t.Balanced(0.14f);
        }
        case SoundKind::Chew: {
            Track t(0.8f, rate);
            // Bursts of 0.12 s placed 0.19 s apart leave gaps, so the bites are heard one by one.
            for (int i = 0; i < 4; ++i)
                t.NoiseBurst(i * 0.19f, 0.12f, 0.8f, 30.f, 0.85f, h + static_cast<uint32_t>(i));
            return t.Balanced(0.18f);
        }
        case SoundKind::Sparkle: {
            Track t(0.6f, rate);
            const float notes[] = {84, 88, 91, 96};
            for (int i = 0; i < 4; ++i) t.Tone(i * 0.06f, Midi(notes[i]), 0.3f, 0.4f, 10.f);
            return t.Balanced(0.15f);
        }
        case SoundKind::Pop: {
            Track t(0.09f, rate);
            t.Tone(0, 900, 0.08f, 0.8f, 40.f, 0, 400);
            return t.Balanced(0.2f);
        }
        case SoundKind::Note:
            break;
    }
    // A short note of a pentatonic scale picked by the name.
    const int scale[] = {0, 2, 4, 7, 9};
    // Different parts of the hash pick pitch, octave, harmonics and tuning. For a hash of 23, 23 %
    // 5 = 3 picks 7 and bit 4 is set and adds 12, so the note is 91; the higher bits are zero,
    // which leaves a pure sine without detuning.
    float note = 72.f + static_cast<float>(scale[h % 5] + 12 * static_cast<int>((h >> 4) % 2));
    // The widest detuning is 63 steps, a factor of 1.0315 or about half a semitone.
    float detune =
        1.f + static_cast<float>((h >> 12) % 64) * 0.0005f;  // names that share a note still differ
    Track t(0.3f, rate);
    t.Tone(0, Midi(note) * detune, 0.28f, 0.7f, 10.f, static_cast<float>((h >> 8) % 3) * 0.3f);
    return t.Balanced(0.18f);
}

}  // namespace front
