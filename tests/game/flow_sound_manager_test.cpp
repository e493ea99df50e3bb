/*
 * Drives SoundManager through its calls and checks which clips were started, in what order, and
 * what its two audio sources are doing. Each test builds its own scene, with a fresh world, one
 * source for effects and one for music. The Sound and Music settings live in the current world's
 * run state, so a test sets them after building the scene. Clip lengths and simulated time work
 * together: a test runs the world just short of a clip's end or just past it to see what happens
 * there.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/state/game_constants.hpp"

using namespace sugarloop;

namespace {

struct SoundScene {
    engine::World world;
    SoundManager* sm = nullptr;
    engine::AudioSource* effects = nullptr;
    engine::AudioSource* music = nullptr;
    engine::AudioClipRef knife = engine::AudioClip::Make("knife", 0.5f);
    engine::AudioClipRef stack = engine::AudioClip::Make("stack", 0.5f);
    engine::AudioClipRef tune = engine::AudioClip::Make("tune", 30.f);

    SoundScene() {
        engine::Node* n = world.CreateNode("SoundManager");
        effects = n->AddComponent<engine::AudioSource>();
        music = n->AddComponent<engine::AudioSource>();
        // Neither source may start by itself, so what Played lists comes from the calls made on
        // the manager.
        effects->playOnAwake = music->playOnAwake = false;
        sm = n->AddComponent<SoundManager>();
        sm->EffectsSource = effects;
        sm->MusicSource = music;
    }
    // Clip names in the order they were started. Starting the same clip again adds another entry,
    // which is how the tests below count restarts.
    std::vector<std::string> Played() { return world.audio().recording()->PlayedClips(); }
};

}  // namespace

TEST(SoundManager, SettingsGateEffectsAndMusic) {
    struct Case {
        bool sound, music;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SoundScene s;
        // Set after the scene is built, because a new world starts with both settings off and
        // would hide values set earlier.
        GameConstants::Sound = c.sound;
        GameConstants::Music = c.music;
        s.sm->Play(s.knife);
        s.sm->PlayMusic(s.tune);
        std::vector<std::string> expected;
        if (c.sound) expected.push_back("knife");
        if (c.music) expected.push_back("tune");
        EXPECT_EQ(s.Played(), expected) << c.sound << c.music;
        EXPECT_EQ(s.effects->isPlaying(), c.sound);
        EXPECT_EQ(s.music->isPlaying(), c.music);
    }
}

TEST(SoundManager, StopMusicStopsWhateverTheSetting) {
    SoundScene s;
    GameConstants::Music = true;
    s.sm->PlayMusic(s.tune);
    ASSERT_TRUE(s.music->isPlaying());
    // Switched off while the tune is playing: if StopMusic obeyed the setting as PlayMusic does,
    // the music could no longer be stopped.
    GameConstants::Music = false;
    s.sm->StopMusic();
    EXPECT_FALSE(s.music->isPlaying());
}

TEST(SoundManager, MusicRestartsFromTheBeginning) {
    SoundScene s;
    GameConstants::Music = true;
    s.sm->PlayMusic(s.tune);
    // The tune lasts 30 seconds, so after one second it is well under way and a position near zero
    // can only come from the second PlayMusic.
    s.world.RunSeconds(1.f);
    EXPECT_GT(s.music->time(), 0.5f);
    s.sm->PlayMusic(s.tune);
    EXPECT_LT(s.music->time(), 0.01f);
    EXPECT_EQ(s.Played(), (std::vector<std::string>{"tune", "tune"}));
}

TEST(SoundManager, PauseAndResumeMusic) {
    SoundScene s;
    GameConstants::Music = true;
    s.sm->PlayMusic(s.tune);
    s.sm->PauseMusic();
    EXPECT_FALSE(s.music->isPlaying());
    s.sm->ResumeMusic();
    EXPECT_TRUE(s.music->isPlaying());
}

TEST(SoundManager, ANewEffectReplacesThePlayingOne) {
    SoundScene s;
    GameConstants::Sound = true;
    s.sm->Play(s.knife);
    // No time passes after the first call, so the 0.5 second knife is still playing when stack
    // takes over its source.
    s.sm->Play(s.stack);
    EXPECT_EQ(s.effects->clip(), s.stack);
    EXPECT_TRUE(s.effects->isPlaying());
}

TEST(SoundManager, SecondManagerRemovesItselfAndBothSurviveLoads) {
    SoundScene s;
    engine::Node* other = s.world.CreateNode("SoundManager2");
    other->AddComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance.get(), s.sm);
    // The first manager holds the slot at once, but the removal of the second one's node is
    // checked only after a frame has run.
    s.world.Frame(0.02f);
    EXPECT_FALSE(s.world.Find("SoundManager2", true));
    EXPECT_TRUE(s.world.IsPersistent(&s.sm->node()));
}

TEST(SoundManager, RandomEffectIgnoresTheSettingAndKeepsItsPitch) {
    SoundScene s;
    GameConstants::Sound = false;
    std::vector<SoundManager::Clip> clips{s.knife, s.stack};
    for (int i = 0; i < 20; ++i) {
        // The choice and the pitch are random, so each of the 20 rounds checks limits, not exact
        // values. All 20 must be listed although Sound is off and no time passes between them.
        s.sm->RandomSoundEffect(clips);
        EXPECT_GE(s.effects->pitch(), 0.95f);
        EXPECT_LE(s.effects->pitch(), 1.05f);
        EXPECT_TRUE(s.effects->clip() == s.knife || s.effects->clip() == s.stack);
    }
    EXPECT_EQ(s.Played().size(), 20u);
    s.sm->RandomSoundEffect({});  // nothing to choose from: nothing happens
    EXPECT_EQ(s.Played().size(), 20u);
}

// The effects share one channel: the fanfare is never cut by the next level's first sounds.
TEST(SoundManager, EffectsWaitForTheFanfareToEnd) {
    SoundScene s;
    GameConstants::Sound = true;
    auto fanfare = engine::AudioClip::Make("s_levelComplete", 1.5f);
    // Play with a key is given no clip, so the fanfare has to be registered under that key first.
    s.sm->SetClip(SoundKey::s_levelComplete, fanfare);
    s.sm->Play(SoundKey::s_levelComplete);
    s.world.RunSeconds(0.1f);
    s.sm->Play(s.knife);
    s.sm->Play(s.stack);  // the latest effect asked for is the one that waits
    // Now 1.1 seconds into a 1.5 second fanfare, so both effects are still held back. The next 0.6
    // seconds lead to 1.7, past the end: stack starts, and knife, which it replaced in the wait,
    // is never heard.
    s.world.RunSeconds(1.0f);
    EXPECT_EQ(s.effects->clip(), fanfare);
    EXPECT_EQ(s.Played(), (std::vector<std::string>{"s_levelComplete"}));
    s.world.RunSeconds(0.6f);
    EXPECT_EQ(s.Played(), (std::vector<std::string>{"s_levelComplete", "stack"}));
    // A fanfare asked for again restarts at once; after it an effect plays at once.
    s.sm->Play(SoundKey::s_levelComplete);
    // The second request comes with no time in between and still gets its own entry, so a fanfare
    // does not wait for itself. The 1.6 seconds that follow outlast it, leaving the channel free
    // for knife.
    s.sm->Play(SoundKey::s_levelComplete);
    s.world.RunSeconds(1.6f);
    s.sm->Play(s.knife);
    EXPECT_EQ(s.Played(), (std::vector<std::string>{"s_levelComplete", "stack", "s_levelComplete",
                                                    "s_levelComplete", "knife"}));
}

TEST(SoundManager, AWaitingEffectIsDroppedWhenSoundIsSwitchedOff) {
    SoundScene s;
    GameConstants::Sound = true;
    auto fanfare = engine::AudioClip::Make("s_levelComplete", 1.5f);
    s.sm->SetClip(SoundKey::s_levelComplete, fanfare);
    s.sm->Play(SoundKey::s_levelComplete);
    s.sm->Play(s.knife);
    // The knife was asked for while Sound was on and is still waiting. Two seconds take the world
    // past the fanfare's 1.5, so the setting has to count when the wait ends, not just when the
    // effect was requested.
    GameConstants::Sound = false;
    s.world.RunSeconds(2.f);
    EXPECT_EQ(s.Played(), (std::vector<std::string>{"s_levelComplete"}));
}
