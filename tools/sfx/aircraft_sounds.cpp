// Aircraft sounds: the player's 14-cylinder radial engine up close, another
// aircraft's engine heard from afar, and the whistle of a diving, dying
// aircraft. Engine loops are built from content that repeats exactly over the
// loop (whole numbers of cycles, noise read cyclically, firings indexed by
// their place in the loop), so they join without a seam at any pitch.
#include <cmath>
#include <vector>

#include "sounds.h"

namespace sfx {

namespace {

struct EngineDesign {
    double loopSeconds = 4.0;
    // 2100 rpm at playback pitch 1. A four-stroke fires each cylinder once
    // every two turns, so 14 cylinders give 7 firings per turn.
    double crankHz = 35.0;
    int cylinders = 14;
    // Firings vary a little from cylinder to cylinder; that unevenness, repeating
    // every two turns, is what makes a radial rumble rather than hum.
    float cylinderSpread = 0.35f;
    double cylinderTimingSeconds = 0.0004;
    // The two rows fire in turn and the rear row's exhaust sounds weaker, which
    // puts a gruff undertone an octave below the firing note.
    float rearRowGain = 0.7f;
    float firingJitter = 0.1f;
    double timingJitterSeconds = 0.00012;
    // The governor hunts a little: the speed swings by this fraction, this many
    // times per loop (a whole number, so the loop still joins).
    double huntDepth = 0.004;
    double huntCyclesPerLoop = 2.0;
    double pulseDecaySeconds = 0.0014;
    // Exhaust noise carried by each firing, and occasional louder pops.
    double crackleDecaySeconds = 0.003;
    double popsPerSecond = 18.0;
    double popDecaySeconds = 0.006;
};

// Time as the engine sees it, running a little fast and slow as the governor
// hunts. The warp is periodic over the loop, so warped content still loops.
double EngineTime(const EngineDesign& _design, double _t) {
    const double huntHz = _design.huntCyclesPerLoop / _design.loopSeconds;
    return _t + _design.huntDepth / (kTwoPi * huntHz) * std::sin(kTwoPi * huntHz * _t);
}

// One firing: a fast pressure rise and a smooth fall, with a little turbulence.
Signal FiringPulse(const EngineDesign& _design, float _noiseAmount, Noise& _noise) {
    Signal grain(static_cast<size_t>(Samples(_design.pulseDecaySeconds * 6.0)));
    for (size_t i = 0; i < grain.size(); ++i) {
        const double t = Seconds(static_cast<int>(i));
        const float shape = DecayEnvelope(t, _design.pulseDecaySeconds) * (1.0f - DecayEnvelope(t, 0.00015));
        grain[i] = shape * (1.0f + _noiseAmount * _noise.White());
    }
    return grain;
}

// The firing pulses of one loop, before any exhaust filtering.
Signal FiringTrain(const EngineDesign& _design, Noise& _noise) {
    Signal train(static_cast<size_t>(Samples(_design.loopSeconds)), 0.0f);
    std::vector<float> cylinderGain(static_cast<size_t>(_design.cylinders));
    std::vector<double> cylinderOffset(static_cast<size_t>(_design.cylinders));
    for (size_t c = 0; c < cylinderGain.size(); ++c) {
        const float row = c % 2 == 1 ? _design.rearRowGain : 1.0f;
        cylinderGain[c] = row * (1.0f - _design.cylinderSpread * _noise.Unit());
    }
    for (double& offset : cylinderOffset) offset = _design.cylinderTimingSeconds * _noise.White();
    const double firingHz = _design.crankHz * _design.cylinders / 2.0;
    const int firings = static_cast<int>(std::lround(firingHz * _design.loopSeconds));
    for (int k = 0; k < firings; ++k) {
        const size_t cylinder = static_cast<size_t>(k % _design.cylinders);
        const double time = EngineTime(_design, k / firingHz) + cylinderOffset[cylinder] + _design.timingJitterSeconds * _noise.White();
        const float gain = cylinderGain[cylinder] * (1.0f + _design.firingJitter * _noise.White());
        AddGrainWrapped(train, FiringPulse(_design, 0.3f, _noise), Samples(time), gain);
    }
    return train;
}

// Exhaust crackle: turbulence riding on every firing plus random sharper pops.
Signal ExhaustCrackle(const EngineDesign& _design, Noise& _noise) {
    Signal crackle(static_cast<size_t>(Samples(_design.loopSeconds)), 0.0f);
    const double firingHz = _design.crankHz * _design.cylinders / 2.0;
    const int firings = static_cast<int>(std::lround(firingHz * _design.loopSeconds));
    const int pops = static_cast<int>(_design.popsPerSecond * _design.loopSeconds);
    auto burst = [&](double _decay, int _start, float _gain) {
        Signal grain(static_cast<size_t>(Samples(_decay * 5.0)));
        for (size_t i = 0; i < grain.size(); ++i) grain[i] = DecayEnvelope(Seconds(static_cast<int>(i)), _decay) * _noise.White();
        AddGrainWrapped(crackle, grain, _start, _gain);
    };
    const auto firingStart = [&](int _k) { return Samples(EngineTime(_design, _k / firingHz)); };
    for (int k = 0; k < firings; ++k) burst(_design.crackleDecaySeconds, firingStart(k), 0.3f + 0.2f * _noise.Unit());
    for (int k = 0; k < pops; ++k) {
        burst(_design.popDecaySeconds, firingStart(_noise.Range(0, firings)), 0.8f + 0.8f * _noise.Unit());
    }
    return crackle;
}

// The exhaust: the pulse train rings in the stacks and growls through
// saturation, with the roar of hot gas riding on each firing.
Signal ExhaustLayer(const EngineDesign& _design, Noise& _noise) {
    const float roarLevel = 0.6f;
    const Signal train = FiringTrain(_design, _noise);
    const Signal gas = WhiteNoise(static_cast<int>(train.size()), _noise);
    Biquad stackLow = Biquad::LowPass(1800.0, 0.9);
    Biquad stackBody = Biquad::BandPass(520.0, 1.6);
    Biquad roarBand = Biquad::BandPass(420.0, 0.8);
    OnePole roarFollow(300.0);
    Biquad rumbleHigh = Biquad::HighPass(28.0);
    return SteadyStateLoop(train, [&](float _x, int _i) {
        const float roar = roarFollow.Process(_x) * roarBand.Process(gas[static_cast<size_t>(_i)]);
        const float body = stackLow.Process(_x) + 1.5f * stackBody.Process(_x) + roarLevel * 6.0f * roar;
        return SoftClip(0.6f * rumbleHigh.Process(body));
    });
}

// The propeller: the blade-passing tone with two overtones, and air chopped at
// the same rate, both following the engine's hunting.
Signal PropellerLayer(const EngineDesign& _design, double _bladeHz, Noise& _noise) {
    const float toneLevel = 0.45f;
    const float swishLevel = 0.25f;
    Biquad swishLow = Biquad::LowPass(450.0);
    return SteadyStateLoop(WhiteNoise(Samples(_design.loopSeconds), _noise), [&](float _x, int _i) {
        const double spin = kTwoPi * _bladeHz * EngineTime(_design, Seconds(_i));
        const float tone = static_cast<float>(std::sin(spin) + 0.5 * std::sin(2.0 * spin + 0.7) + 0.2 * std::sin(3.0 * spin + 1.9));
        const float chop = static_cast<float>(0.55 + 0.45 * std::sin(spin));
        return toneLevel * tone + swishLevel * chop * chop * swishLow.Process(_x);
    });
}

// Wind over the canopy, gusting twice and thrice per loop.
Signal WindLayer(double _loopSeconds, Noise& _noise) {
    Biquad windBand = Biquad::BandPass(900.0, 0.6);
    return SteadyStateLoop(WhiteNoise(Samples(_loopSeconds), _noise), [&](float _x, int _i) {
        const float gust = 1.0f + 0.3f * SineAt(2.0 / _loopSeconds, _i) + 0.2f * SineAt(3.0 / _loopSeconds, _i, 1.0);
        return gust * windBand.Process(_x);
    });
}

}  // namespace

Signal EnginePlayer() {
    const EngineDesign design;
    const double propellerRatio = 0.6;  // reduction gear, crank to propeller
    const int blades = 3;
    const float exhaustLevel = 1.0f;
    const float crackleLevel = 0.22f;
    const float propellerLevel = 1.0f;
    const float windLevel = 0.07f;

    Noise noise(0xE41);
    const Signal exhaust = ExhaustLayer(design, noise);
    Biquad crackleBand = Biquad::HighPass(1200.0);
    Biquad crackleTop = Biquad::LowPass(7000.0);
    const Signal crackle = SteadyStateLoop(ExhaustCrackle(design, noise), [&](float _x, int) {
        return crackleTop.Process(crackleBand.Process(_x));
    });
    const Signal propeller = PropellerLayer(design, design.crankHz * propellerRatio * blades, noise);
    const Signal wind = WindLayer(design.loopSeconds, noise);

    Signal out(exhaust.size());
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = exhaustLevel * exhaust[i] + crackleLevel * crackle[i] + propellerLevel * propeller[i] + windLevel * wind[i];
    }
    NormalizePeak(out);
    return out;
}

Signal EngineDistant() {
    EngineDesign design;
    design.cylinderSpread = 0.5f;  // the uneven beat carries further than the tone
    const double lowPassHz = 520.0;
    const double fadeCyclesPerLoop = 2.0;  // the air between us makes the drone swell and fade
    const float fadeDepth = 0.25f;
    const float rumbleLevel = 0.3f;
    const float reflectionLevel = 0.25f;

    Noise noise(0xD157);
    const int length = Samples(design.loopSeconds);

    Biquad air1 = Biquad::LowPass(lowPassHz, 0.6);
    Biquad air2 = Biquad::LowPass(lowPassHz * 1.4, 0.6);
    Biquad dcBlock = Biquad::HighPass(40.0);
    Reverb sea(2.2, 0.7f, 1500.0);
    const Signal drone = SteadyStateLoop(FiringTrain(design, noise), [&](float _x, int) {
        const float muffled = air2.Process(air1.Process(dcBlock.Process(SoftClip(2.0f * _x))));
        return muffled + reflectionLevel * sea.Process(muffled);
    });
    Biquad rumbleLow = Biquad::LowPass(160.0);
    const Signal rumble = SteadyStateLoop(WhiteNoise(length, noise), [&](float _x, int) { return rumbleLow.Process(_x); });

    Signal out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        const size_t s = static_cast<size_t>(i);
        const float fade = 1.0f + fadeDepth * SineAt(fadeCyclesPerLoop / design.loopSeconds, i);
        out[s] = fade * drone[s] + rumbleLevel * rumble[s];
    }
    NormalizePeak(out);
    return out;
}

Signal WhistleFall() {
    const double lengthSeconds = 7.0;
    // The pitch sinks slowly the whole way down, so any start point between a
    // tenth and a half of the clip still falls.
    const double startHz = 1500.0;
    const double endHz = 620.0;
    const double fallTau = 4.5;
    const double vibratoHz = 5.5;
    const double vibratoDepth = 0.006;
    const float toneLevel = 0.35f;
    const float breathLevel = 0.9f;
    // A second, smaller cavity sings a dissonant interval above, which makes
    // the whistle scream rather than pipe.
    const double secondCavityRatio = 1.37;
    const float secondCavityLevel = 0.35f;
    const float windLevel = 0.45f;

    Noise noise(0x3415);
    const int length = Samples(lengthSeconds);
    Oscillator tone;
    Oscillator overtone;
    Oscillator secondCavity;
    Oscillator vibrato;
    Biquad breath = Biquad::BandPass(startHz, 18.0);
    Biquad breathOctave = Biquad::BandPass(2.0 * startHz, 14.0);
    Biquad windLow = Biquad::LowPass(700.0);
    Biquad windHigh = Biquad::HighPass(120.0);
    OnePole gust(0.7);
    Signal out(static_cast<size_t>(length));
    const double span = 1.0 - std::exp(-lengthSeconds / fallTau);
    for (int i = 0; i < length; ++i) {
        const double t = Seconds(i);
        const double fall = (1.0 - std::exp(-t / fallTau)) / span;
        const double hz = (startHz + (endHz - startHz) * fall) * (1.0 + vibratoDepth * vibrato.Sine(vibratoHz));
        breath.SetBandPass(hz, 18.0);
        breathOctave.SetBandPass(2.0 * hz, 14.0);
        const float white = noise.White();
        // Louder as the dive gathers speed; faded at both ends.
        const float swell = TrapezoidEnvelope(t, 0.4, 0.5, lengthSeconds) * static_cast<float>(0.6 + 0.4 * t / lengthSeconds);
        const float pipe = tone.Sine(hz) + 0.2f * overtone.Sine(2.0 * hz) + secondCavityLevel * secondCavity.Sine(secondCavityRatio * hz);
        const float whistle = toneLevel * pipe + breathLevel * (4.0f * breath.Process(white) + 2.0f * breathOctave.Process(white));
        const float gusting = 0.7f + 6.0f * std::fabs(gust.Process(noise.White()));
        const float wind = windLevel * gusting * windHigh.Process(windLow.Process(noise.White()));
        out[static_cast<size_t>(i)] = swell * (whistle + wind);
    }
    NormalizePeak(out);
    return out;
}

}  // namespace sfx
