// A 1940s office typewriter for the intro and results screens. A key stroke is
// the typebar striking the platen (a hard crack with the ring of the steel bar
// and the frame, over the dull knock of the rubber roller), then the
// escapement letting the carriage on by one letter (a small rattle of ratchet
// ticks), then the key coming back up. The backspace is a heavier lever: a
// clunk with no strike on the paper, and the carriage jolting back a step.
#include <algorithm>
#include <array>

#include "sounds.h"

namespace sfx {

namespace {

struct Mode {
    double hz = 2000.0;
    double decaySeconds = 0.02;
    float level = 1.0f;
};

struct KeyStrokeDesign {
    // The typebar's steel and the machine's frame, struck.
    std::vector<Mode> modes;
    float crackLevel = 1.0f;
    double crackHighPassHz = 2500.0;
    // The platen's rubber roller under the bar.
    float knockLevel = 0.6f;
    double knockLowPassHz = 700.0;
    // The escapement's ratchet ticks, this long after the strike.
    std::vector<double> tickSeconds;
    float tickLevel = 0.25f;
    double tickHz = 4200.0;
    // The key and its typebar falling back to rest.
    double returnSeconds = 0.09;
    float returnLevel = 0.2f;
    uint64_t seed = 1;
};

// The strike lands at once (4 ms in: just the finger on the key first), so a
// letter appears on screen with its sound.
constexpr double kStrikeSeconds = 0.004;
constexpr double kStrokeSeconds = 0.28;

const std::array<KeyStrokeDesign, 4> kKeyStrokes = {{
    // The plain key: a bright, firm strike.
    {.modes = {{1850, 0.018, 1.0f}, {3300, 0.012, 0.7f}, {5100, 0.008, 0.5f}, {760, 0.03, 0.5f}},
     .crackLevel = 1.0f, .crackHighPassHz = 2500.0, .knockLevel = 0.6f, .knockLowPassHz = 700.0,
     .tickSeconds = {0.021, 0.029, 0.036}, .tickLevel = 0.25f, .tickHz = 4200.0, .returnSeconds = 0.085, .returnLevel = 0.2f, .seed = 0x7E0},
    // A lighter key from the top row.
    {.modes = {{2050, 0.015, 1.0f}, {3650, 0.01, 0.6f}, {5600, 0.007, 0.45f}, {820, 0.025, 0.4f}},
     .crackLevel = 1.1f, .crackHighPassHz = 3000.0, .knockLevel = 0.45f, .knockLowPassHz = 800.0,
     .tickSeconds = {0.019, 0.026}, .tickLevel = 0.22f, .tickHz = 4600.0, .returnSeconds = 0.075, .returnLevel = 0.18f, .seed = 0x7E1},
    // A heavier key struck hard: more roller and frame.
    {.modes = {{1620, 0.022, 1.0f}, {2900, 0.015, 0.8f}, {4700, 0.01, 0.5f}, {640, 0.04, 0.7f}},
     .crackLevel = 0.9f, .crackHighPassHz = 2200.0, .knockLevel = 0.85f, .knockLowPassHz = 600.0,
     .tickSeconds = {0.024, 0.031, 0.039, 0.045}, .tickLevel = 0.28f, .tickHz = 3900.0, .returnSeconds = 0.095, .returnLevel = 0.22f, .seed = 0x7E2},
    // A key near the carriage's end: a tinnier ring and a looser rattle.
    {.modes = {{1950, 0.02, 1.0f}, {3450, 0.016, 0.75f}, {5900, 0.009, 0.55f}, {710, 0.028, 0.45f}},
     .crackLevel = 1.0f, .crackHighPassHz = 2700.0, .knockLevel = 0.55f, .knockLowPassHz = 750.0,
     .tickSeconds = {0.018, 0.027, 0.033, 0.042}, .tickLevel = 0.3f, .tickHz = 4400.0, .returnSeconds = 0.08, .returnLevel = 0.2f, .seed = 0x7E3},
}};

// Struck metal: each mode a slightly detuned pair, whose beating keeps the
// ring from sounding like a sine.
float Ring(const std::vector<Mode>& _modes, int _n) {
    const double t = Seconds(_n);
    float ring = 0.0f;
    for (const Mode& mode : _modes) {
        ring += mode.level * DecayEnvelope(t, mode.decaySeconds) * (SineAt(mode.hz, _n) + 0.5f * SineAt(mode.hz * 1.006, _n));
    }
    return ring;
}

// A short click: a millisecond of filtered noise with a tiny metallic ring.
Signal Click(double _hz, double _decaySeconds, Noise& _noise) {
    Signal grain(static_cast<size_t>(Samples(_decaySeconds * 6.0)));
    Biquad tone = Biquad::BandPass(_hz, 4.0);
    for (size_t i = 0; i < grain.size(); ++i) {
        const int n = static_cast<int>(i);
        const double t = Seconds(n);
        grain[i] = DecayEnvelope(t, _decaySeconds) * (2.0f * tone.Process(_noise.White()) + 0.4f * SineAt(_hz * 1.3, n));
    }
    return grain;
}

// The typebar on the platen: crack, ring and knock together.
Signal Strike(const KeyStrokeDesign& _design, Noise& _noise) {
    Signal grain(static_cast<size_t>(Samples(0.12)));
    std::vector<Mode> modes = _design.modes;
    for (Mode& mode : modes) mode.hz *= 1.0 + 0.02 * _noise.White();
    Biquad crackHigh = Biquad::HighPass(_design.crackHighPassHz);
    Biquad knockLow = Biquad::LowPass(_design.knockLowPassHz);
    for (size_t i = 0; i < grain.size(); ++i) {
        const int n = static_cast<int>(i);
        const double t = Seconds(n);
        const float crack = DecayEnvelope(t, 0.0015) * crackHigh.Process(_noise.White());
        const float knock = AttackDecayEnvelope(t, 0.0008, 0.012) * knockLow.Process(_noise.White());
        grain[i] = 3.0f * _design.crackLevel * crack + 0.35f * Ring(modes, n) + 4.0f * _design.knockLevel * knock;
    }
    return grain;
}

// Mixes the dry stroke with a little of the desk and the room, gives it a
// touch of grit, fades its tail and normalises.
Signal Finish(const Signal& _dry) {
    const float roomLevel = 0.12f;
    Reverb room(0.4, 0.5f, 5000.0);
    Signal out(_dry.size());
    const double length = Seconds(static_cast<int>(_dry.size()));
    for (size_t i = 0; i < _dry.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        out[i] = TrapezoidEnvelope(t, 0.0, 0.06, length) * SoftClip(_dry[i] + roomLevel * room.Process(_dry[i]));
    }
    NormalizePeak(out);
    return out;
}

}  // namespace

Signal TypewriterKey(int _variant) {
    const KeyStrokeDesign& design = kKeyStrokes[static_cast<size_t>(std::clamp(_variant, 0, 3))];
    Noise noise(design.seed);
    Signal dry(static_cast<size_t>(Samples(kStrokeSeconds)), 0.0f);
    // The finger meeting the key top, just before the bar lands.
    AddGrain(dry, Click(900.0, 0.0015, noise), 0, 0.15f);
    AddGrain(dry, Strike(design, noise), Samples(kStrikeSeconds));
    for (const double tick : design.tickSeconds) {
        const double hz = design.tickHz * (1.0 + 0.08 * noise.White());
        AddGrain(dry, Click(hz, 0.0012, noise), Samples(kStrikeSeconds + tick), design.tickLevel * (0.7f + 0.3f * noise.Unit()));
    }
    AddGrain(dry, Click(1300.0, 0.004, noise), Samples(design.returnSeconds), design.returnLevel);
    return Finish(dry);
}

Signal TypewriterBackspace() {
    const double clunkLowPassHz = 450.0;
    const float clunkLevel = 1.0f;
    const std::vector<Mode> frameModes = {{520, 0.05, 1.0f}, {1240, 0.03, 0.6f}, {2700, 0.015, 0.35f}};
    // The carriage shoved back one step: the ratchet clacks, then the
    // carriage knocks against its stop.
    const double ratchetSeconds = 0.03;
    const double stopSeconds = 0.055;
    const double returnSeconds = 0.16;

    Noise noise(0x7EB5);
    Signal dry(static_cast<size_t>(Samples(0.3)), 0.0f);
    Signal clunk(static_cast<size_t>(Samples(0.15)));
    Biquad low = Biquad::LowPass(clunkLowPassHz);
    for (size_t i = 0; i < clunk.size(); ++i) {
        const int n = static_cast<int>(i);
        const double t = Seconds(n);
        clunk[i] = clunkLevel * (5.0f * AttackDecayEnvelope(t, 0.001, 0.02) * low.Process(noise.White()) + 0.3f * Ring(frameModes, n)) +
                   1.5f * DecayEnvelope(t, 0.001) * noise.White();
    }
    AddGrain(dry, clunk, Samples(0.003));
    AddGrain(dry, Click(3600.0, 0.0015, noise), Samples(ratchetSeconds), 0.5f);
    AddGrain(dry, Click(3100.0, 0.0015, noise), Samples(ratchetSeconds + 0.007), 0.35f);
    AddGrain(dry, Click(700.0, 0.006, noise), Samples(stopSeconds), 0.6f);
    AddGrain(dry, Click(1100.0, 0.004, noise), Samples(returnSeconds), 0.25f);
    return Finish(dry);
}

}  // namespace sfx
