// The rendered music as the game loads it: the track list copied next to the
// tracks, and every listed track decoded by the engine's loader from
// "music/<name>", two to three minutes long, mastered to one loudness with its
// peaks below -1 dBFS, and ending in a fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/resources.h"

namespace {

namespace fs = std::filesystem;

struct Track {
    std::string name;
    bool intro = false;
};

std::string Trim(const std::string& _text) {
    const size_t first = _text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return _text.substr(first, _text.find_last_not_of(" \t\r") - first + 1);
}

// "score | name | intro" lines; '#' lines and blank lines are comments. A line
// with another shape, or an intro field other than "intro" or "-", is a fault.
std::vector<Track> ReadTrackList(const fs::path& _file, std::vector<std::string>& _faults) {
    std::vector<Track> tracks;
    std::ifstream in(_file);
    std::string line;
    while (std::getline(in, line)) {
        if (Trim(line).empty() || Trim(line)[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '|');) fields.push_back(Trim(field));
        if (fields.size() != 3 || fields[1].empty() || (fields[2] != "intro" && fields[2] != "-")) {
            _faults.push_back(line);
            continue;
        }
        tracks.push_back({fields[1], fields[2] == "intro"});
    }
    return tracks;
}

double ToDb(double _level) { return 20.0 * std::log10(std::max(_level, 1e-9)); }

double PeakDb(const std::vector<int16_t>& _s) {
    int peak = 0;
    for (int16_t v : _s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return ToDb(peak / 32768.0);
}

double RmsDb(const std::vector<int16_t>& _s, size_t _from, size_t _to) {
    double sum = 0.0;
    for (size_t i = _from; i < _to; ++i) sum += static_cast<double>(_s[i]) * _s[i];
    return ToDb(std::sqrt(sum / std::max<size_t>(1, _to - _from)) / 32768.0);
}

struct Measured {
    std::string name;
    bool loaded = false;
    double seconds = 0.0;
    double peakDb = 0.0;
    double rmsDb = 0.0;
    double lastSecondRmsDb = 0.0;
};

// The build writes the assets to <build>/assets; this binary is
// <build>/tests/velmora_tests. Every track is decoded once for the suite.
class MusicAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
        musicDir_ = build / "assets" / "music";
        tracks_ = ReadTrackList(musicDir_ / "tracks.txt", faults_);
        engine::Resources::SetAssetsRoot((build / "assets").string());
        for (const Track& track : tracks_) measured_.push_back(Measure(track.name));
        engine::Resources::SetAssetsRoot("");
    }

    static Measured Measure(const std::string& _name) {
        Measured m{.name = _name};
        const engine::AudioClipPtr clip = engine::Resources::LoadAudioClip("music/" + _name);
        m.loaded = !clip->IsEmpty();
        if (m.loaded) {
            const std::vector<int16_t>& s = clip->GetData();
            const size_t second = static_cast<size_t>(clip->GetFrequency()) * clip->GetChannels();
            m.seconds = clip->GetLengthPrecise();
            m.peakDb = PeakDb(s);
            m.rmsDb = RmsDb(s, 0, s.size());
            m.lastSecondRmsDb = RmsDb(s, s.size() - std::min(second, s.size()), s.size());
        }
        engine::Resources::UnloadAudioClip(clip);
        return m;
    }

    static fs::path musicDir_;
    static std::vector<Track> tracks_;
    static std::vector<std::string> faults_;
    static std::vector<Measured> measured_;
};

fs::path MusicAssets::musicDir_;
std::vector<Track> MusicAssets::tracks_;
std::vector<std::string> MusicAssets::faults_;
std::vector<Measured> MusicAssets::measured_;

TEST_F(MusicAssets, ListHoldsAtLeastFourTracksTwoOfThemIntros) {
    EXPECT_TRUE(faults_.empty()) << "malformed line in " << musicDir_ / "tracks.txt" << ": " << faults_.front();
    EXPECT_GE(tracks_.size(), 4u) << "tracks listed in " << musicDir_ / "tracks.txt";
    const auto intros = std::count_if(tracks_.begin(), tracks_.end(), [](const Track& _t) { return _t.intro; });
    EXPECT_GE(intros, 2) << "tracks marked intro";
    for (size_t i = 0; i < tracks_.size(); ++i)
        for (size_t j = i + 1; j < tracks_.size(); ++j) EXPECT_NE(tracks_[i].name, tracks_[j].name) << "listed twice";
}

TEST_F(MusicAssets, EveryTrackDecodesAsTwoToThreeMinutesThatFadeOutBelowTheCeiling) {
    for (const Measured& m : measured_) {
        SCOPED_TRACE(m.name);
        ASSERT_TRUE(m.loaded) << "no clip at music/" << m.name << " under " << musicDir_.parent_path();
        // The loader tries .wav before .ogg: a stray WAV would replace the track.
        EXPECT_FALSE(fs::exists(musicDir_ / (m.name + ".wav"))) << "a WAV shadows the Ogg";
        EXPECT_GE(m.seconds, 120.0);
        EXPECT_LE(m.seconds, 180.0);
        EXPECT_LT(m.peakDb, -1.0) << "peak";
        EXPECT_LT(m.lastSecondRmsDb, m.rmsDb - 20.0) << "the last second is not faded (track RMS " << m.rmsDb << " dB)";
    }
}

TEST_F(MusicAssets, TracksShareOneLoudness) {
    ASSERT_FALSE(measured_.empty());
    const auto [quietest, loudest] = std::minmax_element(
        measured_.begin(), measured_.end(), [](const Measured& _a, const Measured& _b) { return _a.rmsDb < _b.rmsDb; });
    EXPECT_LE(loudest->rmsDb - quietest->rmsDb, 1.5)
        << loudest->name << " at " << loudest->rmsDb << " dB RMS, " << quietest->name << " at " << quietest->rmsDb;
    EXPECT_GT(quietest->rmsDb, -26.0) << quietest->name << " is too quiet to hear under the game";
}

}  // namespace
