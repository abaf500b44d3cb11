// Sounds of the sea and the weather: an aircraft crashing into the sea (a
// heavy impact, a sheet of spray, water falling back and scattered droplets)
// and steady rain drumming on the canopy.
#include <cmath>

#include "sounds.h"

namespace sfx {

namespace {

// A drop landing in water: a decaying tone whose pitch rises as its bubble
// closes.
Signal Droplet(double _hz, double _decaySeconds) {
    Signal grain(static_cast<size_t>(Samples(_decaySeconds * 5.0)));
    Oscillator tone;
    for (size_t i = 0; i < grain.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        grain[i] = AttackDecayEnvelope(t, 0.0005, _decaySeconds) * tone.Sine(_hz * (1.0 + 12.0 * t));
    }
    return grain;
}

// A drop on the canopy's perspex: a tick with a short glassy ring.
Signal Tick(double _hz, double _decaySeconds, Noise& _noise) {
    Signal grain(static_cast<size_t>(Samples(_decaySeconds * 5.0)));
    for (size_t i = 0; i < grain.size(); ++i) {
        const int n = static_cast<int>(i);
        const double t = Seconds(n);
        grain[i] = DecayEnvelope(t, _decaySeconds) * SineAt(_hz, n) + DecayEnvelope(t, 0.0003) * _noise.White();
    }
    return grain;
}

// A heavy drop on the airframe: a dull little thud.
Signal Thud(double _decaySeconds, Noise& _noise) {
    Signal grain(static_cast<size_t>(Samples(_decaySeconds * 5.0)));
    Biquad low = Biquad::LowPass(500.0);
    for (size_t i = 0; i < grain.size(); ++i) grain[i] = DecayEnvelope(Seconds(static_cast<int>(i)), _decaySeconds) * low.Process(_noise.White());
    return grain;
}

}  // namespace

Signal Splash() {
    const double lengthSeconds = 2.6;
    const double boomStartHz = 95.0;
    const double boomEndHz = 32.0;
    const float boomLevel = 1.0f;
    const float slapLevel = 0.8f;
    const float sprayLevel = 0.55f;
    const double sprayDecaySeconds = 0.55;
    const float fallbackLevel = 0.5f;
    const int droplets = 140;
    const double dropletsFromSeconds = 0.35;
    const float dropletLevel = 0.12f;
    const float reverbLevel = 0.2f;

    Noise noise(0x5B1A54);
    const int length = Samples(lengthSeconds);
    Oscillator boom;
    Biquad boomNoise = Biquad::LowPass(260.0);
    Biquad slapHigh = Biquad::HighPass(500.0);
    Biquad sprayBand = Biquad::BandPass(2600.0, 0.5);
    Biquad fallbackLow = Biquad::LowPass(900.0);
    Signal out(static_cast<size_t>(length), 0.0f);
    for (int i = 0; i < length; ++i) {
        const double t = Seconds(i);
        const float impact = boomLevel * (AttackDecayEnvelope(t, 0.003, 0.22) * boom.Sine(Glide(boomStartHz, boomEndHz, t, 0.08)) +
                                          2.0f * AttackDecayEnvelope(t, 0.002, 0.12) * boomNoise.Process(noise.White()));
        const float slap = slapLevel * DecayEnvelope(t, 0.035) * slapHigh.Process(noise.White());
        const float spray = sprayLevel * AttackDecayEnvelope(t - 0.015, 0.06, sprayDecaySeconds) * sprayBand.Process(noise.White());
        // The thrown-up water crashing back down, a quarter of a second later.
        const float fallback = fallbackLevel * AttackDecayEnvelope(t - 0.25, 0.2, 0.45) * fallbackLow.Process(noise.White());
        out[static_cast<size_t>(i)] = impact + slap + spray + fallback;
    }
    for (int k = 0; k < droplets; ++k) {
        // Denser early on, thinning out as the last drops fall.
        const double u = noise.Unit();
        const double time = dropletsFromSeconds + (lengthSeconds - 0.3 - dropletsFromSeconds) * u * u;
        const float level = dropletLevel * noise.Range(0.3f, 1.0f) * static_cast<float>(1.0 - 0.6 * u);
        AddGrain(out, Droplet(noise.Range(900.0f, 3800.0f), noise.Range(0.006f, 0.02f)), Samples(time), level);
    }
    Reverb sea(1.4, 0.7f, 4000.0);
    for (int i = 0; i < length; ++i) {
        float& s = out[static_cast<size_t>(i)];
        s = TrapezoidEnvelope(Seconds(i), 0.0, 0.3, lengthSeconds) * SoftClip(s + reverbLevel * sea.Process(s));
    }
    NormalizePeak(out);
    return out;
}

Signal Rain() {
    const double loopSeconds = 5.0;
    const double ticksPerSecond = 450.0;
    const double thudsPerSecond = 35.0;
    const float hissLevel = 0.35f;
    const float tickLevel = 0.22f;
    const float thudLevel = 0.5f;

    Noise noise(0x4A1);
    const int length = Samples(loopSeconds);
    Signal drops(static_cast<size_t>(length), 0.0f);
    for (int k = 0; k < static_cast<int>(ticksPerSecond * loopSeconds); ++k) {
        // Mostly fine drops, now and then a fat one.
        const float size = std::pow(noise.Unit(), 3.0f);
        const Signal tick = Tick(noise.Range(2200.0f, 6500.0f), noise.Range(0.002f, 0.006f), noise);
        AddGrainWrapped(drops, tick, noise.Range(0, length), tickLevel * (0.15f + size));
    }
    for (int k = 0; k < static_cast<int>(thudsPerSecond * loopSeconds); ++k) {
        AddGrainWrapped(drops, Thud(noise.Range(0.006f, 0.015f), noise), noise.Range(0, length), thudLevel * noise.Unit());
    }
    // The steady wash of rain: white noise tilted towards the low end.
    Biquad hissHigh = Biquad::HighPass(250.0);
    Biquad hissLow = Biquad::LowPass(7500.0);
    OnePole warmth(900.0);
    const Signal hiss = SteadyStateLoop(WhiteNoise(length, noise), [&](float _x, int _i) {
        const float tilted = 0.5f * _x + 2.0f * warmth.Process(_x);
        const float swell = 1.0f + 0.12f * SineAt(2.0 / loopSeconds, _i);
        return swell * hissLow.Process(hissHigh.Process(tilted));
    });
    Biquad dropsHigh = Biquad::HighPass(150.0);
    const Signal canopy = SteadyStateLoop(drops, [&](float _x, int) { return dropsHigh.Process(_x); });

    Signal out(static_cast<size_t>(length));
    for (size_t i = 0; i < out.size(); ++i) out[i] = hissLevel * hiss[i] + canopy[i];
    NormalizePeak(out);
    return out;
}

}  // namespace sfx
