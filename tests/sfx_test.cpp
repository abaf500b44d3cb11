// The synthesised sound effects as the game loads them: mono clips at 44.1 kHz
// of the intended length, normalised without clipping, loops that
// join without a click, one-shots that fade out, and impact clips whose first
// 0.15 s (which the game skips) hold nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/resources/resources.h"

namespace {

// Loads the sounds the way the game does, as "sounds/<name>" under the assets
// root. The build writes them to <build>/assets; this binary is
// <build>/tests/velmora_tests.
class SoundEffects : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        engine::Resources::SetAssetsRoot((build / "assets").string());
    }

    // Its own resources: the root and the loaded clips go with it.
    engine::Engine engine_;
    engine::AudioClipPtr Load(const std::string& _name) {
        loaded_.push_back(engine::Resources::LoadAudioClip("sounds/" + _name));
        return loaded_.back();
    }
    std::vector<int16_t> Samples(const std::string& _name) { return Load(_name)->GetData(); }

private:
    std::vector<engine::AudioClipPtr> loaded_;
};

double ToDb(double _level) { return 20.0 * std::log10(std::max(_level, 1e-9)); }

// Peak and RMS of samples [_from, _to), relative to full scale.
double PeakDb(const std::vector<int16_t>& _s, size_t _from, size_t _to) {
    int peak = 0;
    for (size_t i = _from; i < _to; ++i) peak = std::max(peak, std::abs(static_cast<int>(_s[i])));
    return ToDb(peak / 32768.0);
}

double RmsDb(const std::vector<int16_t>& _s, size_t _from, size_t _to) {
    double sum = 0.0;
    for (size_t i = _from; i < _to; ++i) sum += static_cast<double>(_s[i]) * _s[i];
    return ToDb(std::sqrt(sum / std::max<size_t>(1, _to - _from)) / 32768.0);
}

struct Expected {
    const char* name;
    double minSeconds;
    double maxSeconds;
    bool loop;
};

const Expected kSounds[] = {
    {"engine_player", 2.0, 8.0, true},   {"engine_distant", 2.0, 8.0, true}, {"mg_loop", 1.0, 4.0, true},
    {"mg_tail", 0.8, 2.0, false},        {"overheat", 2.0, 6.0, true},       {"impact_metal_1", 0.4, 1.5, false},
    {"impact_metal_2", 0.4, 1.5, false}, {"impact_metal_3", 0.4, 1.5, false}, {"ricochet_1", 0.4, 1.5, false},
    {"ricochet_2", 0.4, 1.5, false},     {"ricochet_3", 0.4, 1.5, false},     {"whistle_fall", 6.0, 8.0, false},
    {"splash", 2.0, 3.0, false},         {"rain", 3.0, 8.0, true},
};

constexpr size_t kRate = 44100;
constexpr size_t k50ms = kRate / 20;

TEST_F(SoundEffects, EveryFileLoadsAsNormalisedMonoOfItsLength) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const engine::AudioClipPtr clip = Load(e.name);
        ASSERT_FALSE(clip->IsEmpty()) << "no clip at sounds/" << e.name << " under " << engine::Resources::GetAssetsRoot();
        const std::filesystem::path stem = std::filesystem::path(engine::Resources::GetAssetsRoot()) / "sounds" / e.name;
        EXPECT_NE(std::filesystem::exists(stem.string() + ".wav"), std::filesystem::exists(stem.string() + ".ogg"))
            << "shipped both as WAV and as Ogg: the WAV hides the Ogg";
        EXPECT_EQ(clip->GetChannels(), 1);
        EXPECT_EQ(clip->GetFrequency(), 44100);
        const std::vector<int16_t>& samples = clip->GetData();
        const double seconds = static_cast<double>(samples.size()) / kRate;
        EXPECT_GE(seconds, e.minSeconds) << "length " << seconds << " s";
        EXPECT_LE(seconds, e.maxSeconds) << "length " << seconds << " s";
        const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_TRUE(*lo > -32768 && *hi < 32767) << "clipped: range " << *lo << " to " << *hi;
        const double peak = PeakDb(samples, 0, samples.size());
        EXPECT_NEAR(peak, -1.0, 0.5) << "peak " << peak << " dBFS, expected about -1";
        const double rms = RmsDb(samples, 0, samples.size());
        EXPECT_GT(rms, -30.0) << "RMS " << rms << " dBFS: nearly silent";
    }
}

// RMS of the 50 ms of a loop centred on `_centre`, wrapping round its end.
double WrappedRmsDb(const std::vector<int16_t>& _s, size_t _centre) {
    double sum = 0.0;
    for (size_t k = 0; k < k50ms; ++k) {
        const double v = _s[(_centre + _s.size() + k - k50ms / 2) % _s.size()];
        sum += v * v;
    }
    return ToDb(std::sqrt(sum / k50ms) / 32768.0);
}

// Across a click the wave bends far more sharply than anywhere in its own
// course: the second difference at the seam stands out from the loop's. A gap
// or a bump is a seam louder or quieter than anywhere inside the loop.
TEST_F(SoundEffects, LoopsJoinWithoutAClick) {
    for (const Expected& e : kSounds) {
        if (!e.loop) continue;
        SCOPED_TRACE(e.name);
        const std::vector<int16_t> s = Samples(e.name);
        ASSERT_GT(s.size(), 4 * k50ms);
        const auto bend = [&](size_t _i) {
            const size_t n = s.size();
            return std::fabs(static_cast<double>(s[(_i + 1) % n]) - 2.0 * s[_i % n] + s[(_i + n - 1) % n]);
        };
        double bendSquares = 0.0;
        for (size_t i = 1; i + 1 < s.size(); ++i) bendSquares += bend(i) * bend(i);
        const double typicalBend = std::sqrt(bendSquares / static_cast<double>(s.size() - 2));
        const double seamBend = std::max(bend(0), bend(s.size() - 1));
        EXPECT_LE(seamBend, 3.5 * typicalBend) << "second difference " << seamBend << " at the seam, typically " << typicalBend;
        double quietest = 0.0;
        double loudest = -200.0;
        for (size_t centre = k50ms; centre + k50ms <= s.size(); centre += k50ms / 10) {
            quietest = std::min(quietest, WrappedRmsDb(s, centre));
            loudest = std::max(loudest, WrappedRmsDb(s, centre));
        }
        const double seam = WrappedRmsDb(s, 0);
        EXPECT_GE(seam, quietest - 1.0) << "50 ms across the seam at " << seam << " dBFS, inside the loop " << quietest << " to " << loudest;
        EXPECT_LE(seam, loudest + 1.0) << "50 ms across the seam at " << seam << " dBFS, inside the loop " << quietest << " to " << loudest;
    }
}

TEST_F(SoundEffects, OneShotsFadeOutBeforeTheirEnd) {
    for (const Expected& e : kSounds) {
        if (e.loop) continue;
        SCOPED_TRACE(e.name);
        const std::vector<int16_t> s = Samples(e.name);
        ASSERT_GT(s.size(), k50ms);
        const double last = PeakDb(s, s.size() - kRate / 100, s.size());
        EXPECT_LT(last, -40.0) << "last 10 ms peak at " << last << " dBFS";
    }
}

// The game plays a hit from 0.15 s in; whatever precedes that is never heard,
// so the strike must come after it.
TEST_F(SoundEffects, ImpactsStrikeAfterTheSkippedLeadIn) {
    for (const char* name : {"impact_metal_1", "impact_metal_2", "impact_metal_3"}) {
        SCOPED_TRACE(name);
        const std::vector<int16_t> s = Samples(name);
        const size_t skipped = kRate * 15 / 100;
        ASSERT_GT(s.size(), skipped + k50ms);
        EXPECT_LT(PeakDb(s, 0, skipped), -60.0) << "sound inside the skipped 0.15 s";
        const double strike = PeakDb(s, skipped, skipped + k50ms);
        EXPECT_GT(strike, -3.0) << "first 50 ms after the skip peak at " << strike << " dBFS";
    }
}

// The strongest frequency in a Hann-windowed stretch of `_length` samples from
// `_from`, searched in 10 Hz steps between `_loHz` and `_hiHz`.
double DominantHz(const std::vector<int16_t>& _s, size_t _from, size_t _length, double _loHz, double _hiHz) {
    const double pi = 3.14159265358979323846;
    double bestHz = 0.0;
    double bestPower = -1.0;
    for (double hz = _loHz; hz <= _hiHz; hz += 10.0) {
        const double coefficient = 2.0 * std::cos(2.0 * pi * hz / kRate);
        double s1 = 0.0;
        double s2 = 0.0;
        for (size_t i = 0; i < _length; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(_length));
            const double s0 = window * _s[_from + i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            bestHz = hz;
        }
    }
    return bestHz;
}

// The dive whistle must keep falling from wherever between a tenth and a half
// of its length the game starts it; a ricochet's whine falls as it flies off.
TEST_F(SoundEffects, WhistleAndRicochetsFallInPitch) {
    struct Fall {
        const char* name;
        std::vector<double> at;  // fractions of the clip's length, in order
    };
    const Fall falls[] = {
        {"whistle_fall", {0.1, 0.3, 0.5, 0.9}},
        {"ricochet_1", {0.05, 0.3, 0.6}},
        {"ricochet_2", {0.05, 0.3, 0.6}},
        {"ricochet_3", {0.05, 0.3, 0.6}},
    };
    const size_t window = 4096;
    for (const Fall& fall : falls) {
        SCOPED_TRACE(fall.name);
        const std::vector<int16_t> s = Samples(fall.name);
        ASSERT_GT(s.size(), 4 * window);
        double previous = 1e9;
        for (const double at : fall.at) {
            const size_t from = std::min(static_cast<size_t>(at * static_cast<double>(s.size())), s.size() - window);
            const double hz = DominantHz(s, from, window, 300.0, 6000.0);
            EXPECT_LT(hz, previous) << "at " << at * 100.0 << " % the strongest tone is " << hz << " Hz, before it " << previous << " Hz";
            previous = hz;
        }
    }
}

}  // namespace
