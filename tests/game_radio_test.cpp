// The radio: the text sets' form, the voice clips found by language, calls
// played one after another with the noise over the last twentieth, subtitles
// by language, and a writer's faults in the sets (too few lines, a Japanese
// column that does not match, missing voices), each logged once and never read
// past, and voices that arrive after the battle has started. Every test writes
// its own small sets and silent voices into a temporary assets folder and
// builds the game's own radio into a small battle whose mission director is
// switched off, so only the calls a test queues play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_call_data.h"
#include "game/missions/radio_calls.h"
#include "game/scenes/scenes.h"
#include "tests/game_fixture.h"

using namespace gametest;
using MissionType = GameMissions::MissionType;
using Language = GameManager::Language;
namespace fs = std::filesystem;

namespace {

const char* const SETS[] = {"radio_call_extra",      "radio_call_fight",  "radio_call_fight_win", "radio_call_locate",
                            "radio_call_locate_win", "radio_call_escort", "radio_call_escort_win"};

class RadioTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetEcho(false);
        Resources::SetAssetsRoot(folder_.Path());
    }
    void TearDown() override {
        battle_.reset();
        Resources::SetAssetsArriving(false);
        Resources::SetAssetsRoot("");
    }

    void Write(const std::string& _relative, const std::string& _bytes) { folder_.Write(_relative, _bytes); }
    // `_english` lines "<set> <i>"; `_japanese` lines "<set> jp <i>"; voices of `_seconds` in both folders.
    void WriteSet(const std::string& _set, int _english, int _japanese, int _voices, double _seconds = 1.0) {
        std::string text = "# " + _set + "\n";
        for (int i = 0; i < std::max(_english, _japanese); ++i) {
            if (i < _english) text += "en: " + _set + " " + std::to_string(i) + "\n";
            if (i < _japanese) text += "jp: " + _set + " jp " + std::to_string(i) + "\n";
            text += "kana: よみ\n\n";
        }
        Write("radio/" + _set + ".txt", text);
        for (int i = 0; i < _voices; ++i) {
            Write("voice-acts/en/" + _set + "_" + std::to_string(i) + ".wav", SilentWav(_seconds));
            Write("voice-acts/jp/" + _set + "_" + std::to_string(i) + ".wav", SilentWav(2.0 * _seconds));
        }
    }
    // Every set whole: four introductions, one line in each other set.
    void WriteAllSets(double _seconds = 1.0) {
        for (const char* set : SETS) {
            const int lines = std::string(set) == "radio_call_extra" ? 4 : 1;
            WriteSet(set, lines, lines, lines, _seconds);
        }
        // The four noise bursts the game ships.
        for (int i = 0; i < 4; ++i) Write("sounds/radio_break_" + std::to_string(i) + ".wav", SilentWav(0.25));
    }

    // The battle with the game's radio; languages as a player stored them.
    void StartBattle(Language _voices, Language _subtitles) {
        battle_ = std::make_unique<TinyBattle>();
        // The battle's engine brings its own services: point them at this test's folder.
        Resources::SetAssetsRoot(folder_.Path());
        PlayerPrefs::SetInt("LANG_RADIO", static_cast<int>(_voices));
        PlayerPrefs::SetInt("LANG_SUBTITLE", static_cast<int>(_subtitles));
        battle_->options.beforeManager = [](Scene& _s) { BuildBattleMissions(_s); };
        battle_->options.extra = [](Scene& _s) { _s.Find("Missions")->GetComponent<GameMissions>()->SetEnabled(false); };
        battle_->Start();
    }
    TinyBattle& B() { return *battle_; }
    RadioCalls& Radio() { return *RadioCalls::Instance; }
    AudioSource& Voice() { return *Radio().GetRadioAudio(); }
    const std::string& Subtitle() { return GameHUD::Instance->subtitle->GetText(); }
    // Frames until `_done` holds, at most `_limit`; -1 when it never did.
    template <class F>
    int FramesUntil(F _done, int _limit = 600) {
        for (int i = 1; i <= _limit; ++i) {
            B().Frame();
            if (_done()) return i;
        }
        return -1;
    }

    AssetsFolder folder_{"velmora_radio", {"radio", "voice-acts/en", "voice-acts/jp", "sounds"}};
    std::unique_ptr<TinyBattle> battle_;
};

const std::string COMMANDER = "<color=blue>[Commander]</color>\n";

}  // namespace

TEST(RadioCallData, ParsesTheWritersTextForm) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> english, japanese;
    };
    const Case cases[] = {
        {"blocks", "en: Engage.\njp: 交戦せよ。\nkana: こうせんせよ。\n\nen: Climb.\njp: 上昇せよ。\nkana: じょうしょうせよ。\n",
         {"Engage.", "Climb."}, {"交戦せよ。", "上昇せよ。"}},
        {"comments, byte-order mark, CRLF and blanks round the values",
         "\xEF\xBB\xBF# set\r\n#en: not a line\r\n  en:   Hold on.  \r\n\tjp: 持ちこたえろ。\r\n\r\n", {"Hold on."},
         {"持ちこたえろ。"}},
        {"a block without its Japanese line", "en: One.\njp: 一。\n\nen: Two.\nkana: に\n", {"One.", "Two."}, {"一。"}},
        {"no final newline, an empty value", "en:\njp: 空", {""}, {"空"}},
        {"keys must be spelt exactly", "english: a\nEN: b\nen - c\njp a\n", {}, {}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases) {
        const RadioCallData data = RadioCallData::Parse(c.text);
        EXPECT_EQ(data.radioCalls, c.english) << c.name;
        EXPECT_EQ(data.radioCalls_JP, c.japanese) << c.name;
    }
}

TEST_F(RadioTest, SetsLoadFromTheAssetsFolderAndAMissingOneIsEmpty) {
    WriteSet("radio_call_fight", 2, 2, 0);
    const RadioCallData fight = RadioCallData::Load("radio/radio_call_fight.txt");
    EXPECT_EQ(fight.radioCalls, (std::vector<std::string>{"radio_call_fight 0", "radio_call_fight 1"}));
    EXPECT_EQ(fight.radioCalls_JP.size(), 2u);
    for (const char* path : {"radio/radio_call_none.txt", "../radio/radio_call_fight.txt", ""}) {
        const RadioCallData missing = RadioCallData::Load(path);
        EXPECT_TRUE(missing.radioCalls.empty() && missing.radioCalls_JP.empty()) << path;
    }
}

TEST_F(RadioTest, VoicesComeFromTheRadioLanguagesFolderAndOffIsMuted) {
    struct Case {
        Language voices;
        float length;
        bool muted;
    };
    for (const Case& c : {Case{Language::english, 1.0f, false}, Case{Language::japanese, 2.0f, false},
                          Case{Language::off, 2.0f, true}}) {
        SCOPED_TRACE(static_cast<int>(c.voices));
        WriteAllSets();
        StartBattle(c.voices, Language::english);
        ASSERT_EQ(Radio().radioCallExtraClips.size(), 4u);
        for (const auto* clips : {&Radio().radioCallExtraClips, &Radio().radioCallFightClips, &Radio().radioCallFightWinClips,
                                  &Radio().radioCallLocateClips, &Radio().radioCallLocateWinClips,
                                  &Radio().radioCallEscortClips, &Radio().radioCallEscortWinClips}) {
            for (const AudioClipPtr& clip : *clips) EXPECT_EQ(clip->GetLength(), c.length);
        }
        EXPECT_EQ(Voice().GetMute(), c.muted);
        EXPECT_FALSE(Log::Contains("[Radio] radio_call")) << "whole sets raise no fault";
        battle_.reset();
    }
}

// Two calls queued in one frame: the second waits for the first's closing wait to end.
TEST_F(RadioTest, CallsPlayOneAfterAnotherWithTheNoiseOverTheLastTwentieth) {
    WriteAllSets(4.0);
    StartBattle(Language::english, Language::english);
    Radio().QueueRadioCall(MissionType::fight, false, 0);
    Radio().QueueRadioCall(MissionType::fight, true, 0);
    ASSERT_EQ(Radio().radioCallQueues.size(), 2u);
    B().Frame();
    EXPECT_EQ(Log::Count("[Radio] playing queue for fight"), 1);
    EXPECT_TRUE(Voice().IsPlaying());
    EXPECT_EQ(Voice().GetClip(), Radio().radioCallFightClips[0]);
    EXPECT_EQ(Subtitle(), COMMANDER + "radio_call_fight 0");
    EXPECT_EQ(GameHUD::Instance->subtitleDuration, 4.0f);

    const int noise = FramesUntil([&] { return Voice().GetOneShotCount() > 0; });
    EXPECT_NEAR(noise, 0.95 * 4.0 * 60, 1) << "the noise starts 3.8 s into the line";
    EXPECT_EQ(Voice().GetClip(), Radio().radioCallFightClips[0]) << "the noise is a one-shot beside the voice";
    EXPECT_EQ(Log::Count("[Radio] playing queue for fight win"), 0);
    const int removed = FramesUntil([&] { return Radio().radioCallQueues.size() == 1; });
    EXPECT_NEAR(removed, 0.05 * 4.0 * 60, 1) << "the call ends 0.2 s after the noise";
    EXPECT_EQ(Log::Count("[Radio] playing queue for fight win"), 0) << "never during the closing wait";
    B().Frame();
    EXPECT_EQ(Log::Count("[Radio] playing queue for fight win"), 1) << "the next call starts on the next frame";
    EXPECT_EQ(Voice().GetClip(), Radio().radioCallFightWinClips[0]);
    EXPECT_EQ(Subtitle(), COMMANDER + "radio_call_fight_win 0");
    EXPECT_EQ(FramesUntil([&] { return Radio().radioCallQueues.empty(); }, 300), 240);
}

TEST_F(RadioTest, PauseHoldsTheQueue) {
    WriteAllSets();
    StartBattle(Language::english, Language::english);
    Radio().QueueRadioCall(MissionType::locate, false, 0);
    B().Frames(30);
    B().Gm().TogglePause();
    B().Frames(120);
    EXPECT_EQ(Radio().radioCallQueues.size(), 1u);
    EXPECT_EQ(Voice().GetOneShotCount(), 0);
    B().Gm().TogglePause();
    // 0.95 s of scaled time in all: 0.5 s were played before the pause.
    const int noise = FramesUntil([&] { return Voice().GetOneShotCount() > 0; });
    EXPECT_NEAR(noise, 57 - 30, 2);
}

TEST_F(RadioTest, IntroductionsAndWinsPlayFromTheirOwnSets) {
    WriteAllSets();
    StartBattle(Language::english, Language::english);
    Radio().QueueRadioCall(MissionType::none, false, 3);
    B().Frame();
    EXPECT_TRUE(Log::Contains("[Radio] playing queue for none"));
    EXPECT_EQ(Voice().GetClip(), Radio().radioCallExtraClips[2]);
    EXPECT_EQ(Subtitle(), COMMANDER + "radio_call_extra 2");
    B().Seconds(1.1f);
    for (MissionType type : {MissionType::locate, MissionType::escort}) {
        Radio().QueueRadioCall(type, true, 0);
        B().Frame();
        const std::string name = GameMissions::GetMissionName(type);
        EXPECT_TRUE(Log::Contains("[Radio] playing queue for " + name + " win"));
        EXPECT_EQ(Subtitle(), COMMANDER + "radio_call_" + name + "_win 0");
        B().Seconds(1.1f);
    }
}

TEST_F(RadioTest, SubtitlesFollowTheirOwnLanguage) {
    struct Case {
        Language voices, subtitles;
        std::string shown;
        float duration;
        bool voiced;
    };
    const Case cases[] = {
        {Language::english, Language::english, COMMANDER + "radio_call_fight 0", 1.0f, true},
        {Language::english, Language::japanese, COMMANDER + "radio_call_fight jp 0", 1.0f, true},
        {Language::english, Language::off, "", 0.0f, true},
        {Language::off, Language::japanese, COMMANDER + "radio_call_fight jp 0", 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "voices " << static_cast<int>(c.voices) << ", subtitles "
                                          << static_cast<int>(c.subtitles));
        WriteAllSets();
        StartBattle(c.voices, c.subtitles);
        Radio().QueueRadioCall(MissionType::fight, false, 0);
        B().Frame();
        EXPECT_EQ(Subtitle(), c.shown);
        // With subtitles off the line never sets a time; the HUD's own countdown runs on.
        if (c.subtitles == Language::off) EXPECT_LE(GameHUD::Instance->subtitleDuration, 0.0f);
        else EXPECT_EQ(GameHUD::Instance->subtitleDuration, c.duration);
        EXPECT_TRUE(Voice().IsPlaying());
        EXPECT_EQ(Voice().GetEffectiveGain() > 0.0f, c.voiced);
        battle_.reset();
    }
}

// The browser fetches the voices after the first frame, so a battle may start
// before they are there: a call whose voice has not come shows its subtitle
// as a call with no voice, the first call after it lands speaks it, and only
// once everything has arrived is a clip still absent called missing.
TEST_F(RadioTest, VoicesStillArrivingPlayOnceTheyAreThere) {
    WriteAllSets();
    for (const char* voice : {"voice-acts/en/radio_call_fight_0.wav", "voice-acts/en/radio_call_escort_0.wav"})
        fs::remove(folder_.Root() / voice);
    Resources::SetAssetsArriving(true);
    StartBattle(Language::english, Language::english);
    EXPECT_EQ(Log::Count("[Radio] radio_call"), 0) << "nothing is missing yet";
    EXPECT_EQ(Log::Count("[Resources] audio clip not found"), 0);

    std::string shown;
    const auto play = [&](MissionType _mission) {
        Radio().QueueRadioCall(_mission, false, 0);
        B().Frame();
        shown = Subtitle();
        const float shownFor = GameHUD::Instance->subtitleDuration;
        EXPECT_GT(FramesUntil([&] { return Radio().radioCallQueues.empty(); }), 0);
        return shownFor;
    };
    EXPECT_EQ(play(MissionType::fight), RadioCalls::NO_CLIP_WAIT) << "not there yet: the subtitle alone";
    EXPECT_EQ(shown, COMMANDER + "radio_call_fight 0");
    Write("voice-acts/en/radio_call_fight_0.wav", SilentWav(1.0));
    EXPECT_EQ(play(MissionType::fight), 1.0f) << "landed: the voice plays";

    Resources::SetAssetsArriving(false);
    EXPECT_EQ(play(MissionType::escort), RadioCalls::NO_CLIP_WAIT);
    EXPECT_EQ(Log::Count("[Radio] radio_call_escort is missing 1 of 1 voice clips"), 1);
    EXPECT_EQ(Log::Count("[Radio] radio_call"), 1) << "no other set is blamed";
    play(MissionType::escort);
    EXPECT_EQ(Log::Count("[Resources] audio clip not found: voice-acts/en/radio_call_escort_0"), 1) << "looked for once more, then no more";
}

// A writer's faults: one log line each when the battle starts, and calls that stay inside their set.
TEST_F(RadioTest, FaultsInTheSetsAreLoggedOnceAndNeverReadPast) {
    struct Case {
        const char* name;
        std::function<void(RadioTest&)> write;
        const char* logged;
        RadioCalls::RadioCallQueue call;
        std::string shown;
        bool voiced;
    };
    const Case cases[] = {
        {"a Japanese column shorter than the English",
         [](RadioTest& _t) { _t.WriteSet("radio_call_fight", 2, 1, 2); },
         "[Radio] radio_call_fight has 1 Japanese lines for 2 English ones: its English text is shown",
         {1, MissionType::fight, false, 0}, COMMANDER + "radio_call_fight 1", true},
        {"a Japanese column longer than the English",
         [](RadioTest& _t) { _t.WriteSet("radio_call_fight", 1, 2, 1); },
         "[Radio] radio_call_fight has 2 Japanese lines for 1 English ones: its English text is shown",
         {0, MissionType::fight, false, 0}, COMMANDER + "radio_call_fight 0", true},
        {"a missing voice clip", [](RadioTest& _t) { _t.WriteSet("radio_call_escort", 2, 2, 1); },
         "[Radio] radio_call_escort is missing 1 of 2 voice clips", {1, MissionType::escort, false, 0},
         COMMANDER + "radio_call_escort jp 1", false},
        {"a set with no file", [](RadioTest& _t) { fs::remove(_t.folder_.Root() / "radio/radio_call_locate_win.txt"); },
         "[Radio] radio_call_locate_win has 0 lines, needs 1", {0, MissionType::locate, true, 0}, "", false},
        {"too few introductions", [](RadioTest& _t) { _t.WriteSet("radio_call_extra", 2, 2, 2); },
         "[Radio] radio_call_extra has 2 lines, needs 4", {0, MissionType::none, false, 4}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAllSets();
        c.write(*this);
        StartBattle(Language::english, Language::japanese);
        EXPECT_EQ(Log::Count(c.logged), 1);
        EXPECT_EQ(Log::Count("[Radio] radio_call"), 1) << "no other set is blamed";

        Radio().radioCallQueues.push_back(c.call);
        B().Frame();
        EXPECT_EQ(Subtitle(), c.shown);
        EXPECT_EQ(Voice().IsPlaying(), c.voiced);
        if (!c.voiced) {
            // No voice: each wait is 0.5 s, and the subtitle, if any, stays for 0.5 s too.
            if (!c.shown.empty()) {
                EXPECT_EQ(GameHUD::Instance->subtitleDuration, 0.5f);
            }
            EXPECT_NEAR(FramesUntil([&] { return Voice().GetOneShotCount() > 0; }), 30, 1);
            EXPECT_NEAR(FramesUntil([&] { return Radio().radioCallQueues.empty(); }), 30, 1);
        }
        battle_.reset();
    }
}
