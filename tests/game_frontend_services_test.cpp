// The front end's services: the music player (switched off by a low stored
// volume, the intro draw and the whole-list draw reaching every tape, ducking
// under the radio, unloading a track before the next, missing clips, tracks
// still arriving), the stored volume's mapping to decibels, the adverts
// (initialising, loading and showing through our house service, and each
// failure branch), the debug overlay's texts and buttons, and the scene
// helpers with the free-flight camera.
// Music tests write short silent tracks into a temporary assets folder and run
// a small scene with the null sound device, whose clock plays them out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/advertising.h"
#include "engine/ads/house_advert_view.h"
#include "engine/ads/house_advertising.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/overlay.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_utility.h"
#include "game/frontend/ad_initializer.h"
#include "game/frontend/advertising_manager.h"
#include "game/frontend/music_player.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_calls.h"
#include "game/scenes/frontend_parts.h"
#include "game/scenes/scenes.h"
#include "game/world/environment_control.h"
#include "game/world/fly_camera.h"
#include "game/world/random_audio_clip.h"
#include "game/world/transform_constraint.h"
#include "tests/game_fixture.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using Tapes = std::vector<MusicPlayer::MusicTape>;

// The test's own assets folder, for its music tracks.
struct MusicFolder : gametest::AssetsFolder {
    MusicFolder() : AssetsFolder("velmora_frontend", {"music"}) {}
    // The same name serves as the file under music/, as the tape's fileName and as the title that
    // the player reports. The tests can therefore compare log lines, titles and tapes directly.
    void WriteTrack(const std::string& _name, double _seconds) const {
        Write("music/" + _name + ".wav", gametest::SilentWav(_seconds));
    }
};

// A scene 1 with a music player (and, when asked, a radio voice before it, as
// in the battle), on an engine with the null sound device and in-memory settings.
struct MusicScene {
    Tapes tapes;
    bool withRadio = false;
    std::function<void()> beforeLoad;
    Engine engine;
    AudioSystem audio;
    PrefsSystem prefs;

    // The constructor only registers the scene, and building waits for Load. A test can store a
    // volume or choose another seed in between and have it in place when the first track is drawn.
    // The builder keeps a pointer to this object, so it must not be copied or moved.
    explicit MusicScene(const MusicFolder& _assets, Tapes _tapes, bool _withRadio = false)
        : tapes(std::move(_tapes)), withRadio(_withRadio) {
        Log::SetEcho(false);
        Random::InitState(1);
        Resources::SetAssetsRoot(_assets.Path());
        engine.AddSystem(&audio);
        engine.AddSystem(&prefs);
        engine.RegisterScene(1, [this](Scene& _s) { Build(_s); });
    }
    // The scene goes first, while the audio and prefs systems it uses still exist; the members are
    // destroyed only after this body. The assets root is global, so it is cleared here to keep it
    // from reaching the next test.
    ~MusicScene() {
        engine.UnloadScene();
        Resources::SetAssetsRoot("");
    }
    void Build(Scene& _s) {
        if (withRadio) {
            GameObject* radio = _s.CreateObject("Radio");
            radio->AddComponent<AudioSource>();
            radio->AddComponent<RadioCalls>();
        }
        MusicPlayer* player = BuildMusicPlayer(_s);
        // The test's tapes replace whatever list the builder gave the player. This happens while
        // the scene is being built, before a frame has run, so no track has been drawn from the
        // old list.
        player->musicList = tapes;
    }
    void Load() {
        engine.LoadScene(1);
        Frame();
    }
    void Frame(double _dt = 1.0 / 60.0) { engine.RunFrame(_dt); }
    void Frames(int _count) {
        for (int i = 0; i < _count; ++i) Frame();
    }
    MusicPlayer& Player() { return *MusicPlayer::Instance; }
    AudioSource& Source() { return *Player().audioSource.Get(); }
    AudioSource& Radio() { return *RadioCalls::Instance->GetRadioAudio(); }
    // The names played so far, in order, read from the log.
    std::vector<std::string> Played() const {
        // A line counts only when the prefix stands at its very start, which is what rfind with
        // position 0 tests. What follows the prefix is the bare track name, so the line for Alpha
        // yields "Alpha".
        std::vector<std::string> names;
        const std::string prefix = "[MusicPlayer] playing ";
        for (const std::string& line : Log::Lines())
            if (line.rfind(prefix, 0) == 0) names.push_back(line.substr(prefix.size()));
        return names;
    }
};

Tapes ThreeTapes() { return {{"Alpha", true}, {"Bravo", false}, {"Charlie", true}}; }

void WriteTracks(const MusicFolder& _assets, const Tapes& _tapes, double _seconds) {
    for (const MusicPlayer::MusicTape& tape : _tapes) _assets.WriteTrack(tape.fileName, _seconds);
}

// ---- Music player ----------------------------------------------------------------

TEST(MusicPlayer, AStoredVolumeBelowAHundredthSwitchesTheSceneOff) {
    struct Case {
        const char* name;
        bool stored;
        float volume;
        bool plays;
    };
    // The limit itself still plays: 0.01 is on, 0.005 is off. The first row has a volume of 0 that
    // is never stored, because a missing setting must play while a stored 0 must not.
    const Case cases[] = {
        {"none stored", false, 0.0f, true},
        {"0.005", true, 0.005f, false},
        {"0.01 exactly", true, 0.01f, true},
        {"0 (silence)", true, 0.0f, false},
    };
    MusicFolder assets;
    WriteTracks(assets, ThreeTapes(), 5.0);
    for (const Case& c : cases) {
        MusicScene scene(assets, ThreeTapes());
        if (c.stored) PlayerPrefs::SetFloat(GameUtility::MUSIC_VOL, c.volume);
        scene.Load();
        scene.Frames(3);
        EXPECT_EQ(scene.Player().GetGameObject().IsActiveSelf(), c.plays) << c.name;
        EXPECT_EQ(!scene.Played().empty(), c.plays) << c.name;
        EXPECT_EQ(scene.Player().GetSelectedMusic().empty(), !c.plays) << c.name << ": the HUD's title";
    }
}

// Every candidate can be drawn: the first track of a scene from the intro tapes
// (the last of them included), later ones from the whole list (the last tape too).
TEST(MusicPlayer, TheFirstTrackIsAnIntroTapeAndEveryTapeIsReachable) {
    MusicFolder assets;
    WriteTracks(assets, ThreeTapes(), 0.25);
    std::set<std::string> firsts, all;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        MusicScene scene(assets, ThreeTapes());
        // The scene's constructor has already seeded the generator with 1, so the seed of this
        // round has to be set after it and before Load, where the first draw happens.
        Random::InitState(seed);
        scene.Load();
        // These 200 frames are about 3.3 s, room for at most 13 tracks of 0.25 s one after
        // another. Five are demanded, which leaves time for the frames between two tracks.
        scene.Frames(200);
        const std::vector<std::string> played = scene.Played();
        ASSERT_GE(played.size(), 5u) << "0.25 s tracks, one after another";
        firsts.insert(played.front());
        all.insert(played.begin(), played.end());
    }
    // Equality of the sets checks two things at once: Bravo, which is no intro tape, never opened
    // a scene, and each of the two intro tapes did for at least one of the twelve seeds.
    EXPECT_EQ(firsts, (std::set<std::string>{"Alpha", "Charlie"}));
    EXPECT_EQ(all, (std::set<std::string>{"Alpha", "Bravo", "Charlie"}));
}

TEST(MusicPlayer, ASingleIntroTapeAlwaysOpensTheScene) {
    MusicFolder assets;
    // The only intro tape is placed in the middle, so a player that simply took the first or the
    // last entry would fail. The tracks last 5 s, so the few frames here cannot reach a second
    // one.
    const Tapes tapes = {{"Alpha", false}, {"Bravo", true}, {"Charlie", false}};
    WriteTracks(assets, tapes, 5.0);
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        MusicScene scene(assets, tapes);
        Random::InitState(seed);
        scene.Load();
        scene.Frames(3);
        ASSERT_EQ(scene.Played(), (std::vector<std::string>{"Bravo"})) << "seed " << seed;
    }
}

// The source starts in the first frame's routine one frame later, at the end of the frame.
TEST(MusicPlayer, DucksToHalfUnderTheRadioAndAMutedOrAbsentRadioIsQuiet) {
    MusicFolder assets;
    WriteTracks(assets, ThreeTapes(), 60.0);
    assets.WriteTrack("voice", 30.0);
    struct Case {
        const char* name;
        bool withRadio;
        bool radioSpeaks;
        bool radioMuted;
        float firstFrame;
    };
    // At Δt = 0.02 s each frame closes 4 % of the gap: 0.5 → 0.49 towards 0.25.
    const Case cases[] = {
        {"radio speaking", true, true, false, 0.49f},
        {"radio muted while speaking", true, true, true, 0.5f},
        {"radio silent", true, false, false, 0.5f},
        {"no radio in the scene", false, false, false, 0.5f},
    };
    for (const Case& c : cases) {
        MusicScene scene(assets, ThreeTapes(), c.withRadio);
        scene.Load();
        scene.Frames(3);
        ASSERT_TRUE(scene.Source().IsPlaying()) << c.name;
        ASSERT_FLOAT_EQ(scene.Source().GetVolume(), 0.5f) << c.name;
        if (c.radioSpeaks) {
            // The voice lasts 30 s and the loop below runs for 6 s, so the radio speaks to the end
            // of the case. A muted source still counts as playing, which is why muting has its own
            // row.
            scene.Radio().SetClip(Resources::LoadAudioClip("music/voice"));
            scene.Radio().SetMute(c.radioMuted);
            scene.Radio().Play();
        }
        scene.Frame(0.02);
        EXPECT_NEAR(scene.Source().GetVolume(), c.firstFrame, 1e-6f) << c.name;
        // After 300 frames the remaining gap is 0.96 to the power of 300, about 5 millionths of
        // its start, so the volume has settled well within the tolerance of 0.0001.
        for (int i = 0; i < 300; ++i) scene.Frame(0.02);
        EXPECT_NEAR(scene.Source().GetVolume(), c.firstFrame < 0.5f ? 0.25f : 0.5f, 1e-4f) << c.name;
    }
}

TEST(MusicPlayer, TheVolumeRisesBackWhenTheRadioStopsAndHoldsDuringAPause) {
    MusicFolder assets;
    WriteTracks(assets, ThreeTapes(), 60.0);
    assets.WriteTrack("voice", 2.0);
    MusicScene scene(assets, ThreeTapes(), true);
    scene.Load();
    scene.Frames(3);
    scene.Radio().SetClip(Resources::LoadAudioClip("music/voice"));
    scene.Radio().Play();
    // These 110 frames are 1.83 s, so the voice of 2 s is still speaking. Each frame closes 1/30
    // of the gap, which leaves about 2.4 % of it: 0.25 + 0.25 * 0.024 = 0.256, under the 0.27
    // asked for.
    scene.Frames(110);
    const float ducked = scene.Source().GetVolume();
    EXPECT_LT(ducked, 0.27f);
    Time::SetTimeScale(0.0f);
    // One second passes with game time stopped. The rest of the voice plays out on the sound
    // device's clock, yet the ducked volume must not move, because its easing is scaled by game
    // time.
    scene.Frames(60);
    EXPECT_FLOAT_EQ(scene.Source().GetVolume(), ducked) << "Δt = 0 holds the volume";
    EXPECT_FALSE(scene.Radio().IsPlaying()) << "sound goes on through a pause";
    Time::SetTimeScale(1.0f);
    scene.Frames(300);
    EXPECT_NEAR(scene.Source().GetVolume(), 0.5f, 1e-3f);
}

// When a track ends its clip is let go before the next is loaded: one track in memory.
TEST(MusicPlayer, AnEndedTrackIsUnloadedBeforeTheNextOneLoads) {
    MusicFolder assets;
    WriteTracks(assets, ThreeTapes(), 0.5);
    MusicScene scene(assets, ThreeTapes());
    scene.Load();
    int mostLoaded = 0;
    for (int i = 0; i < 240; ++i) {
        scene.Frame();
        // The count is taken after each frame, and its highest value is kept. A player that loaded
        // the next track before letting go of the old one, and held both over a frame's end, would
        // show 2 here.
        mostLoaded = std::max(mostLoaded, Resources::GetLoadedClipCount());
    }
    EXPECT_GE(scene.Played().size(), 4u);
    EXPECT_EQ(mostLoaded, 1);
    EXPECT_EQ(scene.Player().GetSelectedMusic(), scene.Played().back());
}

TEST(MusicPlayer, AMissingClipIsLoggedAsMissingAndAnotherIntroTapeIsTried) {
    MusicFolder assets;
    assets.WriteTrack("Here", 30.0);
    const Tapes tapes = {{"Gone", true}, {"Here", true}};
    // Some seeds may draw the missing tape first and others the present one. The outcome has to be
    // the same for each: only Here is logged as playing, and one missing tape is not enough to
    // make the player give up.
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        MusicScene scene(assets, tapes);
        Random::InitState(seed);
        scene.Load();
        scene.Frames(60);
        EXPECT_EQ(scene.Played(), (std::vector<std::string>{"Here"})) << "seed " << seed;
        EXPECT_TRUE(scene.Source().IsPlaying());
        EXPECT_FALSE(Log::Contains("playing Gone"));
        EXPECT_FALSE(scene.Player().HasGivenUp());
    }
}

TEST(MusicPlayer, StopsTryingOnceEveryIntroTapeWasMissingOnce) {
    struct Case {
        const char* name;
        Tapes tapes;
        const char* lastLine;
    };
    // In both rows a playable track is in the list, but it is not an intro tape. The opening track
    // has to be one, so the player gives up instead of falling back on it.
    const Case cases[] = {
        {"all intro tapes missing", {{"Gone", true}, {"Lost", true}, {"Here", false}}, "every intro track is missing"},
        {"no intro tape at all", {{"Here", false}}, "no intro track in the list"},
    };
    MusicFolder assets;
    assets.WriteTrack("Here", 30.0);
    for (const Case& c : cases) {
        MusicScene scene(assets, c.tapes);
        scene.Load();
        scene.Frames(120);
        EXPECT_TRUE(scene.Player().HasGivenUp()) << c.name;
        EXPECT_TRUE(Log::Contains(c.lastLine)) << c.name;
        EXPECT_TRUE(scene.Played().empty()) << c.name;
        // The number of misses is taken once the player has given up, and ten more seconds must
        // not add to it. Without that rule the log would grow by a line for each new try.
        const int misses = Log::Count("[MusicPlayer] missing");
        scene.Frames(600);
        EXPECT_EQ(Log::Count("[MusicPlayer] missing"), misses) << c.name << ": no retries after giving up";
        EXPECT_FALSE(scene.Player().loadingMusic) << c.name;
    }
}

// Marks the assets as still arriving for as long as it lives.
struct AssetsArriving {
    AssetsArriving() { Resources::SetAssetsArriving(true); }
    // The flag is global to Resources. Clearing it in a destructor means it is also reset when an
    // ASSERT leaves the test early, and later tests do not wait for tracks that never come.
    ~AssetsArriving() { Resources::SetAssetsArriving(false); }
};

// The browser fetches the music after the first frame: a track not there yet
// is waited for, under the same title, and plays as soon as its file lands;
// nothing is called missing until the assets have all arrived.
TEST(MusicPlayer, WaitsForATrackStillArrivingAndPlaysItOnceItIsThere) {
    MusicFolder assets;
    MusicScene scene(assets, {{"Alpha", true}, {"Bravo", true}});
    // The guard has to stand before Load, since the first track is already chosen and looked for
    // in the first frame. Without it that look-up would report the track as missing at once.
    const AssetsArriving arriving;
    scene.Load();
    const std::string awaited = scene.Player().GetSelectedMusic();
    ASSERT_FALSE(awaited.empty());
    for (int i = 0; i < 120; ++i) {
        scene.Frame();
        ASSERT_EQ(scene.Player().GetSelectedMusic(), awaited) << "frame " << i << ": the title changed while waiting";
    }
    EXPECT_EQ(Log::Count("[MusicPlayer] missing"), 0);
    EXPECT_EQ(Log::Count("[Resources] audio clip not found"), 0);
    EXPECT_FALSE(scene.Player().HasGivenUp());
    EXPECT_TRUE(scene.Played().empty());

    // The file is written only now, under the title the player has been showing, because the draw
    // decides which of the two tapes is awaited. Three frames are enough to find it, load it and
    // start it.
    assets.WriteTrack(awaited, 30.0);
    scene.Frames(3);
    EXPECT_EQ(scene.Played(), (std::vector<std::string>{awaited}));
    EXPECT_TRUE(scene.Source().IsPlaying());
}

TEST(MusicPlayer, ATrackThatNeverArrivedIsMissingOnceTheWaitIsOver) {
    MusicFolder assets;
    MusicScene scene(assets, {{"Alpha", true}, {"Bravo", false}});
    const AssetsArriving arriving;
    scene.Load();
    scene.Frames(30);
    EXPECT_EQ(Log::Count("[MusicPlayer] missing"), 0);
    // Taking the flag back by hand ends the wait while the scene is still running. The next
    // look-up may then call Alpha missing, exactly once, and Bravo cannot step in because it is no
    // intro tape.
    Resources::SetAssetsArriving(false);
    scene.Frames(10);
    EXPECT_EQ(Log::Count("[MusicPlayer] missing music/Alpha"), 1);
    EXPECT_TRUE(scene.Player().HasGivenUp()) << "its only intro tape is missing";
}

// The real battle with the shipped music and voices: an intro track plays from
// the start, and the commander's first call ducks it.
TEST(MusicPlayer, TheBattlePlaysAnIntroTrackAndDucksItUnderTheCommander) {
    gametest::GameScenes game;
    Resources::SetAssetsRoot(gametest::ShippedAssets().string());
    game.LoadNow(2);
    float quietest = 1.0f;
    bool duckedWhileSpeaking = false;
    for (int i = 0; i < 60 * 12; ++i) {
        game.Frame();
        const AudioSource* music = MusicPlayer::Instance ? MusicPlayer::Instance->audioSource.Get() : nullptr;
        const AudioSource* radio = RadioCalls::Instance ? RadioCalls::Instance->GetRadioAudio() : nullptr;
        // Frames without both sources, or with the music not yet started, say nothing about
        // ducking and are skipped. Their volume would otherwise distort the quietest value that is
        // printed when the check fails.
        if (!music || !music->IsPlaying() || !radio) continue;
        quietest = std::min(quietest, music->GetVolume());
        // The music plays at 0.5 and is ducked towards 0.25, so a value under 0.3 shows that it
        // has come most of the way down. One such frame while the radio speaks is enough, and the
        // flag then stays set.
        duckedWhileSpeaking |= radio->IsPlaying() && music->GetVolume() < 0.3f;
    }
    ASSERT_NE(MusicPlayer::Instance, nullptr);
    const std::string title = MusicPlayer::Instance->GetSelectedMusic();
    EXPECT_TRUE(title == "Flight Deck March" || title == "Wings over Velmora") << title << " is no intro track";
    EXPECT_TRUE(Log::Contains("[MusicPlayer] playing " + title));
    EXPECT_TRUE(duckedWhileSpeaking) << "quietest " << quietest;
    game.engine.UnloadScene();
    Resources::SetAssetsRoot("");
}

TEST(MusicList, ReadsTheShippedTextForm) {
    // Three of these lines are kept. A row needs exactly three fields, a title that is not empty
    // and either "intro" or "-" as its flag. The kept rows also cover a Windows line end, blanks
    // around the fields and a last line without a line end.
    const std::string text =
        "# a comment | with | bars\n"
        "\n"
        "march.abc | Flight Deck March | intro\r\n"
        "  reef.abc |  Storm over the Reef  | -  \n"
        "bad.abc | Missing Flag\n"
        "worse.abc | Odd Flag | maybe\n"
        "empty.abc |  | intro\n"
        "four.abc | Too | Many | Bars\n"
        "zero.abc | Zero Hour | -";
    const Tapes tapes = ParseMusicList(text);
    ASSERT_EQ(tapes.size(), 3u);
    // The second column, the title, becomes the tape's fileName. The .abc name in the first column
    // does not appear in the result.
    EXPECT_EQ(tapes[0].fileName, "Flight Deck March");
    EXPECT_TRUE(tapes[0].goodForIntro);
    EXPECT_EQ(tapes[1].fileName, "Storm over the Reef");
    EXPECT_FALSE(tapes[1].goodForIntro);
    EXPECT_EQ(tapes[2].fileName, "Zero Hour");
}

// ---- Stored volumes ------------------------------------------------------------------

TEST(StoredVolume, MapsToTwentyNaturalLogsAndNothingAboveZeroIsSilence) {
    EXPECT_FLOAT_EQ(GameUtility::VolumeToDecibels(1.0f), 0.0f);
    // The natural logarithm gives 20 * ln(0.5), about -13.9 dB, where the usual base ten would
    // give about -6. Changing the base would alter the loudness of each stored volume between
    // silence and full.
    EXPECT_NEAR(GameUtility::VolumeToDecibels(0.5f), 20.0f * std::log(0.5f), 1e-6f) << "the natural log";
    // The logarithm of a negative number is NaN, and NaN itself compares false with everything, so
    // a plain test for "zero or less" would let it through. Each of these inputs must end as a
    // gain of exactly 0.
    for (float silent : {0.0f, -0.0f, -0.5f, std::nanf("")}) {
        const float db = GameUtility::VolumeToDecibels(silent);
        EXPECT_FALSE(std::isnan(db)) << silent;
        EXPECT_EQ(AudioMixer::DecibelsToGain(db), 0.0f) << silent;
    }
}

TEST(StoredVolume, ABattleStartedWithVolumesAtOrBelowZeroIsSilentNotNaN) {
    gametest::TinyBattle battle;
    PlayerPrefs::SetFloat(GameUtility::MUSIC_VOL, 0.0f);
    PlayerPrefs::SetFloat(GameUtility::GAME_VOL, -0.25f);
    battle.Start();
    const AudioMixer& mixer = battle.audio.GetMixer();
    for (const char* name : {"MusicVol", "GameVol"}) {
        float db = 0.0f;
        // The mixer must know both parameters, or db would keep its starting 0 and the NaN check
        // would prove nothing. The group gains below then show that silence really reaches the
        // music and the game sounds.
        ASSERT_TRUE(mixer.GetFloat(name, db));
        EXPECT_FALSE(std::isnan(db)) << name;
    }
    EXPECT_EQ(mixer.GetGroupGain(AudioMixerGroup::Music), 0.0f);
    EXPECT_EQ(mixer.GetGroupGain(AudioMixerGroup::Game), 0.0f);
}

// ---- Adverts ---------------------------------------------------------------------

const std::string UNIT = AdvertisingManager::AD_UNIT_ID;

// The start screen (0) initialises the service; the menu (1) holds the advert
// manager, and with `initInMenu` the initialiser too, made first. The house
// service is this engine's own; the pointer is routed by the UI system.
struct AdsGame : gametest::HeadlessGame {
    // The flag is read when the menu scene is built, not when it is registered. A test has to set
    // it before it loads scene 1, or the initialiser is left out.
    bool initInMenu = false;

    AdsGame() {
        engine.RegisterScene(0, [](Scene& _s) { BuildAdInitializer(_s); });
        engine.RegisterScene(1, [this](Scene& _s) {
            if (initInMenu) BuildAdInitializer(_s);
            BuildAdvertisingManager(_s);
        });
    }

    // The start screen long enough for the service to be ready, then the menu.
    void ReachMenu() {
        Load(0);
        Seconds(1.0f);
        Load(1);
    }
    AdvertisingManager& Manager() { return *AdvertisingManager::Instance; }
    // The advert's objects exist only while an advert is up, so a null result means that none is.
    // An empty path asks for the advert's root itself, and other paths are looked up below it.
    GameObject* Find(const char* _path) {
        Scene* scene = engine.GetScene();
        GameObject* root = scene ? scene->Find("HouseAdvert") : nullptr;
        if (!root) return nullptr;
        Transform* t = std::string(_path).empty() ? &root->GetTransform() : root->GetTransform().Find(_path);
        return t ? &t->GetGameObject() : nullptr;
    }
    // This uses the result of Find without a check, so it may be called only while the advert is
    // on screen.
    Vector2 CentreOf(const char* _path) { return Find(_path)->GetComponent<RectTransform>()->GetWorldRect().GetCenter(); }
};

TEST(AdInitializer, StartsTheServiceWithTheGameIdAndLogsTheAnswerLater) {
    AdsGame game;
    game.Load(0);
    EXPECT_TRUE(Log::Contains("[Ads] Initializing ads.. velmora-android"));
    EXPECT_FALSE(Advertisement::IsInitialized()) << "answered in a later frame";
    EXPECT_FALSE(Log::Contains("[Ads] Initialization complete"));
    game.Seconds(1.0f);
    EXPECT_TRUE(Advertisement::IsInitialized());
    EXPECT_EQ(Log::Count("[Ads] Initialization complete: velmora-android"), 1);
}

TEST(AdInitializer, AServiceSetToFailLogsTheKindAndMessageAndStaysDown) {
    AdsGame game;
    // The stored word names the step that the house service makes fail: initialize, load or show.
    // It is set before the start screen loads, because that screen is where the service is
    // initialised.
    PlayerPrefs::SetString(HouseAdvertising::FAILURE_KEY, "initialize");
    game.Load(0);
    game.Seconds(1.0f);
    EXPECT_FALSE(Advertisement::IsInitialized());
    EXPECT_TRUE(Log::Contains("[Ads] Initialization failed: INTERNAL_ERROR - ")) << Log::Lines().back();
}

TEST(AdvertisingManager, ADueAdvertIsLoadedShownAndClosedAfterItsCountdown) {
    AdsGame game;
    PlayerPrefs::SetInt(GameUtility::SHOW_AD, 1);
    game.ReachMenu();
    EXPECT_FALSE(PlayerPrefs::HasKey(GameUtility::SHOW_AD)) << "the flag is consumed";
    EXPECT_TRUE(Log::Contains("[ShowAdverts] Ads called.."));
    EXPECT_TRUE(game.Manager().IsShowingAd()) << "the loading panel is up";
    int framesToLoad = 0;
    // The loading panel going down marks the answer to the load. The cap of 600 frames keeps a
    // load that is never answered from hanging the test, and the check below then allows 180
    // frames, three seconds.
    while (game.Manager().IsShowingAd() && framesToLoad < 600) {
        game.Frame();
        ++framesToLoad;
    }
    EXPECT_LE(framesToLoad, 180) << "a load is answered within a few seconds";
    EXPECT_TRUE(Log::Contains("[ShowAdverts] Ad Loaded: Interstitial_Android"));
    game.Frame();
    ASSERT_TRUE(game.ads.IsShowing());
    ASSERT_NE(game.Find(""), nullptr) << "the advert covers the screen";
    EXPECT_FALSE(game.Find("Card/Close")->IsActiveSelf()) << "no close button at first";
    EXPECT_FALSE(game.Manager().IsShowingAd()) << "the panel is down while the advert shows";

    game.Seconds(HouseAdvertising::CLOSE_SECONDS);
    ASSERT_TRUE(game.Find("Card/Close")->IsActiveSelf());
    EXPECT_FALSE(Log::Contains("[ShowAdverts] Ad completed"));
    game.Tap(game.CentreOf("Card/Close"));
    // The service never answers inside a call but in a later frame. The close tap therefore needs
    // one more frame before the completed line is in the log.
    game.Frame();
    EXPECT_FALSE(game.ads.IsShowing());
    EXPECT_EQ(game.Find(""), nullptr) << "the advert's objects are gone";
    EXPECT_EQ(Log::Count("[ShowAdverts] Ad completed: Interstitial_Android"), 1);
}

TEST(AdvertisingManager, TheCloseButtonTakesNoTapBeforeItsCountdown) {
    AdsGame game;
    PlayerPrefs::SetInt(GameUtility::SHOW_AD, 1);
    game.ReachMenu();
    game.Seconds(2.0f);
    ASSERT_TRUE(game.ads.IsShowing());
    // The button's place is measured while the button is still inactive, so the early tap lands
    // exactly where it will appear. The same point is used again after the countdown, and then the
    // tap has to close the advert.
    const Vector2 corner = game.CentreOf("Card/Close");
    game.Tap(corner);
    EXPECT_TRUE(game.ads.IsShowing()) << "a tap where the close button will be does not close early";
    game.Seconds(HouseAdvertising::CLOSE_SECONDS);
    game.Tap(corner);
    game.Frame();
    EXPECT_FALSE(game.ads.IsShowing());
}

// Each failure ends with the panel down, one line, no advert, and the flag gone.
TEST(AdvertisingManager, EveryFailureEndsWithThePanelDownAndALine) {
    struct Case {
        const char* name;
        const char* failure;
        bool initInMenu;
        const char* line;
    };
    // The first row loads the menu directly with the initialiser in it. The manager then asks for
    // its advert before the service has answered, which is a different path from a service that
    // answered with a failure but ends in the same log line.
    const Case cases[] = {
        {"service not initialised yet", nullptr, true, "[ShowAdverts] Ads not initialized."},
        {"service failed to initialise", "initialize", false, "[ShowAdverts] Ads not initialized."},
        {"nothing to load", "load", false, "Error loading Ad Unit Interstitial_Android: NO_FILL - no advert to serve"},
        {"cannot show", "show", false, "Error showing Ad Unit Interstitial_Android: INTERNAL_ERROR - "},
    };
    for (const Case& c : cases) {
        AdsGame game;
        game.initInMenu = c.initInMenu;
        if (c.failure) PlayerPrefs::SetString(HouseAdvertising::FAILURE_KEY, c.failure);
        PlayerPrefs::SetInt(GameUtility::SHOW_AD, 1);
        if (c.initInMenu) game.Load(1);
        else game.ReachMenu();
        game.Seconds(3.0f);
        EXPECT_FALSE(PlayerPrefs::HasKey(GameUtility::SHOW_AD)) << c.name;
        EXPECT_FALSE(game.Manager().IsShowingAd()) << c.name;
        EXPECT_FALSE(game.ads.IsShowing()) << c.name;
        EXPECT_TRUE(Log::Contains(c.line)) << c.name << ", last line: " << Log::Lines().back();
        EXPECT_FALSE(Log::Contains("[ShowAdverts] Ad completed")) << c.name;
    }
}

TEST(AdvertisingManager, NoFlagNoAdvertAndASecondVisitShowsNone) {
    AdsGame game;
    game.ReachMenu();
    game.Seconds(2.0f);
    EXPECT_FALSE(Log::Contains("[ShowAdverts]"));
    // The flag is set once for the second visit to the menu, and the manager removes it when it
    // acts on it. The third visit finds no flag, so the count of calls has to remain at one.
    PlayerPrefs::SetInt(GameUtility::SHOW_AD, 1);
    game.Load(1);
    game.Seconds(HouseAdvertising::CLOSE_SECONDS + 2.0f);
    game.Tap(game.CentreOf("Card/Close"));
    game.Load(1);
    game.Seconds(2.0f);
    EXPECT_EQ(Log::Count("[ShowAdverts] Ads called.."), 1);
    EXPECT_FALSE(game.ads.IsShowing());
}

// Answers the service gives the manager directly: another unit's load only
// hides the panel; only the manager's own unit, completed, counts as completed.
TEST(AdvertisingManager, AnswersForAnotherUnitOrAnUnfinishedShowChangeNothingMore) {
    struct Case {
        const char* name;
        std::function<void(AdvertisingManager&)> answer;
        // Tells whether the panel is still up after the answer. The test raises it by hand first,
        // so false means that the answer itself took it down.
        bool panelUp;
    };
    const Case cases[] = {
        {"loaded, another unit", [](AdvertisingManager& _m) { _m.OnAdLoaded("Rewarded_Android"); }, false},
        {"completed, another unit",
         [](AdvertisingManager& _m) { _m.OnShowComplete("Rewarded_Android", AdsShowCompletionState::Completed); }, true},
        {"skipped", [](AdvertisingManager& _m) { _m.OnShowComplete(UNIT, AdsShowCompletionState::Skipped); }, true},
        {"undetermined", [](AdvertisingManager& _m) { _m.OnShowComplete(UNIT, AdsShowCompletionState::Unknown); }, true},
        {"completed", [](AdvertisingManager& _m) { _m.OnShowComplete(UNIT, AdsShowCompletionState::Completed); }, false},
        {"started", [](AdvertisingManager& _m) { _m.OnShowStart(UNIT); }, false},
        {"clicked", [](AdvertisingManager& _m) { _m.OnShowClick(UNIT); }, false},
    };
    for (const Case& c : cases) {
        AdsGame game;
        game.ReachMenu();
        game.Manager().adLoadingPanel->GetGameObject().SetActive(true);
        c.answer(game.Manager());
        game.Seconds(1.0f);
        EXPECT_EQ(game.Manager().IsShowingAd(), c.panelUp) << c.name;
        EXPECT_FALSE(game.ads.IsShowing()) << c.name << ": nothing is shown";
        // Nothing may be left waiting either. Had the load for another unit led to a show request,
        // its answer would still be pending or the advert would be up by now.
        EXPECT_EQ(game.ads.GetPendingAnswerCount(), 0) << c.name;
    }
}

// The menu leaves while the load is being answered: the answer is dropped.
TEST(AdvertisingManager, AManagerThatGoesBeforeItsAnswerIsNeverCalled) {
    AdsGame game;
    PlayerPrefs::SetInt(GameUtility::SHOW_AD, 1);
    game.ReachMenu();
    // The wait is shorter than the service needs to answer a load, so exactly one answer is
    // pending when the menu is left. Without that check the test could pass with no request ever
    // made.
    game.Seconds(0.2f);
    ASSERT_EQ(game.ads.GetPendingAnswerCount(), 1) << "the load is on its way";
    game.Load(0);
    EXPECT_EQ(game.ads.GetPendingAnswerCount(), 0) << "the load's answer went with the manager";
    game.Seconds(2.0f);
    EXPECT_FALSE(Log::Contains("[ShowAdverts] Ad Loaded"));
    EXPECT_FALSE(game.ads.IsShowing());
}

// What a show listener hears, in order.
struct ShowSpy : AdsLoadListener, AdsShowListener {
    // Loading and showing are reported through two interfaces, but both write to this one list, so
    // the order between a load answer and a show answer can be checked as well.
    std::vector<std::string> heard;
    void OnAdLoaded(const std::string& _unit) override { heard.push_back("loaded " + _unit); }
    void OnAdFailedToLoad(const std::string&, AdsLoadError _error, const std::string&) override {
        heard.push_back(std::string("load failed ") + AdsErrorName(_error));
    }
    void OnShowFailure(const std::string&, AdsShowError _error, const std::string&) override {
        heard.push_back(std::string("show failed ") + AdsErrorName(_error));
    }
    void OnShowStart(const std::string&) override { heard.push_back("start"); }
    void OnShowClick(const std::string&) override { heard.push_back("click"); }
    void OnShowComplete(const std::string&, AdsShowCompletionState _state) override {
        heard.push_back(std::string("complete ") + AdsCompletionName(_state));
    }
};

TEST(HouseAdverts, AnswersComeInLaterFramesAndATapOnTheAdvertIsAClick) {
    AdsGame game;
    game.Load(0);
    game.Seconds(1.0f);
    ShowSpy spy;
    // Nothing is loaded yet, so this show must be refused. Its answer still has to arrive before
    // that of the load requested after it, which is why the refusal stands first in the expected
    // list.
    game.ads.Show(UNIT, &spy);
    game.ads.Load(UNIT, &spy);
    EXPECT_TRUE(spy.heard.empty()) << "never inside the call";
    game.Seconds(HouseAdvertising::LOAD_SECONDS + 0.1f);
    game.ads.Show(UNIT, &spy);
    // The first of the two calls uses up the loaded advert and starts it. The second finds it on
    // screen and is refused as already showing, not as not ready.
    game.ads.Show(UNIT, &spy);
    game.Frame();
    game.Tap(game.CentreOf("Card"));
    game.Seconds(HouseAdvertising::CLOSE_SECONDS);
    game.Tap(game.CentreOf("Card/Close"));
    game.Frame();
    const std::vector<std::string> expected = {"show failed NOT_READY", "loaded Interstitial_Android",
                                               "start", "show failed ALREADY_SHOWING", "click", "complete COMPLETED"};
    EXPECT_EQ(spy.heard, expected);
    game.ads.Show(UNIT, &spy);
    game.Frame();
    EXPECT_EQ(spy.heard.back(), "show failed NOT_READY") << "a loaded advert shows once";
}

TEST(HouseAdverts, EachAdvertHasItsOwnArtMadeInCode) {
    // Whole pixel arrays are kept in a set, where two equal pictures collapse into one entry. The
    // final size matches the number of adverts only if no two of them look the same.
    std::set<std::vector<uint8_t>> looks;
    for (const HouseAdvert& advert : HouseAdvertView::ADVERTS) {
        const std::unique_ptr<Texture> art = HouseAdvertView::MakeArt(advert, 64, 36);
        // Four bytes for each pixel: 64 * 36 * 4 = 9216. The loop below relies on this when it
        // steps through the array in fours and takes each group as one colour.
        ASSERT_EQ(art->Pixels().size(), 64u * 36u * 4u) << advert.headline;
        std::set<std::vector<uint8_t>> colours;
        for (size_t i = 0; i < art->Pixels().size(); i += 4)
            colours.insert(std::vector<uint8_t>(art->Pixels().begin() + i, art->Pixels().begin() + i + 4));
        EXPECT_GE(colours.size(), 8u) << advert.headline << ": a picture, not a flat fill";
        looks.insert(art->Pixels());
    }
    EXPECT_EQ(looks.size(), static_cast<size_t>(HouseAdvertView::ADVERT_COUNT));
}

// ---- Scene helpers and the free-flight camera ------------------------------------

// One scene built by the test, on an engine with the null sound device.
struct HelperScene {
    Engine engine;
    AudioSystem audio;
    InputState input;
    std::function<void(Scene&)> build;

    // The scene is built before the constructor returns, so pointers that the builder stores in
    // the test's variables can be used straight away. Those variables are captured by reference
    // and must be declared before the HelperScene.
    explicit HelperScene(std::function<void(Scene&)> _build) : build(std::move(_build)) {
        Log::SetEcho(false);
        Random::InitState(7);
        engine.AddSystem(&audio);
        engine.RegisterScene(1, [this](Scene& _s) { build(_s); });
        Input::BeginFrame(input);
        engine.LoadScene(1);
    }
    ~HelperScene() { engine.UnloadScene(); }
    void Frame(double _dt = 1.0 / 60.0) {
        Input::BeginFrame(input);
        engine.RunFrame(_dt);
        // A touch left in the list stays down, but its movement belongs to the frame just run.
        // Without clearing it, one drag would turn the view again in each following frame.
        for (Touch& touch : input.touches) touch.deltaPosition = Vector2();
    }
    void Seconds(float _seconds, double _dt = 1.0 / 60.0) {
        // Adding a half rounds to the nearest frame. A quotient that floating point leaves just
        // under 300 would otherwise be cut to 299 and the test would run one frame short.
        const int frames = static_cast<int>(_seconds / _dt + 0.5);
        for (int i = 0; i < frames; ++i) Frame(_dt);
    }
};

TEST(RandomAudioClip, EachActivationPlaysAClipAtANewPitchInItsRange) {
    RandomAudioClip* helper = nullptr;
    AudioSource* source = nullptr;
    const AudioClipPtr only = AudioClip::CreateSilent("only", 1, 8000, 1.0);
    HelperScene scene([&](Scene& _s) {
        // The object is created inactive, so the first SetActive(true) is already a true
        // activation. The loop switches it off again each time, since only a change from inactive
        // to active plays a clip.
        GameObject* object = _s.CreateObject("Splash", nullptr, false);
        source = object->AddComponent<AudioSource>();
        helper = object->AddComponent<RandomAudioClip>();
        helper->audioSource = source;
        helper->audioClips = {only};
    });
    std::set<float> pitches;
    for (int i = 0; i < 40; ++i) {
        helper->GetGameObject().SetActive(true);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(source->GetClip(), only) << "a single clip is always the one";
        EXPECT_GE(source->GetPitch(), 0.8f);
        EXPECT_LE(source->GetPitch(), 0.9f);
        pitches.insert(source->GetPitch());
        helper->GetGameObject().SetActive(false);
    }
    EXPECT_GT(pitches.size(), 30u) << "a new pitch each time";
}

TEST(RandomAudioClip, EveryClipIsDrawn) {
    RandomAudioClip* helper = nullptr;
    AudioSource* source = nullptr;
    std::vector<AudioClipPtr> clips;
    for (const char* name : {"a", "b", "c"}) clips.push_back(AudioClip::CreateSilent(name, 1, 8000, 1.0));
    HelperScene scene([&](Scene& _s) {
        GameObject* object = _s.CreateObject("Crash", nullptr, false);
        source = object->AddComponent<AudioSource>();
        helper = object->AddComponent<RandomAudioClip>();
        helper->audioSource = source;
        helper->audioClips = clips;
    });
    std::set<std::string> drawn;
    // With even draws the chance that one of three clips is absent from 60 is below one in a
    // billion, and the fixed seed of the helper scene makes the run the same each time.
    for (int i = 0; i < 60; ++i) {
        helper->GetGameObject().SetActive(true);
        drawn.insert(source->GetClip()->GetName());
        helper->GetGameObject().SetActive(false);
    }
    EXPECT_EQ(drawn, (std::set<std::string>{"a", "b", "c"}));
}

TEST(TransformConstraint, SpinsByItsRateOrTurnsToItsTargetAndStaysThere) {
    struct Case {
        const char* name;
        bool additive;
        Vector3 target;
        int speed;
        float seconds;
        float yawAfter;
    };
    // In the additive row the target is a rate that is multiplied by the speed: 1 * 90 degrees a
    // second for 0.5 s gives 45. In the other rows it is the angle to reach, and the speed limits
    // how fast.
    const Case cases[] = {
        {"spin 90 degrees a second", true, {0.0f, 1.0f, 0.0f}, 90, 0.5f, 45.0f},
        {"turn at 45 a second, halfway", false, {0.0f, 90.0f, 0.0f}, 45, 1.0f, 45.0f},
        {"turn at 45 a second, arrived", false, {0.0f, 90.0f, 0.0f}, 45, 2.0f, 90.0f},
        {"turn at 45 a second, stays", false, {0.0f, 90.0f, 0.0f}, 45, 4.0f, 90.0f},
        {"speed 0 never moves", false, {0.0f, 90.0f, 0.0f}, 0, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        TransformConstraint* helper = nullptr;
        HelperScene scene([&](Scene& _s) {
            helper = _s.CreateObject("Propeller")->AddComponent<TransformConstraint>();
            helper->additiveRotation = c.additive;
            helper->targetRotation = c.target;
            helper->rotateSpeed = c.speed;
        });
        // A step of 1/64 s has an exact binary form, so 64 of them add up to one second without
        // rounding. The expected angles therefore need only a small tolerance.
        scene.Seconds(c.seconds, 1.0 / 64.0);
        const Quaternion expected = Quaternion::Euler(0.0f, c.yawAfter, 0.0f);
        EXPECT_LT(Quaternion::Angle(helper->GetTransform().GetRotation(), expected), 0.05f) << c.name;
    }
}

TEST(TransformConstraint, LandsExactlyOnItsTarget) {
    TransformConstraint* helper = nullptr;
    HelperScene scene([&](Scene& _s) {
        helper = _s.CreateObject("Gauge")->AddComponent<TransformConstraint>();
        helper->targetRotation = {30.0f, 90.0f, 0.0f};
        helper->rotateSpeed = 45;
    });
    // From rest to 30 degrees of pitch and 90 of yaw is a single turn of about 94 degrees, done in
    // some 2.1 s at 45 a second. The remaining time shows that it neither overshoots nor drifts.
    scene.Seconds(3.0f);
    EXPECT_TRUE(helper->GetTransform().GetRotation() == Quaternion::Euler(helper->targetRotation));
}

struct FlyScene : HelperScene {
    FlyCamera* fly = nullptr;
    Camera* camera = nullptr;
    explicit FlyScene(bool _mobile)
        : HelperScene([](Scene& _s) {
              GameObject* object = _s.CreateObject("Main Camera");
              object->SetTag("MainCamera");
              object->AddComponent<Camera>();
              _s.CreateObject("FlyCamera")->AddComponent<FlyCamera>();
          }) {
        fly = engine.GetScene()->Find("FlyCamera")->GetComponent<FlyCamera>();
        camera = engine.GetScene()->Find("Main Camera")->GetComponent<Camera>();
        // The platform switch is global. It is set after the scene is built but before its first
        // frame, and the destructor turns it back so that later tests do not run as on a phone.
        Application::SetMobilePlatform(_mobile);
    }
    ~FlyScene() { Application::SetMobilePlatform(false); }
    void Drag(float _x, float _dx) {
        // The touch exists for this one frame only, so each call is a separate drag. The movement
        // is passed in as the delta, and the position decides which half of the screen it belongs
        // to.
        input.touches = {Touch{0, Vector2(_x, 300.0f), Vector2(_dx, 0.0f), TouchPhase::Moved}};
        Frame();
        input.touches.clear();
    }
};

TEST(FlyCamera, OnAPhoneOnlyDragsOnTheRightHalfTurnTheView) {
    FlyScene scene(true);
    scene.Frame();
    scene.Drag(300.0f, 40.0f);
    EXPECT_FLOAT_EQ(scene.fly->GetLookY(), 0.0f) << "left half";
    scene.Drag(640.0f, 40.0f);
    EXPECT_FLOAT_EQ(scene.fly->GetLookY(), 0.0f) << "the middle column belongs to the left";
    scene.Drag(1000.0f, 40.0f);
    EXPECT_FLOAT_EQ(scene.fly->GetLookY(), 10.0f) << "40 pixels right is 10 degrees of yaw";
    scene.Frame();
    EXPECT_LT(Quaternion::Angle(scene.camera->GetTransform().GetRotation(), Quaternion::Euler(0.0f, 10.0f, 0.0f)), 0.01f);
}

TEST(FlyCamera, AHeldStickSpeedsUpToTenfoldAndEasingDropsBackAtOnce) {
    FlyScene scene(false);
    scene.input.keys[static_cast<int>(KeyCode::W)] = true;
    scene.Frame();
    EXPECT_FLOAT_EQ(scene.fly->GetSpeedTimer(), 0.0f + 2.0f / 60.0f) << "the first frame starts from 0";
    EXPECT_FLOAT_EQ(scene.camera->GetTransform().GetPosition().z, 0.0f) << "and does not move";
    // The timer grows by 2 a second, so five seconds would add 10 to the 0.033 it already has.
    // Reading exactly 10 shows that it is capped there.
    scene.Seconds(5.0f);
    EXPECT_FLOAT_EQ(scene.fly->GetSpeedTimer(), 10.0f);
    const float z = scene.camera->GetTransform().GetPosition().z;
    // At the cap the camera covers 1000 / 60, about 16.7 units, in one frame. The earlier frames
    // moved less, so the distance is measured over this one alone.
    scene.Frame();
    EXPECT_NEAR(scene.camera->GetTransform().GetPosition().z - z, 1000.0f / 60.0f, 1e-2f) << "1000 units a second";
    scene.input.keys[static_cast<int>(KeyCode::W)] = false;
    Input::SetVirtualAxis("Horizontal", 0.7f);
    // Movement goes on with an input of 0.7, but the timer falls from 10 to 1 in a single frame
    // instead of easing down. The key is released first, so the axis alone decides.
    scene.Frame();
    EXPECT_FLOAT_EQ(scene.fly->GetSpeedTimer(), 1.0f) << "an input of 0.7 is not held";
}

// ---- Debug overlay ----------------------------------------------------------------

// The small battle with the overlay system; the overlay's rows are laid out
// from 15 pixels below the top, 22 pixels high and 4 apart.
struct OverlayBattle {
    gametest::TinyBattle battle;
    OverlaySystem overlay;

    explicit OverlayBattle(bool _withMissions = false) {
        battle.options.beforeManager = [_withMissions](Scene& _s) {
            if (_withMissions) _s.CreateObject("Missions")->AddComponent<GameMissions>();
            // The overlay's buttons for clouds and sea act on these two transforms. The button
            // test later finds the same objects by the names given here.
            EnvironmentControl* world = _s.CreateObject("Environment")->AddComponent<EnvironmentControl>();
            world->cloudTransform = &_s.CreateObject("Clouds")->GetTransform();
            world->oceanTransform = &_s.CreateObject("Ocean")->GetTransform();
        };
        battle.engine.AddSystem(&overlay);
        battle.Start();
    }
    void PressBackQuote() {
        battle.input.keys[static_cast<int>(KeyCode::BackQuote)] = true;
        // The key is down for one frame and up for the next. Without the second frame a following
        // press would look like the same key still held and would not toggle the overlay back.
        battle.Frame();
        battle.input.keys[static_cast<int>(KeyCode::BackQuote)] = false;
        battle.Frame();
    }
    // Clicks the overlay's control in row `_row` (0 is the mission box).
    void ClickRow(int _row) {
        // Rows are counted from the top, but the pointer's y runs from the bottom, hence the
        // subtraction from 720 below. Row 4 has its middle at 15 + 4 * 26 + 11 = 130, which makes
        // the pointer's y 590.
        const float top = 15.0f + static_cast<float>(_row) * (GUI::ROW_HEIGHT + GUI::ROW_SPACING) + GUI::ROW_HEIGHT / 2;
        battle.input.pointerPosition = Vector2(1280.0f - 200.0f + 90.0f, 720.0f - top);
        battle.input.pointerHeld = true;
        // A click takes two frames, one with the pointer down and one with it up again. Leaving
        // the pointer held would also carry over into the next click.
        battle.Frame();
        battle.input.pointerHeld = false;
        battle.Frame();
    }
    bool Drawn() const { return !overlay.GetDrawList().vertices.empty(); }
    int ShownWarships() {
        int shown = 0;
        for (Warship* ship : Live(battle.Gm().warshipCache)) shown += ship->GetGameObject().IsActiveSelf() ? 1 : 0;
        return shown;
    }
};

TEST(DebugOverlay, ReadsTheMissionTheTiltAndTheSpeedAsFractionsOfTopSpeed) {
    OverlayBattle game;
    GameManager& gm = game.battle.Gm();
    Airplane& plane = game.battle.Plane();
    plane.topSpeed = 120.0f;
    // The velocity is shown as a share of the top speed, 45.6 / 120 = 0.38, printed as 0.4. The
    // speed line rounds the forward part itself, 45.6 to 46.
    plane.relativeVel = Vector3(0.0f, 0.0f, 45.6f);
    GameManager::DebugReadout readout = gm.GetDebugReadout();
    EXPECT_EQ(readout.mission, "Searching Mission..");
    EXPECT_EQ(readout.input, "INPUT: (0.0, 0.0, 0.0)") << "the pointer rests at the centre";
    EXPECT_EQ(readout.velocity, "Velocity: (0.0, 0.0, 0.4)");
    EXPECT_EQ(readout.speed, "Speed: 46/120");

    plane.topSpeed = 137.5f;
    // The shares are -0.1, 0.05 and about -0.003. The second rounds up to 0.1, and the third
    // rounds to zero and must lose its sign, as must the forward speed of -0.4 in the line below.
    plane.relativeVel = Vector3(-13.75f, 6.875f, -0.4f);
    readout = gm.GetDebugReadout();
    EXPECT_EQ(readout.velocity, "Velocity: (-0.1, 0.1, 0.0)") << "no minus sign on a zero";
    EXPECT_EQ(readout.speed, "Speed: 0/137.5");
}

TEST(DebugOverlay, NamesTheRunningMission) {
    OverlayBattle game(true);
    GameMissions& missions = *GameMissions::Instance;
    // The last row sets the mission back to none while the mission object still exists. The text
    // must then be the same as in a battle that has no missions at all.
    const std::pair<GameMissions::MissionType, const char*> cases[] = {
        {GameMissions::MissionType::fight, "Mission: fight"},
        {GameMissions::MissionType::escort, "Mission: escort"},
        {GameMissions::MissionType::locate, "Mission: locate"},
        {GameMissions::MissionType::none, "Searching Mission.."},
    };
    for (const auto& [type, text] : cases) {
        missions.currentMission = type;
        EXPECT_EQ(game.battle.Gm().GetDebugReadout().mission, text);
    }
}

TEST(DebugOverlay, BackQuoteShowsItAndAgainRemovesItAndItsButtons) {
    OverlayBattle game;
    EXPECT_FALSE(game.Drawn()) << "players never see it";
    game.PressBackQuote();
    ASSERT_TRUE(game.battle.Gm().debug);
    EXPECT_TRUE(game.Drawn());
    const int fleet = game.ShownWarships();
    // The fleet has to be visible before the first click. With no ship shown at the start, the
    // check that the button hides them would pass without the button doing anything.
    ASSERT_GT(fleet, 0);
    game.ClickRow(4);
    EXPECT_EQ(game.ShownWarships(), 0) << "\"Warships\" hides the fleet";
    game.ClickRow(4);
    EXPECT_EQ(game.ShownWarships(), fleet) << "and shows it again";
    const Scene& scene = *game.battle.engine.GetScene();
    for (int row : {2, 3}) game.ClickRow(row);
    EXPECT_FALSE(scene.Find("Clouds")->IsActiveSelf()) << "\"Cloud\" switches the clouds off";
    EXPECT_FALSE(scene.Find("Ocean")->IsActiveSelf()) << "\"Ocean\" switches the sea off";
    game.PressBackQuote();
    EXPECT_FALSE(game.Drawn());
    // The ships are visible at this point, so a button that still reacted under the hidden overlay
    // would bring the count to 0. The click goes to the same place that worked above.
    game.ClickRow(4);
    EXPECT_EQ(game.ShownWarships(), fleet) << "a hidden overlay's buttons cannot be clicked";
}

}  // namespace
