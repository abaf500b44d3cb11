// The synthesised sound effects as the game receives them: 16-bit mono WAV at
// 44.1 kHz, of the intended length, normalised without clipping, loops that
// join without a click, one-shots that fade out, and impact clips whose first
// 0.15 s (which the game skips) hold nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The build writes the sounds to <build>/assets/sounds; this binary is <build>/tests/velmora_tests.
std::filesystem::path SoundsFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets" / "sounds";
}

struct Wav {
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<int16_t> samples;
};

uint32_t ReadLittleEndian(const std::vector<char>& _bytes, size_t _at, int _count) {
    uint32_t value = 0;
    for (int i = 0; i < _count; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(_bytes[_at + i])) << (8 * i);
    return value;
}

// Walks the RIFF chunks; an unreadable file comes back with no samples and format 0.
Wav LoadWav(const std::filesystem::path& _path) {
    std::ifstream in(_path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav wav;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return wav;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = ReadLittleEndian(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (body + size > bytes.size()) break;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wav.format = static_cast<int>(ReadLittleEndian(bytes, body, 2));
            wav.channels = static_cast<int>(ReadLittleEndian(bytes, body + 2, 2));
            wav.sampleRate = static_cast<int>(ReadLittleEndian(bytes, body + 4, 4));
            wav.bitsPerSample = static_cast<int>(ReadLittleEndian(bytes, body + 14, 2));
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            for (size_t i = 0; i + 1 < size; i += 2) wav.samples.push_back(static_cast<int16_t>(ReadLittleEndian(bytes, body + i, 2)));
        }
        at = body + size + (size & 1u);
    }
    return wav;
}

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

TEST(SoundEffects, EveryFileIsNormalisedMonoPcmOfItsLength) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        const Wav wav = LoadWav(SoundsFolder() / (std::string(e.name) + ".wav"));
        ASSERT_EQ(wav.format, 1) << "expected 16-bit PCM in " << (SoundsFolder() / e.name).string() << ".wav";
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.sampleRate, 44100);
        EXPECT_EQ(wav.bitsPerSample, 16);
        const double seconds = static_cast<double>(wav.samples.size()) / kRate;
        EXPECT_GE(seconds, e.minSeconds) << "length " << seconds << " s";
        EXPECT_LE(seconds, e.maxSeconds) << "length " << seconds << " s";
        const auto [lo, hi] = std::minmax_element(wav.samples.begin(), wav.samples.end());
        EXPECT_TRUE(*lo > -32768 && *hi < 32767) << "clipped: range " << *lo << " to " << *hi;
        const double peak = PeakDb(wav.samples, 0, wav.samples.size());
        EXPECT_NEAR(peak, -1.0, 0.5) << "peak " << peak << " dBFS, expected about -1";
        const double rms = RmsDb(wav.samples, 0, wav.samples.size());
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
TEST(SoundEffects, LoopsJoinWithoutAClick) {
    for (const Expected& e : kSounds) {
        if (!e.loop) continue;
        SCOPED_TRACE(e.name);
        const std::vector<int16_t> s = LoadWav(SoundsFolder() / (std::string(e.name) + ".wav")).samples;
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

TEST(SoundEffects, OneShotsFadeOutBeforeTheirEnd) {
    for (const Expected& e : kSounds) {
        if (e.loop) continue;
        SCOPED_TRACE(e.name);
        const std::vector<int16_t> s = LoadWav(SoundsFolder() / (std::string(e.name) + ".wav")).samples;
        ASSERT_GT(s.size(), k50ms);
        const double last = PeakDb(s, s.size() - kRate / 100, s.size());
        EXPECT_LT(last, -40.0) << "last 10 ms peak at " << last << " dBFS";
    }
}

// The game plays a hit from 0.15 s in; whatever precedes that is never heard,
// so the strike must come after it.
TEST(SoundEffects, ImpactsStrikeAfterTheSkippedLeadIn) {
    for (const char* name : {"impact_metal_1", "impact_metal_2", "impact_metal_3"}) {
        SCOPED_TRACE(name);
        const std::vector<int16_t> s = LoadWav(SoundsFolder() / (std::string(name) + ".wav")).samples;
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
TEST(SoundEffects, WhistleAndRicochetsFallInPitch) {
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
        const std::vector<int16_t> s = LoadWav(SoundsFolder() / (std::string(fall.name) + ".wav")).samples;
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
