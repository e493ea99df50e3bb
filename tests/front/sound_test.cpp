/*
 * Checks the game's made-up sounds from clip name to mixed samples. The first tests classify names
 * and synthesize clips as float samples, which are then measured for peak, length, loudness and
 * difference from each other. The mixer tests start, change and stop voices by source number and
 * pull samples out with Mix, so what is heard can be judged without listening. Voices move on as
 * samples are pulled, so the order of Mix calls and changes matters within a test.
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

// Takes the absolute value, so a swing below zero counts as much as one above; an empty clip gives
// 0.
float Peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    return m;
}

TEST(SynthTest, ClipNamesMapToTheirKindOfSound) {
    // The last entry is the fallback: a name that fits no known sound still gets a kind, Note.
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
    // At this rate the length limits below are 1102 samples, about 50 ms, and 44100 samples, two
    // seconds.
    const int rate = 22050;
    std::vector<std::vector<float>> clips;
    for (const char* name :
         {"s_stackAdd", "s_knifeCut", "s_coinAdd", "s_pass", "s_levelFail", "s_levelComplete",
          "s_fry", "s_crowdSound", "s_chewingSound", "s_special", "button", "a", "b"}) {
        SCOPED_TRACE(name);
        auto pcm = front::SynthesizeClip(name, 0, rate);
        ASSERT_GT(pcm.size(), static_cast<size_t>(rate / 20));
        EXPECT_LT(pcm.size(), static_cast<size_t>(rate * 2)) << "effects are short";
        EXPECT_GT(Peak(pcm), 0.3f);
        EXPECT_LE(Peak(pcm), 1.f);
        EXPECT_LT(std::fabs(pcm.back()), 0.05f) << "ends without a click";
        clips.push_back(std::move(pcm));
    }
    // Compares each pair once, 78 pairs for the 13 clips. The names "a" and "b" are in the list so
    // that names with no meaning have to sound different too.
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j)
            EXPECT_NE(clips[i], clips[j]) << i << " and " << j;
}

TEST(SynthTest, MusicIsASoftLoopOfWholeBars) {
    const int rate = 8000;
    auto pcm = front::SynthesizeClip("s_music", 10.f, rate);
    double seconds = static_cast<double>(pcm.size()) / rate;
    // Four beats at 96 a minute last 2.5 seconds, so the 10 seconds asked for are four bars.
    const double bar = 4 * 60.0 / 96.0;
    // The added millisecond lets a length a hair under a whole bar wrap round to nearly 0 instead
    // of leaving nearly 2.5. With the tolerance of 2 ms the loop may be up to 1 ms short or long.
    EXPECT_NEAR(std::fmod(seconds + 1e-3, bar), 0, 2e-3);
    EXPECT_NEAR(seconds, 10.0, bar);
    EXPECT_LE(Peak(pcm), 0.55f) << "music stays under the effects";
    EXPECT_LT(std::fabs(pcm.back() - pcm.front()), 0.1f) << "the loop joins without a jump";
}

// Loudness of the part of a clip that sounds.
float Loudness(const std::vector<float>& s) {
    // Root mean square over the samples above 2% of the peak, so gaps and faded tails do not make
    // a clip seem quieter: 0.5, 0, -0.5, 0 gives 0.5 and not 0.35. A silent clip has no such
    // sample and gives 0.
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
    // The starting values are the ends of the range, so the first clip normally replaces both; the
    // names are kept for the failure message.
    float quietest = 1, loudest = 0;
    std::string quiet, loud;
    for (const char* name : names) {
        float l = Loudness(front::SynthesizeClip(name, 0, rate));
        if (l < quietest) quietest = l, quiet = name;
        if (l > loudest) loudest = l, loud = name;
    }
    // A ratio of 2.2 is about 7 dB. A silent clip would make the ratio infinite and so fail here
    // as well.
    EXPECT_LT(loudest / quietest, 2.2f) << loud << " is much louder than " << quiet;
    auto coin = front::SynthesizeClip("s_coinAdd", 0, rate);
    EXPECT_NE(coin, front::SynthesizeClip("s_reward", 0, rate));
    EXPECT_NE(coin, front::SynthesizeClip("s_addcash", 0, rate));
    EXPECT_NE(front::SynthesizeClip("s_knifeCut", 0, rate),
              front::SynthesizeClip("s_thief", 0, rate));
}

// The tests pull the samples themselves, so time in the mixer passes by frames asked for and not
// by the clock.
class MixerTest : public ::testing::Test {
  protected:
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
    // The second Play took the place of the first voice on source 1. One-shots add to it, giving
    // three voices, and one Stop on the source has to end them all.
    EXPECT_EQ(mixer.voiceCount(), 1u);
    mixer.PlayOneShot(1, blip, {});
    mixer.PlayOneShot(1, blip, {});
    EXPECT_EQ(mixer.voiceCount(), 3u);
    EXPECT_GT(Peak(Mix(2048)), 0.1f);
    mixer.Stop(1);
    EXPECT_EQ(mixer.voiceCount(), 0u);
    EXPECT_EQ(Peak(Mix(512)), 0.f);
}

TEST_F(MixerTest, VolumeMutePauseAndLoopAreHeard) {
    mixer.Play(7, bell, {});
    float loud = Peak(Mix(4096));
    // Playing on the same source replaces the loud voice, so the quiet peak is not measured on top
    // of it. A volume of 0.25 only has to stay under half, which leaves room for how the mixer
    // shapes its output.
    mixer.Play(7, bell, {.volume = 0.25f});
    float quiet = Peak(Mix(4096));
    EXPECT_LT(quiet, loud * 0.5f);
    EXPECT_GT(quiet, 0.f);
    mixer.SetParams(7, {.volume = 1, .mute = true});
    EXPECT_EQ(Peak(Mix(1024)), 0.f) << "a muted source plays silently";
    // The parameters are passed as a whole: leaving out `mute` sets it back to its default, which
    // lifts the mute from before.
    mixer.SetParams(7, {.volume = 1});
    mixer.Pause(7);
    EXPECT_EQ(Peak(Mix(1024)), 0.f);
    mixer.Resume(7);
    EXPECT_GT(Peak(Mix(1024)), 0.f);

    // A clip that does not loop ends; one that loops goes on.
    mixer.Play(8, blip, {});
    mixer.Play(9, blip, {.loop = true});
    // The bell has to go first, or it could be counted with the others. The ten mixes then pull
    // 40960 frames, enough for the short blip on source 8 to end, and the one voice left is the
    // loop on source 9.
    mixer.Stop(7);
    for (int i = 0; i < 10; ++i) Mix(4096);
    EXPECT_EQ(mixer.voiceCount(), 1u);
    EXPECT_GT(Peak(Mix(8192)), 0.f);
}

}  // namespace
