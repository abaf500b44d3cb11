// Bullet hits on the player's aircraft: clanks on the thin aluminium skin and
// the steel frame (resonant modes struck by a sharp crack), and whining
// ricochets that fall in pitch as the bullet tumbles away.
#include <algorithm>
#include <array>

#include "sounds.h"

namespace sfx {

namespace {

struct Mode {
    double hz = 1000.0;
    double decaySeconds = 0.1;
    float level = 1.0f;
};

struct MetalDesign {
    std::vector<Mode> modes;
    float ringLevel = 1.0f;
    float crackLevel = 1.0f;
    double crackDecaySeconds = 0.004;
    float thudLevel = 0.5f;
    double thudLowPassHz = 500.0;
    // A second strike this long after the first (a round passing through the
    // skin onto a spar); 0 for a single strike.
    double secondStrikeSeconds = 0.0;
    float secondStrikeLevel = 0.6f;
    uint64_t seed = 1;
};

// The game starts these clips 0.15 s in, so the strike sits just after that.
constexpr double kImpactLeadInSeconds = 0.155;
constexpr double kImpactSeconds = 0.9;

const std::array<MetalDesign, 3> kMetalHits = {{
    // Aluminium skin: a dull, quickly damped clank with a papery tear.
    {.modes = {{610, 0.09, 1.0f}, {1420, 0.07, 0.8f}, {2350, 0.06, 0.7f}, {3480, 0.045, 0.5f}, {4900, 0.035, 0.4f}, {6600, 0.025, 0.3f}},
     .ringLevel = 0.8f, .crackLevel = 1.3f, .crackDecaySeconds = 0.006, .thudLevel = 0.8f, .thudLowPassHz = 700.0, .seed = 0xA1},
    // Steel frame: bright and ringing.
    {.modes = {{1870, 0.35, 1.0f}, {2950, 0.3, 0.8f}, {4210, 0.22, 0.7f}, {5530, 0.16, 0.5f}, {7420, 0.1, 0.35f}},
     .ringLevel = 1.0f, .crackLevel = 0.9f, .crackDecaySeconds = 0.003, .thudLevel = 0.4f, .thudLowPassHz = 450.0, .seed = 0x57},
    // Through the skin onto a spar: two strikes and a rattling ring.
    {.modes = {{980, 0.2, 1.0f}, {2210, 0.16, 0.9f}, {3130, 0.12, 0.6f}, {4400, 0.09, 0.5f}, {5750, 0.07, 0.35f}},
     .ringLevel = 0.9f, .crackLevel = 1.1f, .crackDecaySeconds = 0.004, .thudLevel = 0.6f, .thudLowPassHz = 600.0,
     .secondStrikeSeconds = 0.028, .secondStrikeLevel = 0.7f, .seed = 0x3C},
}};

// One strike: every mode rings as a slightly detuned pair, whose beating gives
// metal its shimmer, over a crack of noise and the thud of the panel.
Signal MetalStrike(const MetalDesign& _design, Noise& _noise) {
    Signal grain(static_cast<size_t>(Samples(kImpactSeconds)));
    std::vector<Mode> modes = _design.modes;
    for (Mode& mode : modes) mode.hz *= 1.0 + 0.03 * _noise.White();
    Biquad crackHigh = Biquad::HighPass(3000.0);
    Biquad thudLow = Biquad::LowPass(_design.thudLowPassHz);
    for (size_t i = 0; i < grain.size(); ++i) {
        const int n = static_cast<int>(i);
        const double t = Seconds(n);
        float ring = 0.0f;
        for (const Mode& mode : modes) {
            const float pair = SineAt(mode.hz, n) + 0.6f * SineAt(mode.hz * 1.004, n);
            ring += mode.level * DecayEnvelope(t, mode.decaySeconds) * pair;
        }
        const float crack = DecayEnvelope(t, _design.crackDecaySeconds) * crackHigh.Process(_noise.White());
        const float thud = DecayEnvelope(t, 0.015) * thudLow.Process(_noise.White());
        grain[i] = 0.25f * _design.ringLevel * ring + 2.0f * _design.crackLevel * crack + 3.0f * _design.thudLevel * thud;
    }
    return grain;
}

struct RicochetDesign {
    double startHz = 3400.0;
    double endHz = 1100.0;
    double seconds = 0.8;
    // The tumbling bullet makes the whine warble.
    double warbleHz = 55.0;
    double warbleDepth = 0.03;
    double spangHz = 5200.0;
    uint64_t seed = 1;
};

const std::array<RicochetDesign, 3> kRicochets = {{
    {.startHz = 3400.0, .endHz = 1100.0, .seconds = 0.8, .warbleHz = 55.0, .warbleDepth = 0.03, .spangHz = 5200.0, .seed = 0xB1},
    {.startHz = 2600.0, .endHz = 850.0, .seconds = 1.05, .warbleHz = 38.0, .warbleDepth = 0.045, .spangHz = 4300.0, .seed = 0xB2},
    {.startHz = 4200.0, .endHz = 1600.0, .seconds = 0.6, .warbleHz = 72.0, .warbleDepth = 0.02, .spangHz = 6100.0, .seed = 0xB3},
}};

}  // namespace

Signal ImpactMetal(int _variant) {
    const MetalDesign& design = kMetalHits[static_cast<size_t>(std::clamp(_variant, 1, 3) - 1)];
    const float reverbLevel = 0.2f;
    Noise noise(design.seed);
    const int start = Samples(kImpactLeadInSeconds);
    Signal dry(static_cast<size_t>(start + Samples(kImpactSeconds)), 0.0f);
    AddGrain(dry, MetalStrike(design, noise), start);
    if (design.secondStrikeSeconds > 0.0) {
        AddGrain(dry, MetalStrike(design, noise), start + Samples(design.secondStrikeSeconds), design.secondStrikeLevel);
    }
    Reverb cockpit(0.5, 0.6f, 6000.0);
    Signal out(dry.size());
    for (size_t i = 0; i < dry.size(); ++i) {
        const double t = Seconds(static_cast<int>(i)) - kImpactLeadInSeconds;
        const float fadeOut = TrapezoidEnvelope(t, 0.0, 0.2, kImpactSeconds);
        out[i] = fadeOut * SoftClip(dry[i] + reverbLevel * cockpit.Process(dry[i]));
    }
    NormalizePeak(out);
    return out;
}

Signal Ricochet(int _variant) {
    const RicochetDesign& design = kRicochets[static_cast<size_t>(std::clamp(_variant, 1, 3) - 1)];
    const float toneLevel = 0.5f;
    const float airLevel = 3.0f;
    const float spangLevel = 0.6f;
    const float reverbLevel = 0.25f;
    const double tailSeconds = 0.3;

    Noise noise(design.seed);
    const int length = Samples(design.seconds + tailSeconds);
    Oscillator tone;
    Oscillator edge;
    Oscillator warble;
    Biquad air = Biquad::BandPass(design.startHz, 10.0);
    Biquad spang = Biquad::BandPass(design.spangHz, 12.0);
    Reverb space(0.8, 0.65f, 5000.0);
    Signal out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        const double t = Seconds(i);
        const float wobble = warble.Sine(design.warbleHz);
        const double hz = Glide(design.startHz, design.endHz, t, design.seconds / 2.5) * (1.0 + design.warbleDepth * wobble);
        air.SetBandPass(hz, 10.0);
        const float whine = toneLevel * (tone.Sine(hz) + 0.25f * edge.Sine(2.0 * hz)) + airLevel * air.Process(noise.White());
        const float envelope = TrapezoidEnvelope(t, 0.012, design.seconds * 0.7, design.seconds) * (0.75f + 0.25f * wobble);
        const float hit = spangLevel * DecayEnvelope(t, 0.03) * 8.0f * spang.Process(noise.White());
        const float dry = envelope * whine + hit;
        out[static_cast<size_t>(i)] = dry + reverbLevel * space.Process(dry);
    }
    NormalizePeak(out);
    return out;
}

}  // namespace sfx
