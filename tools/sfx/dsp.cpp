// The signal-processing kit of the sound-effect synthesiser (see dsp.h).
#include "dsp.h"

#include <algorithm>

namespace sfx {

uint64_t Noise::Next() {
    // The state moves by a fixed odd step, so it passes through all 2^64 values before it repeats,
    // and a seed of 0 works like any other. The lines below only scramble a copy.
    state_ += 0x9e3779b97f4a7c15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Takes one draw per sample from the caller's generator, so a new length also shifts everything
// drawn from that generator afterwards.
Signal WhiteNoise(int _length, Noise& _noise) {
    Signal out(static_cast<size_t>(_length));
    for (float& s : out) s = _noise.White();
    return out;
}

float Oscillator::Sine(double _frequency) {
    const float out = static_cast<float>(std::sin(phase_));
    // The sample is read before the phase moves, so the first output is the sine of the starting
    // phase. Wrapping to one turn keeps the phase small and precise in long sounds.
    phase_ = std::fmod(phase_ + kTwoPi * _frequency / kSampleRate, kTwoPi);
    return out;
}

float AttackDecayEnvelope(double _t, double _attack, double _decay) {
    if (_t < 0.0) return 0.0f;
    // An attack of 0 never reaches this division, because a time that is not negative cannot be
    // below it.
    if (_t < _attack) return static_cast<float>(_t / _attack);
    return DecayEnvelope(_t - _attack, _decay);
}

float TrapezoidEnvelope(double _t, double _attack, double _release, double _length) {
    if (_t < 0.0 || _t >= _length) return 0.0f;
    // The lowest of rise, fall and 1 wins. With attack 0.4, release 0.5 and length 7, both t = 0.2
    // and t = 6.75 give 0.5. Ramps that overlap meet in a peak below 1.
    const double rise = _attack > 0.0 ? _t / _attack : 1.0;
    const double fall = _release > 0.0 ? (_length - _t) / _release : 1.0;
    return static_cast<float>(std::min({1.0, rise, fall}));
}

namespace {

// Cookbook filters misbehave at and above Nyquist; keep every corner below it.
double SafeOmega(double _frequency) {
    // The range is 10 to 19845 Hz, so a sweep that runs past either end stays at the limit.
    const double f = std::clamp(_frequency, 10.0, 0.45 * kSampleRate);
    return kTwoPi * f / kSampleRate;
}

}  // namespace

Biquad Biquad::LowPass(double _frequency, double _q) {
    Biquad filter;
    filter.SetLowPass(_frequency, _q);
    return filter;
}

Biquad Biquad::HighPass(double _frequency, double _q) {
    Biquad filter;
    filter.SetHighPass(_frequency, _q);
    return filter;
}

Biquad Biquad::BandPass(double _frequency, double _q) {
    Biquad filter;
    filter.SetBandPass(_frequency, _q);
    return filter;
}

void Biquad::SetLowPass(double _frequency, double _q) {
    const double w = SafeOmega(_frequency);
    // A higher `_q` makes alpha smaller and the resonance sharper; it must not be 0.
    const double alpha = std::sin(w) / (2.0 * _q);
    const double c = std::cos(w);
    SetCoefficients((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetHighPass(double _frequency, double _q) {
    const double w = SafeOmega(_frequency);
    const double alpha = std::sin(w) / (2.0 * _q);
    const double c = std::cos(w);
    // The three input weights add up to 0, so a constant offset dies away.
    SetCoefficients((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::SetBandPass(double _frequency, double _q) {
    const double w = SafeOmega(_frequency);
    const double alpha = std::sin(w) / (2.0 * _q);
    SetCoefficients(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
}

void Biquad::SetCoefficients(double _b0, double _b1, double _b2, double _a0, double _a1, double _a2) {
    // Dividing by `_a0` here spares `Process` a division per sample. The delay state is left
    // alone, which lets a sweep go on without a restart.
    b0_ = _b0 / _a0;
    b1_ = _b1 / _a0;
    b2_ = _b2 / _a0;
    a1_ = _a1 / _a0;
    a2_ = _a2 / _a0;
}

float Biquad::Process(float _x) {
    // Transposed direct form II: the state holds up well while coefficients sweep.
    const double y = b0_ * _x + z1_;
    // `z1_` has to be updated first, since it needs the `z2_` of the previous sample.
    z1_ = b1_ * _x - a1_ * y + z2_;
    z2_ = b2_ * _x - a2_ * y;
    return static_cast<float>(y);
}

// A positive frequency gives a coefficient between 0 and 1, the share of the remaining gap closed
// per sample: 300 Hz gives about 0.042.
OnePole::OnePole(double _frequency) : coefficient_(1.0 - std::exp(-kTwoPi * _frequency / kSampleRate)) {}

float OnePole::Process(float _x) {
    state_ += coefficient_ * (_x - state_);
    return static_cast<float>(state_);
}

Echo::Echo(double _delay, float _feedback, double _damping)
    : line_(static_cast<size_t>(std::max(1, Samples(_delay))), 0.0f), feedback_(_feedback), damping_(_damping) {}

float Echo::Process(float _x) {
    // The slot is read before it is overwritten, so the delay is exactly the line's length in
    // samples.
    const float repeat = line_[position_];
    line_[position_] = _x + feedback_ * damping_.Process(repeat);
    position_ = (position_ + 1) % line_.size();
    return repeat;
}

Reverb::Reverb(double _size, float _decay, double _damping) : decay_(_decay) {
    // Mutually prime lengths, so the combs' echoes never pile up on one beat.
    const int combLengths[] = {1116, 1188, 1277, 1356};
    const int allPassLengths[] = {556, 441};
    for (const int length : combLengths) {
        Comb comb;
        // At least one sample is kept, as `Process` takes the position modulo the length. A size
        // of 2.2 turns 1116 into 2455.
        comb.line.assign(static_cast<size_t>(std::max(1.0, length * _size)), 0.0f);
        comb.damping = OnePole(_damping);
        combs_.push_back(std::move(comb));
    }
    for (const int length : allPassLengths) {
        allPasses_.push_back(AllPass{Signal(static_cast<size_t>(length), 0.0f), 0});
    }
}

float Reverb::Process(float _x) {
    float out = 0.0f;
    for (Comb& comb : combs_) {
        const float delayed = comb.line[comb.position];
        // The damping sits inside the feedback path, so each trip round the line loses more
        // treble.
        comb.line[comb.position] = _x + decay_ * comb.damping.Process(delayed);
        comb.position = (comb.position + 1) % comb.line.size();
        out += delayed;
    }
    // Averages the four combs.
    out *= 0.25f;
    for (AllPass& pass : allPasses_) {
        const float delayed = pass.line[pass.position];
        // `out` is still this stage's input here, so the line must be written before `out` is
        // replaced.
        pass.line[pass.position] = out + 0.5f * delayed;
        pass.position = (pass.position + 1) % pass.line.size();
        out = delayed - out;
    }
    return out;
}

void AddGrain(Signal& _out, const Signal& _grain, int _start, float _gain) {
    for (size_t i = 0; i < _grain.size(); ++i) {
        // A signed index lets a grain start before the buffer; only its overlapping part is added.
        const long index = _start + static_cast<long>(i);
        if (index >= 0 && index < static_cast<long>(_out.size())) _out[static_cast<size_t>(index)] += _gain * _grain[i];
    }
}

void AddGrainWrapped(Signal& _out, const Signal& _grain, int _start, float _gain) {
    const long length = static_cast<long>(_out.size());
    if (length == 0) return;
    for (size_t i = 0; i < _grain.size(); ++i) {
        // `%` keeps the sign of a negative start, hence the second step: -3 in a buffer of 10
        // becomes 7. A grain longer than the buffer piles up on itself.
        const long index = ((_start + static_cast<long>(i)) % length + length) % length;
        _out[static_cast<size_t>(index)] += _gain * _grain[i];
    }
}

Signal SteadyStateLoop(const Signal& _period, const std::function<float(float, int)>& _chain, int _warmUpPeriods) {
    const int length = static_cast<int>(_period.size());
    // The warm-up output is dropped; these passes only fill the memory of the chain, which must
    // keep its state between calls. The index restarts at 0 in each pass.
    for (int pass = 0; pass < _warmUpPeriods; ++pass) {
        for (int i = 0; i < length; ++i) _chain(_period[static_cast<size_t>(i)], i);
    }
    Signal out(_period.size());
    for (int i = 0; i < length; ++i) out[static_cast<size_t>(i)] = _chain(_period[static_cast<size_t>(i)], i);
    return out;
}

void NormalizePeak(Signal& _signal, double _peakDb) {
    float peak = 0.0f;
    for (const float s : _signal) peak = std::max(peak, std::fabs(s));
    // Silence is left as it is, which also avoids dividing by zero.
    if (peak <= 0.0f) return;
    // The default of -1 dB puts the peak at about 0.891, and quiet signals are raised to it as
    // well.
    const float gain = static_cast<float>(std::pow(10.0, _peakDb / 20.0)) / peak;
    for (float& s : _signal) s *= gain;
}

}  // namespace sfx
