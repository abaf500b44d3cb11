// The commander's radio as the build leaves it: every text set with enough
// lines, each with its Japanese and kana beside the English; for every line a
// voice clip in both languages that the engine's decoders read and whose
// length fits its text, the two languages equally loud; the radio-noise
// bursts; and the typewriter sounds of the intro and results screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources/resources.h"

namespace {

namespace fs = std::filesystem;

// The build writes the assets to <build>/assets; this binary is
// <build>/tests/velmora_tests.
fs::path AssetsFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets"; }

struct RadioLine {
    std::string en;
    std::string jp;
    std::string kana;
};

// Reads a text set the way a writer sees it: '#' lines are notes, blocks of
// "en:", "jp:" and "kana:" are separated by blank lines. A field that a block
// lacks stays empty, so the checks below can name the line.
std::vector<RadioLine> ReadTextSet(const fs::path& _path) {
    std::vector<RadioLine> lines;
    std::ifstream in(_path);
    bool inBlock = false;
    std::string row;
    while (std::getline(in, row)) {
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (!row.empty() && row[0] == '#') continue;
        if (row.find_first_not_of(" \t") == std::string::npos) {
            inBlock = false;
            continue;
        }
        if (!inBlock) lines.emplace_back();
        inBlock = true;
        const auto field = [&](const std::string& _key, std::string& _to) {
            if (row.rfind(_key, 0) != 0) return false;
            const size_t start = row.find_first_not_of(' ', _key.size());
            _to = start == std::string::npos ? "" : row.substr(start);
            return true;
        };
        RadioLine& line = lines.back();
        if (!field("en:", line.en) && !field("jp:", line.jp) && !field("kana:", line.kana)) {
            ADD_FAILURE() << _path << ": unknown field in \"" << row << "\"";
        }
    }
    return lines;
}

// Characters, not bytes, so a Japanese line's length counts its kana.
size_t CodePoints(const std::string& _utf8) {
    return static_cast<size_t>(std::count_if(_utf8.begin(), _utf8.end(), [](char _c) { return (_c & 0xC0) != 0x80; }));
}

double RmsDb(const std::vector<int16_t>& _samples) {
    double sum = 0.0;
    for (const int16_t s : _samples) sum += static_cast<double>(s) * s;
    const double rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(1, _samples.size()))) / 32768.0;
    return 20.0 * std::log10(std::max(rms, 1e-9));
}

// Loads clips the way the game does, by path without extension under the
// assets root, and unloads them after each test.
class RadioAssets : public ::testing::Test {
protected:
    void SetUp() override { engine::Resources::SetAssetsRoot(AssetsFolder().string()); }
    void TearDown() override {
        for (const engine::AudioClipPtr& clip : loaded_) engine::Resources::UnloadAudioClip(clip);
        engine::Resources::SetAssetsRoot("");
    }
    engine::AudioClipPtr Load(const std::string& _path) {
        loaded_.push_back(engine::Resources::LoadAudioClip(_path));
        return loaded_.back();
    }

    // A clip that is there, mono, audible and unclipped, between the bounds.
    void ExpectSound(const std::string& _path, double _minSeconds, double _maxSeconds) {
        SCOPED_TRACE(_path);
        const engine::AudioClipPtr clip = Load(_path);
        ASSERT_FALSE(clip->IsEmpty()) << "no clip at " << _path << " under " << engine::Resources::GetAssetsRoot();
        EXPECT_EQ(clip->GetChannels(), 1);
        const double seconds = clip->GetLengthPrecise();
        EXPECT_GE(seconds, _minSeconds) << "length " << seconds << " s";
        EXPECT_LE(seconds, _maxSeconds) << "length " << seconds << " s";
        const double rms = RmsDb(clip->GetData());
        EXPECT_GT(rms, -35.0) << "RMS " << rms << " dBFS: nearly silent";
        const auto [lo, hi] = std::minmax_element(clip->GetData().begin(), clip->GetData().end());
        EXPECT_TRUE(*lo > -32768 && *hi < 32767) << "clipped: range " << *lo << " to " << *hi;
    }

private:
    std::vector<engine::AudioClipPtr> loaded_;
};

struct TextSet {
    const char* name;
    size_t minLines;
};

const TextSet kTextSets[] = {
    {"radio_call_extra", 4},  {"radio_call_fight", 3},  {"radio_call_fight_win", 3},  {"radio_call_locate", 3},
    {"radio_call_locate_win", 3}, {"radio_call_escort", 3}, {"radio_call_escort_win", 3},
};

TEST_F(RadioAssets, EveryTextSetHasItsLinesInBothLanguages) {
    for (const TextSet& set : kTextSets) {
        SCOPED_TRACE(set.name);
        const fs::path path = AssetsFolder() / "radio" / (std::string(set.name) + ".txt");
        ASSERT_TRUE(fs::exists(path)) << path << " missing";
        const std::vector<RadioLine> lines = ReadTextSet(path);
        EXPECT_GE(lines.size(), set.minLines);
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i) + ": " + lines[i].en);
            EXPECT_FALSE(lines[i].en.empty()) << "no English";
            EXPECT_FALSE(lines[i].jp.empty()) << "no Japanese";
            EXPECT_FALSE(lines[i].kana.empty()) << "no kana reading";
            // A phone's subtitle line.
            EXPECT_LE(lines[i].en.size(), 90u);
        }
    }
}

// Both voices of line i say line i: their lengths follow its text (a clip
// shifted by one line, or a line spoken twice, falls outside).
TEST_F(RadioAssets, EveryLineHasAVoiceClipInBothLanguages) {
    struct Voice {
        const char* folder;
        double minSecondsPerChar;
        double maxSecondsPerChar;
    };
    const Voice voices[] = {{"en", 0.045, 0.11}, {"jp", 0.09, 0.25}};
    for (const TextSet& set : kTextSets) {
        const std::vector<RadioLine> lines = ReadTextSet(AssetsFolder() / "radio" / (std::string(set.name) + ".txt"));
        for (size_t i = 0; i < lines.size(); ++i) {
            for (const Voice& voice : voices) {
                const std::string path = std::string("voice-acts/") + voice.folder + "/" + set.name + "_" + std::to_string(i);
                const double chars = static_cast<double>(CodePoints(voice.folder == std::string("en") ? lines[i].en : lines[i].kana));
                ExpectSound(path, std::max(1.0, chars * voice.minSecondsPerChar), std::min(10.0, chars * voice.maxSecondsPerChar));
            }
        }
    }
}

// A player who switches the voices to Japanese must not have to turn the game up.
TEST_F(RadioAssets, BothLanguagesSpeakAtOneLoudness) {
    double meanDb[2] = {0.0, 0.0};
    const char* folders[2] = {"en", "jp"};
    for (int k = 0; k < 2; ++k) {
        int clips = 0;
        for (const TextSet& set : kTextSets) {
            const size_t lines = ReadTextSet(AssetsFolder() / "radio" / (std::string(set.name) + ".txt")).size();
            for (size_t i = 0; i < lines; ++i) {
                const engine::AudioClipPtr clip = Load(std::string("voice-acts/") + folders[k] + "/" + set.name + "_" + std::to_string(i));
                if (clip->IsEmpty()) continue;
                meanDb[k] += RmsDb(clip->GetData());
                ++clips;
            }
        }
        ASSERT_GT(clips, 0) << "no " << folders[k] << " voice clips";
        meanDb[k] /= clips;
    }
    EXPECT_NEAR(meanDb[1], meanDb[0], 1.0) << "Japanese voices at " << meanDb[1] << " dBFS RMS, English at " << meanDb[0];
}

TEST_F(RadioAssets, RadioBreaksAreShortBursts) {
    int count = 0;
    while (fs::exists(AssetsFolder() / "sounds" / ("radio_break_" + std::to_string(count) + ".ogg"))) ++count;
    EXPECT_GE(count, 3) << "radio breaks in " << AssetsFolder() / "sounds";
    for (int k = 0; k < count; ++k) ExpectSound("sounds/radio_break_" + std::to_string(k), 0.3, 0.8);
}

// A key strike is over in a fraction of a second and starts at once, as the
// intro types one letter after another.
TEST_F(RadioAssets, TypewriterSoundsStrikeAtOnce) {
    for (const char* name : {"typewriter_key", "typewriter_key_1", "typewriter_key_2", "typewriter_key_3", "typewriter_backspace"}) {
        SCOPED_TRACE(name);
        ExpectSound(std::string("sounds/") + name, 0.05, 0.6);
        const engine::AudioClipPtr clip = Load(std::string("sounds/") + name);
        const std::vector<int16_t>& s = clip->GetData();
        const size_t firstLoud = static_cast<size_t>(
            std::find_if(s.begin(), s.end(), [](int16_t _v) { return std::abs(static_cast<int>(_v)) > 16384; }) - s.begin());
        EXPECT_LT(static_cast<double>(firstLoud) / clip->GetFrequency(), 0.02) << "the strike comes " << firstLoud << " samples in";
    }
}

}  // namespace
