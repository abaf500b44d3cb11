// Machine-gun sounds: the firing loop of the nose 7.7 mm guns and wing 20 mm
// cannon, the last shot of a burst with its echo, and the hiss of an
// overheating gun. Each shot is a sharp crack, a body of blast noise, a low
// thump and the click of the action, varied a little from shot to shot.
#include <algorithm>

#include "sounds.h"

namespace sfx {

namespace {

struct ShotDesign {
    float crackLevel = 1.0f;
    double crackDecaySeconds = 0.0012;
    double crackHighPassHz = 2500.0;
    float bodyLevel = 0.9f;
    double bodyDecaySeconds = 0.02;
    double bodyLowPassHz = 1800.0;
    float thumpLevel = 0.7f;
    double thumpStartHz = 220.0;
    double thumpEndHz = 80.0;
    double thumpDecaySeconds = 0.035;
    float clickLevel = 0.25f;
    double clickDelaySeconds = 0.03;
    double clickHz = 3400.0;
    // Shot-to-shot variation, as fractions.
    float levelSpread = 0.08f;
    float toneSpread = 0.07f;
};

const ShotDesign kRifleCalibre{};
const ShotDesign kCannon{
    .crackLevel = 0.8f,
    .crackDecaySeconds = 0.0018,
    .crackHighPassHz = 1800.0,
    .bodyLevel = 1.2f,
    .bodyDecaySeconds = 0.045,
    .bodyLowPassHz = 1100.0,
    .thumpLevel = 1.3f,
    .thumpStartHz = 150.0,
    .thumpEndHz = 48.0,
    .thumpDecaySeconds = 0.06,
    .clickLevel = 0.3f,
    .clickDelaySeconds = 0.045,
    .clickHz = 2600.0,
};

// One dry shot, without the air's reverberation.
Signal Shot(const ShotDesign& _design, Noise& _noise) {
    const float level = 1.0f + _design.levelSpread * _noise.White();
    const double tone = 1.0 + _design.toneSpread * _noise.White();
    // Long enough for the slowest part to die away; cut any earlier and the cut clicks.
    const double seconds = 8.0 * std::max(_design.bodyDecaySeconds, _design.thumpDecaySeconds);
    Signal grain(static_cast<size_t>(Samples(seconds)));
    Biquad crackFilter = Biquad::HighPass(_design.crackHighPassHz * tone);
    Biquad bodyFilter = Biquad::LowPass(_design.bodyLowPassHz * tone, 1.1);
    Biquad clickFilter = Biquad::BandPass(_design.clickHz * tone, 6.0);
    Oscillator thump;
    for (size_t i = 0; i < grain.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        const float crack = DecayEnvelope(t, _design.crackDecaySeconds) * crackFilter.Process(_noise.White());
        const float body = AttackDecayEnvelope(t, 0.0008, _design.bodyDecaySeconds) * bodyFilter.Process(_noise.White());
        const double thumpHz = Glide(_design.thumpStartHz * tone, _design.thumpEndHz * tone, t, 0.012);
        const float boom = AttackDecayEnvelope(t, 0.001, _design.thumpDecaySeconds) * thump.Sine(thumpHz);
        const float click = DecayEnvelope(t - _design.clickDelaySeconds, 0.004) * clickFilter.Process(_noise.White());
        grain[i] = level * (_design.crackLevel * 3.0f * crack + _design.bodyLevel * body + _design.thumpLevel * boom + _design.clickLevel * 8.0f * click);
    }
    return grain;
}

}  // namespace

Signal MachineGunLoop() {
    const double loopSeconds = 2.0;
    // The nose guns and the wing cannon heard together: 10 rifle-calibre and
    // 4 cannon rounds a second, interleaved, 14 in all.
    const int rifleRounds = 20;
    const int cannonRounds = 8;
    const double cannonOffsetSeconds = 0.06;
    const double timingJitterSeconds = 0.002;
    const float reverbLevel = 0.35f;
    const float drive = 0.4f;  // enough saturation to add weight, not so much that the cracks flatten

    Noise noise(0x6A5);
    Signal dry(static_cast<size_t>(Samples(loopSeconds)), 0.0f);
    for (int k = 0; k < rifleRounds; ++k) {
        const double time = k * loopSeconds / rifleRounds + timingJitterSeconds * noise.White();
        AddGrainWrapped(dry, Shot(kRifleCalibre, noise), Samples(time));
    }
    for (int k = 0; k < cannonRounds; ++k) {
        const double time = cannonOffsetSeconds + k * loopSeconds / cannonRounds + timingJitterSeconds * noise.White();
        AddGrainWrapped(dry, Shot(kCannon, noise), Samples(time));
    }
    // The air swallows the highs of the reverberation first.
    Reverb air(1.0, 0.72f, 3500.0);
    Biquad airLow = Biquad::LowPass(5000.0);
    Biquad dcBlock = Biquad::HighPass(35.0);
    Signal out = SteadyStateLoop(dry, [&](float _x, int) {
        const float x = dcBlock.Process(_x);
        return SoftClip(drive * (x + reverbLevel * airLow.Process(air.Process(x))));
    });
    NormalizePeak(out);
    return out;
}

Signal MachineGunTail() {
    const double lengthSeconds = 1.3;
    const double echoDelaySeconds = 0.21;  // the blast coming back off the sea below
    const float echoFeedback = 0.45f;
    const float echoLevel = 0.5f;
    const float reverbLevel = 0.5f;
    const double fadeSeconds = 0.25;
    const float drive = 0.4f;

    Noise noise(0x7A1);
    Signal dry(static_cast<size_t>(Samples(lengthSeconds)), 0.0f);
    AddGrain(dry, Shot(kRifleCalibre, noise), Samples(0.002));
    AddGrain(dry, Shot(kCannon, noise), Samples(0.012));
    Reverb air(1.3, 0.8f, 3000.0);
    Biquad airLow = Biquad::LowPass(4500.0);
    Echo sea(echoDelaySeconds, echoFeedback, 1600.0);
    Biquad seaLow = Biquad::LowPass(2500.0);
    Biquad dcBlock = Biquad::HighPass(35.0);
    Signal out(dry.size());
    for (size_t i = 0; i < dry.size(); ++i) {
        const float x = dcBlock.Process(dry[i]);
        const float wet = x + reverbLevel * airLow.Process(air.Process(x)) + echoLevel * seaLow.Process(sea.Process(x));
        out[i] = TrapezoidEnvelope(Seconds(static_cast<int>(i)), 0.0, fadeSeconds, lengthSeconds) * SoftClip(drive * wet);
    }
    NormalizePeak(out);
    return out;
}

Signal Overheat() {
    const double loopSeconds = 3.0;
    const double hissLowHz = 2200.0;
    const double hissHighHz = 9000.0;
    const double jetHz = 3900.0;  // the steam jet's tone wanders a little round this
    const double jetWanderHz = 160.0;
    const double sizzlesPerSecond = 70.0;
    const float hissLevel = 1.0f;
    const float jetLevel = 1.6f;
    const float sizzleLevel = 0.6f;

    Noise noise(0x0BE4);
    const int length = Samples(loopSeconds);
    Biquad hissHigh = Biquad::HighPass(hissLowHz);
    Biquad hissLow = Biquad::LowPass(hissHighHz);
    Biquad jet = Biquad::BandPass(jetHz, 9.0);
    const Signal hiss = SteadyStateLoop(WhiteNoise(length, noise), [&](float _x, int _i) {
        const float surge = 1.0f + 0.15f * SineAt(2.0 / loopSeconds, _i) + 0.1f * SineAt(5.0 / loopSeconds, _i, 2.0);
        jet.SetBandPass(jetHz + jetWanderHz * SineAt(1.0 / loopSeconds, _i), 9.0);
        return surge * (hissLevel * hissLow.Process(hissHigh.Process(_x)) + jetLevel * jet.Process(_x));
    });

    // Sizzle: droplets flashing to steam on the hot barrel.
    Signal pops(static_cast<size_t>(length), 0.0f);
    const int count = static_cast<int>(sizzlesPerSecond * loopSeconds);
    for (int k = 0; k < count; ++k) {
        Signal grain(static_cast<size_t>(Samples(0.004)));
        for (size_t i = 0; i < grain.size(); ++i) grain[i] = DecayEnvelope(Seconds(static_cast<int>(i)), 0.0006) * noise.White();
        AddGrainWrapped(pops, grain, noise.Range(0, length), noise.Unit());
    }
    Biquad sizzleHigh = Biquad::HighPass(4000.0);
    const Signal sizzle = SteadyStateLoop(pops, [&](float _x, int) { return sizzleHigh.Process(_x); });

    Signal out(static_cast<size_t>(length));
    for (size_t i = 0; i < out.size(); ++i) out[i] = hiss[i] + sizzleLevel * sizzle[i];
    NormalizePeak(out);
    return out;
}

}  // namespace sfx
