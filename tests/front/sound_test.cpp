/*
 * Checks the synthesised sound effects and music as raw samples, then the mixer that plays them.
 * The synthesiser tests turn clip names into sample buffers and measure peak, loudness, length and
 * the join between a loop's end and its start. The mixer tests pull samples out by hand, so time
 * passes in them by the number of frames asked for. A source number ties Play, PlayOneShot, Pause
 * and Stop to the same sounds, and a stopped sound leaves a tail of kFadeSamples that has to be
 * drained before silence can be expected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>

#include "engine/audio/audio_clip.hpp"
#include "front/sdl_audio.hpp"
#include "front/synth.hpp"

using front::SoundKind;

namespace {

// Largest distance from zero on either side of it; an empty buffer gives 0.
float Peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    return m;
}

TEST(SynthTest, ClipNamesMapToTheirKindOfSound) {
    const std::map<std::string, SoundKind> cases = {
        {"s_stackAdd", SoundKind::Blip},     {"s_knifeCut", SoundKind::Cut},
        {"s_coinAdd", SoundKind::Bell},      {"coin", SoundKind::Bell},
        {"s_addcash", SoundKind::Bell},      {"s_music", SoundKind::Music},
        {"s_levelFail", SoundKind::Fail},    {"s_levelComplete", SoundKind::Fanfare},
        {"s_fry", SoundKind::Sizzle},        {"s_crowdSound", SoundKind::Crowd},
        {"s_chewingSound", SoundKind::Chew}, {"s_pass", SoundKind::Chime},
        {"s_thief", SoundKind::Cut},         {"s_reward", SoundKind::Bell},
        {"s_special", SoundKind::Sparkle},   {"whatever", SoundKind::Note},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(front::ClassifyClip(name), kind)
            << name << " is " << front::SoundKindName(front::ClassifyClip(name));
}

TEST(SynthTest, ClipsAreAudibleWithinRangeAndDistinct) {
    const int rate = 22050;
    std::vector<std::vector<float>> clips;
    for (const char* name :
         {"s_stackAdd", "s_knifeCut", "s_coinAdd", "s_pass", "s_levelFail", "s_levelComplete",
          "s_fry", "s_crowdSound", "s_chewingSound", "s_special", "button", "a", "b"}) {
        SCOPED_TRACE(name);
        auto pcm = front::SynthesizeClip(name, 0, rate);
        // At 22050 samples a second this asks for more than 1102 samples, about 50 ms. It is an
        // ASSERT because back() further down must not be called on an empty buffer.
        ASSERT_GT(pcm.size(), static_cast<size_t>(rate / 20));
        EXPECT_LT(pcm.size(), static_cast<size_t>(rate * 2)) << "effects are short";
        EXPECT_GT(Peak(pcm), 0.3f);
        EXPECT_LE(Peak(pcm), 1.f);
        EXPECT_LT(std::fabs(pcm.back()), 0.05f) << "ends without a click";
        clips.push_back(std::move(pcm));
    }
    // Compares each of the 78 pairs among the 13 clips once. The short names "a" and "b" are in
    // the list so that names without a sound of their own must differ too.
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j)
            EXPECT_NE(clips[i], clips[j]) << i << " and " << j;
}

TEST(SynthTest, MusicIsASoftLoopOfWholeBars) {
    const int rate = 8000;
    auto pcm = front::SynthesizeClip("s_music", 10.f, rate);
    double seconds = static_cast<double>(pcm.size()) / rate;
    // Four beats at 96 a minute: 60 / 96 = 0.625 s a beat, so 2.5 s a bar.
    const double bar = 4 * 60.0 / 96.0;
    // The added millisecond keeps a length just under a whole bar from leaving a remainder near
    // 2.5. For example 9.9999 s becomes 10.0009 and leaves 0.0009, inside the tolerance.
    EXPECT_NEAR(std::fmod(seconds + 1e-3, bar), 0, 2e-3);
    EXPECT_NEAR(seconds, 10.0, bar);
    EXPECT_LE(Peak(pcm), 0.55f) << "music stays under the effects";
    EXPECT_LT(std::fabs(pcm.back() - pcm.front()), 0.1f) << "the loop joins without a jump";
}

// Root mean square of the samples [from, from + n) of a loop, wrapping past its end.
float LoopRms(const std::vector<float>& s, size_t from, size_t n) {
    // The buffer must not be empty and n must not be 0, since both are divided by. The sum is a
    // double so that many small squares add up without losing precision.
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(s[(from + i) % s.size()]) * s[(from + i) % s.size()];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(n)));
}

TEST(SynthTest, MusicRunsOnAcrossItsLoopPointAsAcrossAnyBarLine) {
    const int rate = 11025;
    // 10 s is exactly four bars of 2.5 s, while 32 s is 12.8 bars, so the second length has to be
    // adjusted to meet the whole-phrase check.
    for (float length : {10.f, 32.f}) {
        SCOPED_TRACE(length);
        const auto pcm = front::SynthesizeClip("s_music", length, rate);
        const size_t n = pcm.size();
        ASSERT_GT(n, static_cast<size_t>(rate));
        const double bar = 4 * 60.0 / 96.0;
        EXPECT_NEAR(static_cast<double>(n) / rate / bar,
                    std::round(static_cast<double>(n) / rate / bar), 1e-3)
            << "a whole number of bars";
        EXPECT_EQ(std::lround(static_cast<double>(n) / rate / bar) % 4, 0)
            << "whole phrases, so that the chords and the tune come round to their start";
        // Going from the last sample to the first is a step like the steps inside the clip: no
        // larger than the largest one, in value and in slope.
        float largestStep = 0, largestBend = 0;
        // The bend is the second difference, the change between two neighbouring steps. It needs
        // two earlier samples, so the loop starts at 2.
        for (size_t i = 2; i < n; ++i) {
            largestStep = std::max(largestStep, std::fabs(pcm[i] - pcm[i - 1]));
            largestBend = std::max(largestBend, std::fabs(pcm[i] - 2 * pcm[i - 1] + pcm[i - 2]));
        }
        EXPECT_LE(std::fabs(pcm.front() - pcm.back()), largestStep);
        // Two triples of samples straddle the seam: the last two with the first, and the last with
        // the first two. Both are held to the largest bend found inside.
        EXPECT_LE(std::fabs(pcm.front() - 2 * pcm[n - 1] + pcm[n - 2]), largestBend);
        EXPECT_LE(std::fabs(pcm[1] - 2 * pcm[0] + pcm[n - 1]), largestBend);
        // And the music does not drop out there: the 30 ms around the seam are as loud as the 30 ms
        // around the bar lines inside the clip.
        const size_t window = static_cast<size_t>(0.03 * rate);
        const float seam = LoopRms(pcm, n - window / 2, window);
        // A bar is 27562.5 samples at this rate and is rounded to 27563. The half sample gained
        // per bar is small against the window of 330 samples.
        const size_t barSamples = static_cast<size_t>(std::lround(bar * rate));
        float quietestBarLine = 1;
        for (size_t at = barSamples; at + window < n; at += barSamples)
            quietestBarLine = std::min(quietestBarLine, LoopRms(pcm, at - window / 2, window));
        EXPECT_GT(seam, 0.6f * quietestBarLine) << "a gap at the loop point";
        // A second floor, taken from the whole loop: if all the bar lines were nearly silent, the
        // comparison with them would prove little.
        EXPECT_GT(seam, 0.3f * LoopRms(pcm, 0, n));
    }
}

// Loudness of the part of a clip that sounds.
float Loudness(const std::vector<float>& s) {
    // Samples at or below 2% of the peak are left out, so a long quiet tail does not pull the
    // figure down. With 0.5, 0.5 and 0.005 the limit is 0.01 and the result is 0.5. In a silent
    // clip no sample passes and the result is 0.
    float m = Peak(s);
    double sum = 0;
    size_t n = 0;
    for (float v : s)
        if (std::fabs(v) > 0.02f * m) {
            sum += static_cast<double>(v) * v;
            ++n;
        }
    return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.f;
}

TEST(SynthTest, TheGamesClipsSitAtOneLevelAndMoneySoundsDiffer) {
    const int rate = 22050;
    const char* names[] = {"s_knifeCut", "s_stackAdd",     "s_levelComplete", "s_levelFail",
                           "s_coinAdd",  "s_chewingSound", "s_crowdSound",    "s_pass",
                           "s_fry",      "s_thief",        "s_special",       "s_reward",
                           "s_addcash"};
    float quietest = 1, loudest = 0;
    std::string quiet, loud;
    for (const char* name : names) {
        float l = Loudness(front::SynthesizeClip(name, 0, rate));
        if (l < quietest) quietest = l, quiet = name;
        if (l > loudest) loudest = l, loud = name;
    }
    // A silent clip would make the quietest level 0 and so fail this check as well.
    EXPECT_LT(loudest / quietest, 2.2f) << loud << " is much louder than " << quiet;
    // These names share a kind of sound, Bell for the money clips and Cut for the knife and the
    // thief, so the samples have to vary by name within a kind.
    auto coin = front::SynthesizeClip("s_coinAdd", 0, rate);
    EXPECT_NE(coin, front::SynthesizeClip("s_reward", 0, rate));
    EXPECT_NE(coin, front::SynthesizeClip("s_addcash", 0, rate));
    EXPECT_NE(front::SynthesizeClip("s_knifeCut", 0, rate),
              front::SynthesizeClip("s_thief", 0, rate));
}

class MixerTest : public ::testing::Test {
  protected:
    // Each call goes on where the last one ended, so a call whose result is dropped lets time
    // pass.
    std::vector<float> Mix(int frames) {
        std::vector<float> out(static_cast<size_t>(frames));
        mixer.Mix(out.data(), frames);
        return out;
    }
    front::SdlAudioBackend mixer{false};
    engine::AudioClip blip{"s_stackAdd", 0.2f};
    engine::AudioClip bell{"s_coinAdd", 1.f};
};

TEST_F(MixerTest, PlayReplacesTheSourcesClipOneShotsLayer) {
    mixer.Play(1, blip, {});
    mixer.Play(1, bell, {});
    EXPECT_EQ(mixer.voiceCount(), 1u);
    mixer.PlayOneShot(1, blip, {});
    mixer.PlayOneShot(1, blip, {});
    EXPECT_EQ(mixer.voiceCount(), 3u);
    EXPECT_GT(Peak(Mix(2048)), 0.1f);
    // The count drops to 0 at once, although the fading tail can still be heard; the next Mix
    // drains that tail.
    mixer.Stop(1);
    EXPECT_EQ(mixer.voiceCount(), 0u);
    Mix(front::SdlAudioBackend::kFadeSamples);
    EXPECT_EQ(Peak(Mix(512)), 0.f) << "silent once the stopped sounds have faded out";
}

// A sound stopped or replaced mid-wave fades out over a few milliseconds instead of jumping to
// silence (a click); a paused one that is stopped stays silent.
TEST_F(MixerTest, StoppedSoundsFadeOutWithoutAClick) {
    constexpr int kFade = front::SdlAudioBackend::kFadeSamples;
    for (const char* how : {"stop", "replace"}) {
        SCOPED_TRACE(how);
        // Both mixers get the same calls up to the stop, so the reference shows what the bell
        // would have gone on to play.
        front::SdlAudioBackend reference{false}, stopped{false};
        for (auto* m : {&reference, &stopped}) {
            m->Play(3, bell, {.loop = true});
            std::vector<float> lead(1000);
            m->Mix(lead.data(), 1000);
        }
        if (std::string(how) == "stop")
            stopped.Stop(3);
        else
            stopped.Play(3, blip, {.mute = true});  // the new clip is not heard
        std::vector<float> on(2 * kFade), off(2 * kFade);
        reference.Mix(on.data(), 2 * kFade);
        stopped.Mix(off.data(), 2 * kFade);
        // Near a zero crossing a hard cut would look smooth too, so the bell must be clearly away
        // from zero here.
        ASSERT_GT(std::abs(on[0]), 0.05f) << "the bell is sounding when it is stopped";
        EXPECT_NEAR(off[0], on[0], 0.01f) << "no jump at the stop";
        for (int i = 0; i < 2 * kFade; ++i) {
            ASSERT_LE(std::abs(off[i]), std::abs(on[i]) + 1e-6f) << "sample " << i;
            if (i >= kFade) {
                ASSERT_EQ(off[i], 0.f) << "sample " << i;
            }
        }
        // The second half of the fade must still sound, which a tail cut short would fail.
        EXPECT_GT(Peak({off.begin() + kFade / 2, off.begin() + kFade}), 0.f) << "a fade, not a cut";
    }
    mixer.Play(4, bell, {.loop = true});
    Mix(1000);
    mixer.Pause(4);
    mixer.Stop(4);
    EXPECT_EQ(Peak(Mix(512)), 0.f);
}

TEST_F(MixerTest, VolumeMutePauseAndLoopAreHeard) {
    mixer.Play(7, bell, {});
    float loud = Peak(Mix(4096));
    mixer.Play(7, bell, {.volume = 0.25f});
    Mix(front::SdlAudioBackend::kFadeSamples);  // the loud one fades out
    float quiet = Peak(Mix(4096));
    EXPECT_LT(quiet, loud * 0.5f);
    EXPECT_GT(quiet, 0.f);
    // Mute, and pause below, must act at once: the very next Mix has to be exactly silent, with no
    // fade drained first.
    mixer.SetParams(7, {.volume = 1, .mute = true});
    EXPECT_EQ(Peak(Mix(1024)), 0.f) << "a muted source plays silently";
    mixer.SetParams(7, {.volume = 1});
    mixer.Pause(7);
    EXPECT_EQ(Peak(Mix(1024)), 0.f);
    mixer.Resume(7);
    EXPECT_GT(Peak(Mix(1024)), 0.f);

    // A clip that does not loop ends; one that loops goes on.
    mixer.Play(8, blip, {});
    mixer.Play(9, blip, {.loop = true});
    // Takes the bell out of the count, so that the one voice left at the end is the looping blip.
    mixer.Stop(7);
    for (int i = 0; i < 10; ++i) Mix(4096);
    EXPECT_EQ(mixer.voiceCount(), 1u);
    EXPECT_GT(Peak(Mix(8192)), 0.f);
}

}  // namespace
