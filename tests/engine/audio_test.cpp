/*
 * Checks audio sources and haptics through the record that a world's default backends keep of what
 * they are told. A test acts on a source, runs the world so that its clock moves, and then
 * compares both the source's own state and the list of recorded events. The record lists what was
 * asked of the backend, so a clip that simply runs out leaves no entry. The last tests overfill
 * the records, which keep a limited number of recent events but count them all.
 */
#include "engine/audio/audio.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

using Kind = AudioEvent::Kind;

struct AudioFixture : ::testing::Test {
    // Declared first because the node and the source below are made from it.
    World w;
    Node* node = w.CreateNode("SoundManager");
    AudioSource* source = node->AddComponent<AudioSource>();
    AudioClipRef pop = AudioClip::Make("pop", 1.0f);
    AudioClipRef music = AudioClip::Make("music", 2.0f);

    // Valid while the recording backend is installed. After another backend is set, recording() is
    // null and this must not be called.
    const RecentEvents<AudioEvent>& events() { return w.audio().recording()->events(); }
    std::vector<Kind> kinds() {
        std::vector<Kind> out;
        for (auto& e : events()) out.push_back(e.kind);
        return out;
    }
    void Seconds(float s) { w.RunSeconds(s); }
};

// A backend that only counts, standing in for the window's.
struct CountingBackend : AudioBackend {
    // The world takes ownership of the backend, so the count lives in the test and is reached
    // through a pointer. It must outlive the backend's last call.
    int* plays;
    explicit CountingBackend(int* p) : plays(p) {}
    void Play(AudioSourceId, const AudioClip&, const AudioParams&) override { ++*plays; }
    void PlayOneShot(AudioSourceId, const AudioClip&, const AudioParams&) override { ++*plays; }
    void Stop(AudioSourceId) override {}
    void Pause(AudioSourceId) override {}
    void Resume(AudioSourceId) override {}
    void SetParams(AudioSourceId, const AudioParams&) override {}
};

}  // namespace

TEST_F(AudioFixture, AClipPlaysForItsLengthUnlessItLoops) {
    struct Case {
        bool loop;
        float pitch;
        // Seconds of world time after Play.
        float checkAt;
        bool playing;
    } cases[] = {
        {false, 1, 0.9f, true}, {false, 1, 1.1f, false}, {true, 1, 3.5f, true},
        {false, 2, 0.4f, true}, {false, 2, 0.6f, false}, {false, 0.5f, 1.9f, true},
    };
    for (auto c : cases) {
        source->SetClip(pop);
        source->SetLoop(c.loop);
        source->SetPitch(c.pitch);
        source->Play();
        // Pitch scales how fast the clip is used up: the 1 s clip lasts 0.5 s at pitch 2, so it
        // plays at 0.4 and is over at 0.6, and lasts 2 s at pitch 0.5. A loop is still going at
        // 3.5 s.
        Seconds(c.checkAt);
        EXPECT_EQ(source->isPlaying(), c.playing)
            << "loop " << c.loop << " pitch " << c.pitch << " at " << c.checkAt;
        // Needed between rows, since some clips are still sounding, and does no harm where the
        // clip has already ended.
        source->Stop();
        EXPECT_FALSE(source->isPlaying());
    }
}

TEST_F(AudioFixture, RecordsPlayAndStopWithClipAndTime) {
    source->SetClip(pop);
    Seconds(0.5f);
    // Read before Play: events are stamped with the world's unscaled time.
    double startedAt = w.unscaledTime();
    source->Play();
    Seconds(0.25f);
    source->Stop();
    source->Stop();  // nothing is playing: nothing to record

    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop}));
    EXPECT_EQ(events()[0].clip, "pop");
    EXPECT_EQ(events()[0].source, source->id());
    EXPECT_DOUBLE_EQ(events()[0].time, startedAt);
    EXPECT_GT(events()[1].time, startedAt);

    // An ended clip is not stopped again; a new clip stops the one playing.
    source->Play();
    // Longer than the 1 s clip, so it ends by itself and the Stop that follows has nothing to
    // record.
    Seconds(1.5f);
    source->Stop();
    // Nothing is sounding here, so this change of clip records no stop. The one made while music
    // plays does, and is the final Stop in the list.
    source->SetClip(music);
    source->Play();
    source->SetClip(pop);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(kinds(),
              (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Play, Kind::Stop}));
    EXPECT_EQ(w.audio().recording()->PlayedClips(),
              (std::vector<std::string>{"pop", "pop", "music"}));
}

TEST_F(AudioFixture, PauseHoldsThePositionUntilResumed) {
    source->SetClip(pop);
    source->Play();
    Seconds(0.5f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Longer than the whole clip: if the position moved during a pause, the clip would be over.
    Seconds(3);
    EXPECT_NEAR(source->time(), 0.5f, 0.02f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    // 0.5 s before the pause and 0.4 s after it make 0.9 s of a 1 s clip; the next 0.2 s take it
    // past the end.
    Seconds(0.4f);
    EXPECT_TRUE(source->isPlaying());
    Seconds(0.2f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::Resume}));
}

TEST_F(AudioFixture, ParameterChangesReachTheBackendWhileSounding) {
    source->SetVolume(3);  // silent source: kept, but nothing to tell
    // The value is limited to 1, even though the source is silent.
    EXPECT_EQ(source->volume(), 1);
    EXPECT_TRUE(events().empty());
    source->SetClip(music);
    source->Play();
    source->SetPitch(1.05f);
    source->SetMute(true);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::Params, Kind::Params}));
    // An event carries the full set of parameters, so the one caused by muting still shows the
    // pitch set before it.
    EXPECT_FLOAT_EQ(events()[2].params.pitch, 1.05f);
    EXPECT_TRUE(events()[2].params.mute);
    EXPECT_TRUE(source->isPlaying());  // muted sources still play
}

TEST_F(AudioFixture, OneShotsLayerOverTheClip) {
    source->SetClip(music);
    source->SetVolume(0.5f);
    source->Play();
    source->PlayOneShot(pop, 0.5f);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::PlayOneShot}));
    // The one-shot's own scale multiplies the source's volume: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(events()[1].params.volume, 0.25f);
    EXPECT_EQ(source->clip(), music);
    source->Stop();

    // With the clip stopped, the one-shot alone makes the source count as playing, for the 1 s
    // that it lasts.
    source->PlayOneShot(pop);
    Seconds(0.9f);
    EXPECT_TRUE(source->isPlaying());
    Seconds(0.2f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, DisablingStopsAndEnablingPlaysOnAwake) {
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    node->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();  // a disabled source cannot play
    EXPECT_FALSE(source->isPlaying());
    node->SetActive(true);  // playOnAwake is on by default
    EXPECT_TRUE(source->isPlaying());
    source->playOnAwake = false;
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_FALSE(source->isPlaying());
    // The stops come from switching off the node and then the component. The refused Play left no
    // entry, and enabling without playOnAwake added none.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Stop}));
}

TEST_F(AudioFixture, ACopyHasItsOwnIdentityAndStartsOnAwake) {
    Node* tpl = w.CreateTemplate("jingle");
    auto* t = tpl->AddComponent<AudioSource>();
    t->SetClip(pop);
    t->SetPitch(1.5f);
    Node* copy = w.Instantiate(*tpl);
    auto* c = copy->GetComponent<AudioSource>();
    EXPECT_TRUE(c->isPlaying());
    // A template does not start its own sound, though it has a clip and playOnAwake is on by
    // default.
    EXPECT_FALSE(t->isPlaying());
    EXPECT_NE(c->id(), t->id());
    EXPECT_NE(c->id(), source->id());
    // The single event belongs to the copy; the fixture's source has no clip and has played
    // nothing.
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].source, c->id());
    EXPECT_FLOAT_EQ(events()[0].params.pitch, 1.5f);
}

TEST_F(AudioFixture, AnInstalledBackendReceivesTheSound) {
    int plays = 0;
    w.audio().SetBackend(std::make_unique<CountingBackend>(&plays));
    // The recording backend has been replaced, so there is no record to read.
    EXPECT_EQ(w.audio().recording(), nullptr);
    source->SetClip(pop);
    source->Play();
    source->PlayOneShot(pop);
    EXPECT_EQ(plays, 2);
}

TEST(Haptics, PlaysByKindOnlyWhileEnabled) {
    World w;
    Haptics& h = w.haptics();
    ASSERT_NE(h.recording(), nullptr);
    EXPECT_TRUE(h.enabled());
    EXPECT_TRUE(h.Play(HapticKind::MediumImpact));
    w.RunSeconds(0.5f);
    h.SetEnabled(false);
    // A refused call returns false and leaves no trace in the events or the counts.
    EXPECT_FALSE(h.Play(HapticKind::Success));
    EXPECT_FALSE(h.Play(HapticKind::RigidImpact));
    h.SetEnabled(true);
    EXPECT_TRUE(h.Play(HapticKind::RigidImpact));

    auto& ev = h.recording()->events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].kind, HapticKind::MediumImpact);
    EXPECT_EQ(ev[1].kind, HapticKind::RigidImpact);
    // No frame had run before the first call, so its time is exactly 0.
    EXPECT_DOUBLE_EQ(ev[0].time, 0);
    EXPECT_NEAR(ev[1].time, 0.5, 1e-6);
    EXPECT_EQ(h.recording()->Count(HapticKind::Success), 0);
    EXPECT_EQ(HapticKindName(HapticKind::RigidImpact), "RigidImpact");
}

TEST_F(AudioFixture, TheRecordingKeepsTheMostRecentEventsAndCountsThemAll) {
    RecordingAudioBackend& rec = *w.audio().recording();
    const size_t keep = rec.events().capacity();
    // Fills the ring more than three times over, so old events have been overwritten again and
    // again.
    const size_t shots = 3 * keep + 5;
    for (size_t i = 0; i < shots; ++i)
        source->PlayOneShot(AudioClip::Make("shot" + std::to_string(i), 0.1f));
    // No frame has run, so the one-shots are still sounding and the change of volume is passed on
    // as an event.
    source->SetVolume(0.5f);
    source->PlayOneShot(music);

    ASSERT_EQ(rec.events().size(), keep);
    EXPECT_EQ(rec.events().total(), shots + 2);
    EXPECT_EQ(rec.Count(Kind::PlayOneShot), shots + 1);
    EXPECT_EQ(rec.Count(Kind::Params), 1u);
    EXPECT_EQ(rec.events().back().clip, "music");
    // With total = shots + 2, the oldest event kept has index total - keep. If keep were 8, there
    // would be 29 shots and 31 events, and the front would be shot23.
    EXPECT_EQ(rec.events().front().clip, "shot" + std::to_string(shots + 2 - keep));
    // Oldest first, whatever slot each one landed in.
    const std::vector<std::string> clips = rec.PlayedClips();
    // One of the kept events is the change of parameters, which has no place in a list of played
    // clips.
    ASSERT_EQ(clips.size(), keep - 1);
    for (size_t i = 0; i + 2 < keep; ++i)
        ASSERT_EQ(clips[i], "shot" + std::to_string(shots + 2 - keep + i)) << i;
    EXPECT_EQ(clips.back(), "music");

    // Empties the list and also resets the counts, which otherwise include events already
    // overwritten.
    rec.Clear();
    EXPECT_TRUE(rec.events().empty());
    EXPECT_EQ(rec.Count(Kind::PlayOneShot), 0u);
    // The one-shots have not run out, as no time has passed, so this is recorded as the first
    // event of a fresh list.
    source->Stop();
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Stop}));
}

TEST(Haptics, TheRecordingKeepsTheMostRecentAndCountsThemAll) {
    World w;
    RecordingHapticBackend& rec = *w.haptics().recording();
    const size_t keep = rec.events().capacity();
    const HapticKind cycle[] = {HapticKind::Success, HapticKind::Warning, HapticKind::RigidImpact};
    const size_t plays = 2 * keep + 1;
    for (size_t i = 0; i < plays; ++i) {
        w.haptics().Play(cycle[i % 3]);
        // Moves the clock between calls, so that the oldest and the newest event have different
        // times.
        w.Frame(1.f / 60);
    }
    ASSERT_EQ(rec.events().size(), keep);
    EXPECT_EQ(rec.events().back().kind, cycle[(plays - 1) % 3]);
    // Call i uses cycle[i % 3], and the oldest call kept is number plays - keep.
    EXPECT_EQ(rec.events().front().kind, cycle[(plays - keep) % 3]);
    EXPECT_LT(rec.events().front().time, rec.events().back().time);
    int counted = 0;
    for (HapticKind k : cycle) counted += rec.Count(k);
    EXPECT_EQ(counted, static_cast<int>(plays));
    // Success comes at calls 0, 3, 6 and so on, so its count is plays / 3 rounded up: 17 calls
    // would give 6.
    EXPECT_EQ(rec.Count(HapticKind::Success), static_cast<int>((plays + 2) / 3));
}
