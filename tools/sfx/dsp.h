// The small signal-processing kit the sound-effect synthesiser is built from:
// a seeded noise source, oscillators, envelopes, an RBJ biquad, a one-pole
// smoother, a delay-line echo and a comb/all-pass room reverb, plus helpers
// that place grains in a buffer and turn a periodic source into a loop.
//
// Conventions: one channel of float samples at 44.1 kHz, nominally in [-1, 1];
// times in seconds, frequencies in hertz. Everything is deterministic: the only
// randomness is `Noise`, seeded explicitly by each sound.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace sfx {

inline constexpr int kSampleRate = 44100;
inline constexpr double kTwoPi = 6.283185307179586;

using Signal = std::vector<float>;

inline int Samples(double _seconds) { return static_cast<int>(std::lround(_seconds * kSampleRate)); }
inline double Seconds(int _sample) { return static_cast<double>(_sample) / kSampleRate; }

// A seeded generator (SplitMix64): each sound owns its own, so adding a sound
// never changes another one.
class Noise {
public:
    explicit Noise(uint64_t _seed) : state_(_seed) {}
    uint64_t Next();
    // A float in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 40) / 16777216.0f; }
    float Range(float _lo, float _hi) { return _lo + (_hi - _lo) * Unit(); }
    int Range(int _lo, int _hi) { return _lo + static_cast<int>(Next() % static_cast<uint64_t>(_hi - _lo)); }
    // White noise in [-1, 1).
    float White() { return 2.0f * Unit() - 1.0f; }

private:
    uint64_t state_;
};

// White noise of a given length; read cyclically it is a seamless noise loop.
Signal WhiteNoise(int _length, Noise& _noise);

// A phase accumulator, so a frequency that changes sample to sample (a chirp,
// a vibrato) never jumps in phase.
class Oscillator {
public:
    explicit Oscillator(double _phase = 0.0) : phase_(_phase) {}
    float Sine(double _frequency);
    double Phase() const { return phase_; }

private:
    double phase_;
};

// A sine of constant frequency at sample `_i`; with a whole number of cycles in
// a loop's length it joins seamlessly at the seam.
inline float SineAt(double _frequency, int _i, double _phase = 0.0) {
    return static_cast<float>(std::sin(kTwoPi * _frequency * Seconds(_i) + _phase));
}

// Envelopes, all zero before t = 0.
inline float DecayEnvelope(double _t, double _decay) { return _t < 0.0 ? 0.0f : static_cast<float>(std::exp(-_t / _decay)); }
float AttackDecayEnvelope(double _t, double _attack, double _decay);
// Rises linearly to 1 over `_attack`, holds, then falls linearly to 0 over the
// last `_release` seconds of `_length`.
float TrapezoidEnvelope(double _t, double _attack, double _release, double _length);
// Exponential glide from `_from` to `_to` with time constant `_tau`.
inline double Glide(double _from, double _to, double _t, double _tau) { return _to + (_from - _to) * std::exp(-_t / _tau); }

// A second-order filter with the Audio EQ Cookbook's coefficient formulas.
// The Set* calls keep the filter's state, so a filter can sweep while it runs.
class Biquad {
public:
    static Biquad LowPass(double _frequency, double _q = 0.7071);
    static Biquad HighPass(double _frequency, double _q = 0.7071);
    // Constant 0 dB peak gain.
    static Biquad BandPass(double _frequency, double _q);
    void SetLowPass(double _frequency, double _q = 0.7071);
    void SetHighPass(double _frequency, double _q = 0.7071);
    void SetBandPass(double _frequency, double _q);
    float Process(float _x);

private:
    void SetCoefficients(double _b0, double _b1, double _b2, double _a0, double _a1, double _a2);
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// A one-pole low-pass, for smoothing control values and gentle damping.
class OnePole {
public:
    explicit OnePole(double _frequency);
    float Process(float _x);

private:
    double coefficient_;
    double state_ = 0.0;
};

// A feedback echo: each repeat comes back `_delay` later, `_feedback` quieter
// and low-passed, like a reflection from far away. Returns the repeats only.
class Echo {
public:
    Echo(double _delay, float _feedback, double _damping);
    float Process(float _x);

private:
    std::vector<float> line_;
    size_t position_ = 0;
    float feedback_;
    OnePole damping_;
};

// A small room: four damped feedback combs in parallel, then two all-passes in
// series (the Schroeder layout). Returns the wet signal only.
class Reverb {
public:
    // `_size` scales the delay lengths (1 is a small room), `_decay` is the comb
    // feedback in [0, 1), `_damping` the cutoff of the combs' low-pass.
    Reverb(double _size, float _decay, double _damping);
    float Process(float _x);

private:
    struct Comb {
        std::vector<float> line;
        size_t position = 0;
        OnePole damping{5000.0};
    };
    struct AllPass {
        std::vector<float> line;
        size_t position = 0;
    };
    std::vector<Comb> combs_;
    std::vector<AllPass> allPasses_;
    float decay_;
};

// Adds `_grain` × `_gain` into `_out` starting at `_start`, cutting what falls
// outside. `AddGrainWrapped` instead wraps it round the end, for loops.
void AddGrain(Signal& _out, const Signal& _grain, int _start, float _gain = 1.0f);
void AddGrainWrapped(Signal& _out, const Signal& _grain, int _start, float _gain = 1.0f);

// Runs a periodic source through a stateful chain (filters, reverb) for
// `_warmUpPeriods` periods and returns the next period. Once the chain's
// memory of the silent start has died away, its output repeats exactly with
// the source, so the returned loop's last sample flows into its first.
// The chain gets each input sample and its index within the period.
Signal SteadyStateLoop(const Signal& _period, const std::function<float(float, int)>& _chain, int _warmUpPeriods = 2);

// Scales so that the highest absolute sample is `_peakDb` dB below full scale.
void NormalizePeak(Signal& _signal, double _peakDb = -1.0);

// Shapes peaks softly, keeping small signals linear; gives engines and guns grit.
inline float SoftClip(float _x) { return std::tanh(_x); }

}  // namespace sfx
