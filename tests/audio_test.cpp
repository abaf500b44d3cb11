// Audio: the playback model through the real engine frame loop (null device),
// the mixer's decibel rules, the device-follows-model contract (a recording
// device), and the OpenAL backend on OpenAL Soft's null output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"

using namespace engine;

namespace {

// One engine step. Expected frame counts below come from it: 4 s of clip is 4 * 60 = 240 frames, a
// 1 s delay is 60.
constexpr double FRAME = 1.0 / 60.0;

// Runs an action on one chosen frame and records, per frame, whether the source
// reported playing in Update.
class PlayProbe : public Component {
public:
    AudioSource* source = nullptr;
    // Compared with Time::FrameCount(). The default of -1 keeps the action from firing until
    // CountPlayingFrames sets a real frame.
    int actionFrame = -1;
    std::function<void(AudioSource&)> action;
    // Frame numbers rather than a bare count, so a gap in playback can be told from a short run.
    std::vector<int> playingFrames;

    // The action runs before the reading, so the frame that calls Play is itself recorded as
    // playing. Swapping the two lines would shift the runs that CountPlayingFrames checks by one
    // frame.
    void Update() override {
        if (Time::FrameCount() == actionFrame && action) action(*source);
        if (source->IsPlaying()) playingFrames.push_back(Time::FrameCount());
    }
};

// Records every call the system makes, so tests can see the device follow the model.
class RecordingDevice : public AudioDevice {
public:
    struct Call {
        std::string what;
        VoiceId voice = NO_VOICE;
        double position = 0.0;
        VoiceParams params;
    };
    // Not owned. The device lives inside the AudioSystem and may still record stops while that is
    // torn down, so the vector has to outlive it.
    std::vector<Call>* calls;
    // Goes up by one per start and is not reused, so a restarted voice gets a new id and its calls
    // can be told from those of the voice before it.
    VoiceId next = 1;

    explicit RecordingDevice(std::vector<Call>* _calls) : calls(_calls) {}
    const char* GetName() const override { return "recording"; }
    VoiceId StartVoice(const AudioClip&, double _position, const VoiceParams& _params) override {
        calls->push_back({"start", next, _position, _params});
        return next++;
    }
    // The position of a "params" entry is just a 0.0 filler. Read positions from "start" and
    // "seek" entries.
    void SetVoiceParams(VoiceId _voice, const VoiceParams& _params) override {
        calls->push_back({"params", _voice, 0.0, _params});
    }
    void SeekVoice(VoiceId _voice, double _position) override { calls->push_back({"seek", _voice, _position, {}}); }
    // A stop for NO_VOICE is dropped, so counting "stop" entries counts real voices ended and not
    // harmless calls.
    void StopVoice(VoiceId _voice) override {
        if (_voice != NO_VOICE) calls->push_back({"stop", _voice, 0.0, {}});
    }
    void StopAllVoices() override { calls->push_back({"stopall", NO_VOICE, 0.0, {}}); }
    void ReleaseClip(uint64_t) override { calls->push_back({"release", NO_VOICE, 0.0, {}}); }
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    // Shutdown comes before the echo is switched back on, so log lines written during teardown
    // stay out of the test output. It also copes with tests that have already shut down, since
    // resetting an empty unique_ptr does nothing.
    void TearDown() override {
        Shutdown();
        Log::SetEcho(true);
    }

    void Shutdown() {
        // The engine goes first because it was given a raw pointer to the audio system in Start.
        // The other order would leave it holding a dead system while it destroys its scene.
        engine_.reset();
        audio_.reset();
    }

    // Builds a fresh engine, audio system and one-speaker scene. With no argument the system is
    // handed a null pointer instead of a device. Tests that loop over cases pair this with
    // Shutdown, so no playback state carries from one case to the next.
    void Start(std::unique_ptr<AudioDevice> _device = nullptr) {
        engine_ = std::make_unique<Engine>();
        audio_ = std::make_unique<AudioSystem>(std::move(_device));
        // Registered before the scene loads, so the system is already in place when the
        // AudioSource is created.
        engine_->AddSystem(audio_.get());
        // LoadScene runs this callback before it returns, which is why source_ can be used right
        // after it. The callback captures this, so the fixture has to outlive the engine.
        engine_->RegisterScene(0, [this](Scene& _scene) {
            speaker_ = _scene.CreateObject("Speaker");
            source_ = speaker_->AddComponent<AudioSource>();
            probe_ = speaker_->AddComponent<PlayProbe>();
            probe_->source = source_;
        });
        engine_->LoadScene(0);
        source_->SetClip(clip4_);
    }

    void RunFrames(int _count) {
        for (int i = 0; i < _count; ++i) engine_->RunFrame(FRAME);
    }

    // Plays on the next frame via `_action`, then runs `_frames` frames; returns
    // how many frames reported playing, checking they were one unbroken run
    // starting with the action's frame.
    int CountPlayingFrames(std::function<void(AudioSource&)> _action, int _frames) {
        // The action is set for the coming frame, so it runs inside Update as game code would, not
        // between frames.
        probe_->actionFrame = Time::FrameCount() + 1;
        probe_->action = std::move(_action);
        // Drops frames left from an earlier call, so one test can measure several runs in a row.
        probe_->playingFrames.clear();
        RunFrames(_frames);
        const auto& frames = probe_->playingFrames;
        // With an action on frame 5, the entries must read 5, 6, 7 and so on. A late start or a
        // gap breaks the match at that index. An empty list passes here, so callers must check the
        // returned count.
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], probe_->actionFrame + static_cast<int>(i)) << "playing frames are not one run";
        return static_cast<int>(frames.size());
    }

    std::vector<RecordingDevice::Call> calls_;  // outlives the device that records into it
    // 4 s at 60 frames per second is 240 frames at pitch 1. Silence is enough, because these tests
    // measure time and gain, not sound.
    AudioClipPtr clip4_ = AudioClip::CreateSilent("four", 1, 8000, 4.0);
    AudioClipPtr clip1_ = AudioClip::CreateSilent("one", 1, 8000, 1.0);
    // Declared before engine_, so implicit destruction, which runs in reverse order, also destroys
    // the engine first, as Shutdown does.
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Engine> engine_;
    // This and the next two pointers refer to objects owned by the scene. They are set by each
    // Start and dangle after Shutdown.
    GameObject* speaker_ = nullptr;
    AudioSource* source_ = nullptr;
    PlayProbe* probe_ = nullptr;
};

TEST_F(AudioTest, FourSecondClipPlaysForFourSecondsOfRealTime) {
    struct Case {
        float timeScale;
        float pitch;
        int frames;
    };
    // Expected frames are 240 / pitch whatever the time scale: pitch 2 gives 120 and pitch 0.5
    // gives 480. The cases at scale 0 show that a paused game does not hold the audio.
    for (const Case c : {Case{1.0f, 1.0f, 240}, Case{0.0f, 1.0f, 240}, Case{0.25f, 1.0f, 240},
                         Case{1.0f, 2.0f, 120}, Case{0.0f, 2.0f, 120}, Case{1.0f, 0.5f, 480}}) {
        Start();
        Time::SetTimeScale(c.timeScale);
        source_->SetPitch(c.pitch);
        // 600 frames is more than the longest case of 480, so the clip ends within the run and the
        // checks below see the finished state.
        const int playing = CountPlayingFrames([](AudioSource& _s) { _s.Play(); }, 600);
        EXPECT_EQ(playing, c.frames) << "time scale " << c.timeScale << ", pitch " << c.pitch;
        EXPECT_FALSE(source_->IsPlaying());
        EXPECT_EQ(source_->GetTime(), 0.0f) << "a finished clip should rewind";
        Shutdown();
    }
}

TEST_F(AudioTest, PitchAtOrBelowZeroHoldsThePosition) {
    // NaN is in the list because comparisons with it are false, so a plain "pitch <= 0" test would
    // let it through.
    for (const float pitch : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Start();
        source_->SetPitch(pitch);
        source_->Play();
        RunFrames(600);
        EXPECT_TRUE(source_->IsPlaying()) << "pitch " << pitch << " should hold, not end, the clip";
        EXPECT_EQ(source_->GetTime(), 0.0f) << "pitch " << pitch;
        source_->SetPitch(1.0f);
        // 239 frames still playing and one more to end shows that the full 240 were left, so the
        // 600 held frames used up none of the clip.
        RunFrames(239);
        EXPECT_TRUE(source_->IsPlaying());
        RunFrames(1);
        EXPECT_FALSE(source_->IsPlaying()) << "after pitch " << pitch << " the clip should take 240 frames";
        Shutdown();
    }
}

TEST_F(AudioTest, DelayedPlayReportsPlayingWhileWaiting) {
    Start();
    // 30 frames is 0.5 s, halfway through the 1 s delay, so the source reports playing while its
    // position is still 0.
    const int playing = CountPlayingFrames([](AudioSource& _s) { _s.PlayDelayed(1.0f); }, 30);
    EXPECT_EQ(playing, 30);
    EXPECT_EQ(source_->GetTime(), 0.0f) << "the position should not move during the delay";
    // The probe keeps recording after CountPlayingFrames returns, so its list now covers 30 + 570
    // = 600 frames. Of these 60 are delay and 240 are clip.
    RunFrames(570);
    EXPECT_EQ(probe_->playingFrames.size(), 300u) << "1 s of delay then 4 s of clip";

    // A delay of zero or less plays at once.
    EXPECT_EQ(CountPlayingFrames([](AudioSource& _s) { _s.PlayDelayed(-3.0f); }, 600), 240);

    Time::SetTimeScale(0.0f);
    // 0.5 s of delay is 30 frames, plus 240 of clip, makes 270. At time scale 0 a delay on scaled
    // time would not run out.
    EXPECT_EQ(CountPlayingFrames([](AudioSource& _s) { _s.PlayDelayed(0.5f); }, 600), 270)
        << "a delay runs on real time, through a pause";
}

TEST_F(AudioTest, SettingThePositionSeeks) {
    Start();
    // Seeking to 3 s in the frame that starts the clip leaves 1 s, which is 60 frames.
    EXPECT_EQ(CountPlayingFrames(
                  [](AudioSource& _s) {
                      _s.Play();
                      _s.SetTime(3.0f);
                  },
                  600),
              60);

    source_->SetTime(2.0f);
    EXPECT_EQ(source_->GetTime(), 2.0f) << "a stopped source keeps a set position";
    // From 2 s there are 2 s left, so 120 frames.
    EXPECT_EQ(CountPlayingFrames([](AudioSource& _s) { _s.Play(); }, 600), 120) << "Play starts at the position";

    source_->Play();
    RunFrames(30);
    source_->Play();
    // 30 frames is 0.5 s. The tolerance covers rounding from adding up frame steps.
    EXPECT_NEAR(source_->GetTime(), 0.5f, 1e-4f) << "restarting a playing source keeps its position";

    source_->SetTime(-1.0f);
    EXPECT_EQ(source_->GetTime(), 0.0f);
    // The source is still playing from the Play above, so this checks that the seek itself stops
    // it, without a frame being run.
    source_->SetTime(5.0f);
    EXPECT_FALSE(source_->IsPlaying()) << "a position past the end stops a non-looping source";
    EXPECT_EQ(source_->GetTime(), 0.0f);

    source_->SetLoop(true);
    source_->Play();
    source_->SetTime(5.0f);
    EXPECT_TRUE(source_->IsPlaying());
    // 5 s in a 4 s clip wraps to 5 - 4 = 1 s.
    EXPECT_EQ(source_->GetTime(), 1.0f) << "a looping source wraps a position past the end";
}

TEST_F(AudioTest, SettingAClipStopsAndRewinds) {
    Start();
    source_->Play();
    RunFrames(30);
    // Makes sure there is a position to rewind. Without it the check for 0 below could pass on a
    // source that had not moved.
    ASSERT_GT(source_->GetTime(), 0.0f);
    source_->SetClip(clip1_);
    EXPECT_EQ(source_->GetTime(), 0.0f);
    EXPECT_FALSE(source_->IsPlaying());
    EXPECT_EQ(source_->GetClip(), clip1_);

    source_->Play();
    RunFrames(30);
    source_->SetClip(clip1_);
    EXPECT_EQ(source_->GetTime(), 0.0f) << "setting the same clip rewinds too";
}

TEST_F(AudioTest, LoopingClipWraps) {
    Start();
    source_->SetClip(clip1_);
    source_->SetLoop(true);
    source_->Play();
    RunFrames(150);
    EXPECT_TRUE(source_->IsPlaying());
    EXPECT_NEAR(source_->GetTime(), 0.5f, 1e-4f) << "2.5 s into a 1 s loop";
    source_->SetLoop(false);
    // Switching the loop off at 0.5 s leaves 0.5 s of the current pass, so 30 frames: 29 still
    // playing, then the one that ends it.
    RunFrames(29);
    EXPECT_TRUE(source_->IsPlaying());
    RunFrames(1);
    EXPECT_FALSE(source_->IsPlaying()) << "a loop switched off ends at the clip's end";
}

TEST_F(AudioTest, EmptyOrMissingClipPlaysNothing) {
    Start();
    // Covers both forms of nothing to play: a null pointer and a real clip object without samples.
    for (const AudioClipPtr& clip : {AudioClipPtr{}, AudioClip::CreateEmpty("missing")}) {
        source_->SetClip(clip);
        source_->Play();
        EXPECT_FALSE(source_->IsPlaying());
        // A delayed play is refused at the call, so the source does not report playing while it
        // waits for a clip that cannot sound.
        source_->PlayDelayed(1.0f);
        EXPECT_FALSE(source_->IsPlaying());
        source_->PlayOneShot(clip);
        EXPECT_EQ(source_->GetOneShotCount(), 0);
        EXPECT_EQ(source_->GetTime(), 0.0f);
        // Lets the frame loop meet the source in this state too, before the next clip is set.
        RunFrames(2);
    }
}

TEST(AudioClipTest, LengthIsFramesOverFrequency) {
    Log::SetEcho(false);
    // The checks below count log lines exactly, so lines left by earlier tests have to go first.
    Log::Clear();
    // 17 samples on 2 channels make 8 whole frames with one sample over. 8 frames at 4 Hz last 2
    // s.
    const AudioClipPtr stereo = AudioClip::Create("stereo", 2, 4, std::vector<int16_t>(17));
    EXPECT_EQ(stereo->GetSampleCount(), 8) << "a trailing half frame is dropped";
    EXPECT_EQ(stereo->GetLength(), 2.0f);
    EXPECT_FALSE(stereo->IsEmpty());

    for (const auto& [channels, frequency] : {std::pair{3, 8000}, std::pair{0, 8000}, std::pair{1, 0}}) {
        const AudioClipPtr bad = AudioClip::Create("bad", channels, frequency, std::vector<int16_t>(64));
        EXPECT_TRUE(bad->IsEmpty()) << channels << " channels at " << frequency << " Hz";
        EXPECT_EQ(bad->GetLength(), 0.0f);
    }
    EXPECT_EQ(Log::Count("[Audio] clip bad has an unsupported format"), 3);
    EXPECT_TRUE(AudioClip::CreateEmpty("none")->IsEmpty());
    EXPECT_EQ(Log::Lines().size(), 3u) << "an empty clip made on purpose is not an error";
    Log::SetEcho(true);
}

TEST_F(AudioTest, VolumeIsClampedToUnitRange) {
    Start();
    struct Case {
        float set;
        float read;
    };
    // NaN must come out as 0 and infinity as 1, so a bad number cannot reach the gain. The
    // effective gain equals the volume here because mixer, mute and distance are left at their
    // defaults.
    for (const Case c : {Case{-0.25f, 0.0f}, Case{0.5f, 0.5f}, Case{1.5f, 1.0f}, Case{0.0f, 0.0f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                         Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
        source_->SetVolume(c.set);
        EXPECT_EQ(source_->GetVolume(), c.read) << "set " << c.set;
        EXPECT_EQ(source_->GetEffectiveGain(), c.read) << "set " << c.set;
    }
    source_->SetVolume(0.5f);
    source_->SetMute(true);
    EXPECT_EQ(source_->GetEffectiveGain(), 0.0f) << "mute silences";
    EXPECT_EQ(source_->GetVolume(), 0.5f) << "mute leaves the volume";
}

TEST_F(AudioTest, OneShotsOverlapWithoutTouchingTheMainClip) {
    Start();
    source_->SetVolume(0.5f);
    source_->Play();
    RunFrames(30);
    source_->PlayOneShot(clip1_, 0.5f);
    RunFrames(30);
    source_->PlayOneShot(clip1_);
    EXPECT_EQ(source_->GetOneShotCount(), 2);
    EXPECT_EQ(source_->GetClip(), clip4_);
    EXPECT_NEAR(source_->GetTime(), 1.0f, 1e-4f) << "one-shots must not move the main position";
    // The source volume of 0.5 times the one-shot's own scale of 0.5 gives 0.25.
    EXPECT_EQ(source_->GetEffectiveGain(0.5f), 0.25f);
    // This reaches frame 90. The first one-shot began at frame 30 and has had its 60 frames; the
    // second began at 60 and ends at 120.
    RunFrames(30);
    EXPECT_EQ(source_->GetOneShotCount(), 1) << "the first one-shot ends after its 1 s";
    RunFrames(30);
    EXPECT_EQ(source_->GetOneShotCount(), 0);
    EXPECT_TRUE(source_->IsPlaying());

    // Three more than the limit, so the count has to stay at the limit while new one-shots are
    // still accepted.
    for (int i = 0; i < AudioSource::MAX_ONE_SHOTS + 3; ++i) source_->PlayOneShot(clip1_);
    EXPECT_EQ(source_->GetOneShotCount(), AudioSource::MAX_ONE_SHOTS) << "the oldest one-shot makes room";

    source_->Stop();
    EXPECT_EQ(source_->GetOneShotCount(), 0) << "Stop ends one-shots too";
    source_->PlayOneShot(clip1_);
    EXPECT_FALSE(source_->IsPlaying()) << "a one-shot alone is not the source playing";
}

TEST_F(AudioTest, PauseHoldsPositionAndOneShots) {
    Start();
    source_->Play();
    source_->PlayOneShot(clip1_);
    RunFrames(30);
    source_->Pause();
    EXPECT_FALSE(source_->IsPlaying());
    // 120 frames is 2 s, longer than the 1 s one-shot, so the one-shot would be gone if the pause
    // did not hold it.
    RunFrames(120);
    EXPECT_NEAR(source_->GetTime(), 0.5f, 1e-4f);
    EXPECT_EQ(source_->GetOneShotCount(), 1);
    source_->UnPause();
    EXPECT_TRUE(source_->IsPlaying());
    // 30 frames before the pause and 210 after it make the clip's 240.
    RunFrames(210);
    EXPECT_FALSE(source_->IsPlaying()) << "4 s of playing in all, the pause not counted";
}

TEST_F(AudioTest, MixerDecibelRules) {
    Start();
    struct Case {
        float decibels;
        float gain;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Gain is 10^(dB / 20), so -20 dB gives 0.1 and 20 dB gives 10. -80 dB still passes as 0.0001
    // while anything lower is silent, and values above 20 dB are held at a gain of 10.
    for (const Case c : {Case{0.0f, 1.0f}, Case{-6.0f, 0.501187f}, Case{-20.0f, 0.1f}, Case{-inf, 0.0f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}, Case{-80.0f, 0.0001f},
                         Case{-80.01f, 0.0f}, Case{20.0f, 10.0f}, Case{inf, 10.0f}}) {
        AudioMixer& mixer = audio_->GetMixer();
        ASSERT_TRUE(mixer.SetFloat("GameVol", c.decibels));
        float readBack = 1.0f;
        ASSERT_TRUE(mixer.GetFloat("GameVol", readBack));
        // NaN is not equal to itself, so the equality check in the other branch would fail on it.
        if (std::isnan(c.decibels)) EXPECT_TRUE(std::isnan(readBack));
        else EXPECT_EQ(readBack, c.decibels) << "a parameter reads back as set";
        // The tolerance scales with the expected gain, so a small gain such as 0.0001 is still
        // checked closely and an expected 0 has to be exact.
        EXPECT_NEAR(mixer.GetGroupGain(AudioMixerGroup::Game), c.gain, c.gain * 1e-5f) << c.decibels << " dB";
        // The source has had no output group set, so this also shows that Game is its default.
        EXPECT_NEAR(source_->GetEffectiveGain(), c.gain, c.gain * 1e-5f) << "a game source at " << c.decibels;
        EXPECT_EQ(mixer.GetGroupGain(AudioMixerGroup::Music), 1.0f) << "GameVol must leave music alone";
    }
    // Back to a gain of 1, so the result below depends on the music group alone.
    audio_->GetMixer().SetFloat("GameVol", 0.0f);
    // std::log is the natural logarithm, so this is about -13.86 dB and not the -6.02 dB that
    // log10 would give. The gain is 10^(-13.86 / 20), about 0.2027.
    audio_->GetMixer().SetFloat("MusicVol", 20.0f * std::log(0.5f));
    source_->SetOutputGroup(AudioMixerGroup::Music);
    EXPECT_NEAR(source_->GetEffectiveGain(), 0.2027f, 1e-4f) << "20 ln(0.5) = -13.86 dB on the music group";

    Log::Clear();
    float unused = 0.0f;
    EXPECT_FALSE(audio_->GetMixer().SetFloat("MasterVol", 0.0f));
    EXPECT_FALSE(audio_->GetMixer().GetFloat("MasterVol", unused));
    // The failed set and the failed get together must leave a single line in the log.
    EXPECT_EQ(Log::Count("[Audio] mixer has no parameter MasterVol"), 1);
}

TEST_F(AudioTest, DisabledOrInactiveSourceIsSilent) {
    Start();
    source_->SetEnabled(false);
    source_->Play();
    source_->PlayOneShot(clip1_);
    EXPECT_FALSE(source_->IsPlaying());
    EXPECT_EQ(source_->GetOneShotCount(), 0);

    source_->SetEnabled(true);
    source_->Play();
    source_->PlayOneShot(clip1_);
    RunFrames(30);
    source_->SetEnabled(false);
    EXPECT_FALSE(source_->IsPlaying()) << "disabling stops the source";
    EXPECT_EQ(source_->GetTime(), 0.0f);
    EXPECT_EQ(source_->GetOneShotCount(), 0);

    source_->SetEnabled(true);
    source_->Play();
    speaker_->SetActive(false);
    EXPECT_FALSE(source_->IsPlaying()) << "deactivating the object stops the source";
    source_->Play();
    EXPECT_FALSE(source_->IsPlaying()) << "Play on an inactive object does nothing";

    source_->SetPlayOnAwake(true);
    speaker_->SetActive(true);
    // No frame runs between SetActive and this check, so activation itself has to start the
    // source.
    EXPECT_TRUE(source_->IsPlaying()) << "play on awake starts when the object becomes active";
}

TEST_F(AudioTest, ClonedSourceStartsStopped) {
    Start();
    source_->SetVolume(0.25f);
    source_->SetLoop(true);
    source_->Play();
    RunFrames(10);
    GameObject* copy = engine_->GetScene()->Instantiate(*speaker_);
    AudioSource* clone = copy->GetComponent<AudioSource>();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClip(), clip4_);
    EXPECT_EQ(clone->GetVolume(), 0.25f);
    EXPECT_TRUE(clone->GetLoop());
    // The settings above are copied, but the playback state is not, though the original was 10
    // frames into its clip.
    EXPECT_FALSE(clone->IsPlaying());
    EXPECT_EQ(clone->GetTime(), 0.0f);
    engine_->GetScene()->Destroy(copy);
    // Gives the destroyed copy time to leave the engine, then checks that its removal did not stop
    // the original.
    RunFrames(2);
    EXPECT_TRUE(source_->IsPlaying());
}

TEST_F(AudioTest, DistanceAttenuatesBySpatialBlend) {
    Start();
    GameObject* ears = engine_->GetScene()->CreateObject("Ears");
    ears->AddComponent<AudioListener>();
    // No frame runs in this test, so the gain has to be worked out from the current positions when
    // it is asked for.
    speaker_->GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
    source_->SetMinDistance(2.0f);
    source_->SetMaxDistance(16.0f);
    EXPECT_EQ(source_->GetEffectiveGain(), 1.0f) << "a flat source ignores distance";
    source_->SetSpatialBlend(1.0f);
    // Full blend gives min distance over distance: 2 / 8 = 0.25.
    EXPECT_FLOAT_EQ(source_->GetEffectiveGain(), 0.25f);
    source_->SetSpatialBlend(0.5f);
    // Half the flat gain and half the attenuated one: 0.5 * 1 + 0.5 * 0.25 = 0.625.
    EXPECT_FLOAT_EQ(source_->GetEffectiveGain(), 0.625f);
    source_->SetSpatialBlend(1.0f);
    speaker_->GetTransform().SetPosition({0.0f, 0.0f, 1000.0f});
    // The distance is held at 16, so the gain stops falling at 2 / 16 = 0.125.
    EXPECT_FLOAT_EQ(source_->GetEffectiveGain(), 0.125f) << "held at the max distance";
    speaker_->GetTransform().SetPosition({0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(source_->GetEffectiveGain(), 1.0f) << "full inside the min distance";
    ears->SetActive(false);
    speaker_->GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
    EXPECT_EQ(source_->GetEffectiveGain(), 1.0f) << "no listener, no attenuation";
}

TEST_F(AudioTest, DeviceFollowsTheModel) {
    std::vector<RecordingDevice::Call>& calls = calls_;
    Start(std::make_unique<RecordingDevice>(&calls));
    auto count = [&](const std::string& _what) {
        int n = 0;
        for (const auto& c : calls) n += c.what == _what;
        return n;
    };

    source_->SetVolume(0.5f);
    source_->SetTime(1.0f);
    source_->Play();
    RunFrames(1);
    ASSERT_EQ(count("start"), 1);
    // The model advances before the device is updated within a frame, so the voice starts at the
    // position after the step, one frame past the 1 s set above.
    EXPECT_EQ(calls[0].position, source_->GetTimePrecise()) << "the voice starts at the model's position";
    EXPECT_EQ(calls[0].params.gain, 0.5f);
    EXPECT_FALSE(calls[0].params.oneShot);
    RunFrames(10);
    EXPECT_EQ(count("start"), 1) << "a playing voice is not restarted";
    EXPECT_EQ(count("seek"), 0);

    source_->SetTime(2.5f);
    RunFrames(1);
    ASSERT_EQ(count("seek"), 1);
    EXPECT_EQ(calls.back().what, "params");
    // A seek is followed by a "params" call in the same frame, so it is the second entry from the
    // end. The model has already moved on by one step, which is a float, hence the cast.
    EXPECT_DOUBLE_EQ((calls.end() - 2)->position, 2.5 + static_cast<float>(FRAME))
        << "a seek goes to the device at the model's position";

    source_->SetPitch(0.0f);
    RunFrames(1);
    EXPECT_EQ(count("stop"), 1) << "pitch 0 is silence";
    source_->SetPitch(1.0f);
    RunFrames(1);
    EXPECT_EQ(count("start"), 2);
    EXPECT_EQ(calls.back().position, source_->GetTimePrecise()) << "restarted where the model is";
    // One step came with the seek and one with the restart. The frame at pitch 0 between them
    // added nothing.
    EXPECT_NEAR(source_->GetTimePrecise(), 2.5 + 2 * FRAME, 1e-6) << "the silent frame did not advance";

    source_->PlayOneShot(clip1_, 0.5f);
    RunFrames(1);
    EXPECT_TRUE(calls.back().params.oneShot);
    EXPECT_EQ(calls.back().params.gain, 0.25f);

    // Drops the stop recorded for pitch 0, so the count below covers just the two voices ending
    // here.
    calls.clear();
    // The one-shot has 59 frames left and the clip, at about 2.55 s, has 87, so 200 frames outlast
    // both.
    RunFrames(200);
    EXPECT_EQ(count("stop"), 2) << "the one-shot and then the clip end on the model's clock";
    EXPECT_FALSE(source_->IsPlaying());
    EXPECT_EQ(audio_->GetActiveSourceCount(), 0) << "a finished source leaves the system";

    source_->Play();
    RunFrames(1);
    calls.clear();
    // No frame follows, so the stop has to come from the unload itself and not from the next
    // update.
    engine_->UnloadScene();
    EXPECT_EQ(count("stop"), 1) << "unloading the scene stops its voices";
    EXPECT_EQ(count("stopall"), 1);
}

TEST_F(AudioTest, OpenAlBackendPlaysOnTheNullOutput) {
#if !VELMORA_HAS_OPENAL
    GTEST_SKIP() << "built without OpenAL";
#else
    // OpenAL Soft reads this variable as it starts up, so it must be set before the device is
    // opened. The null driver lets the test run on machines without sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::unique_ptr<AudioDevice> openAl = OpenSoundDevice();
    ASSERT_FALSE(openAl->IsNull()) << "OpenAL Soft's null output should open";
    EXPECT_STREQ(openAl->GetName(), "OpenAL");
    Log::Clear();
    Start(std::move(openAl));

    // openAl was moved into the system, so the device is reached through its new owner from here
    // on.
    AudioDevice& device = audio_->GetDevice();
    std::vector<int16_t> tone(4410);
    // A sine of about 440 Hz, 0.1 s long. Its peak of 8000 fits well within int16_t.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000.0 * std::sin(0.0626 * i));
    AudioClipPtr beep = AudioClip::Create("beep", 1, 44100, tone);
    source_->SetClip(beep);
    source_->SetLoop(true);
    source_->Play();
    RunFrames(1);
    EXPECT_EQ(device.GetBusyVoiceCount(), 1);
    EXPECT_EQ(device.GetSoundingVoiceCount(), 1) << "OpenAL should be playing the clip";
    source_->SetTime(0.05f);
    source_->SetPitch(1.5f);
    for (int i = 0; i < 40; ++i) source_->PlayOneShot(clip1_);
    RunFrames(1);
    // The 40 one-shots are cut to the source's own limit, so the device sees those plus the main
    // clip.
    EXPECT_EQ(device.GetBusyVoiceCount(), 1 + AudioSource::MAX_ONE_SHOTS);

    // Far more voices wanted than the pool holds: one-shots are stolen, nothing fails.
    std::vector<AudioSource*> crowd;
    // The 40 main clips alone are more than the 32 voices in the pool.
    for (int i = 0; i < 40; ++i) {
        AudioSource* s = engine_->GetScene()->CreateObject("Crowd")->AddComponent<AudioSource>();
        s->PlayOneShot(beep);
        s->SetClip(clip4_);
        s->Play();
        crowd.push_back(s);
    }
    RunFrames(1);
    EXPECT_EQ(device.GetBusyVoiceCount(), 32) << "the whole pool in use";
    for (AudioSource* s : crowd) s->Stop();
    source_->Stop();
    // Stopping changes the model; the voices are given back when the next frame updates the
    // device.
    RunFrames(1);
    EXPECT_EQ(device.GetBusyVoiceCount(), 0) << "stopped sources give their voices back";
    EXPECT_EQ(device.GetSoundingVoiceCount(), 0);

    source_->Play();
    RunFrames(1);
    ASSERT_EQ(device.GetBusyVoiceCount(), 1);
    beep->ReleaseSamples();
    // No frame has run since the release, so the voice must be stopped by ReleaseSamples itself,
    // before the device could go on using the clip.
    EXPECT_EQ(device.GetBusyVoiceCount(), 0) << "a released clip stops its voice at once";
    EXPECT_FALSE(source_->IsPlaying()) << "a released clip plays nothing";
    RunFrames(1);
    source_->SetClip(clip1_);
    source_->Play();
    RunFrames(1);
    EXPECT_TRUE(source_->IsPlaying());
    EXPECT_EQ(device.GetSoundingVoiceCount(), 1);
    // Covers everything since Log::Clear above, including the seek, the pitch change, the full
    // pool and the released clip.
    EXPECT_FALSE(Log::Contains("[Audio]")) << "no device errors expected";
#endif
}

}  // namespace
