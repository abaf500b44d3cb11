#include "engine/core/trig.h"

#include <cmath>

namespace engine::Mathf {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;
constexpr double kTwoOverPi = 2.0 / kPi;

// pi/2 cut in pieces of 24 significant bits (the last holds the rest), so that
// k times each of the first three is exact in a double for k below 2^29.
constexpr double kHalfPi1 = 0x1.921fb6p+0;
constexpr double kHalfPi2 = -0x1.777a5cp-25;
constexpr double kHalfPi3 = -0x1.ee59dap-50;
constexpr double kHalfPi4 = 0x1.98a2e03707345p-77;

// The quadrant and the remainder in [-pi/4, pi/4] of x = k * pi/2 + r.
struct Reduced {
    long long quadrant;
    double r;
};

Reduced ReduceHalfPi(double _x) {
    const double k = std::floor(_x * kTwoOverPi + 0.5);
    const double r = (((_x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3) - k * kHalfPi4;
    return {static_cast<long long>(std::fmod(k, 4.0)), r};
}

// Taylor series, good to about 1e-11 relative on [-pi/4, pi/4], well below a
// float's rounding.
double SinKernel(double _r) {
    const double r2 = _r * _r;
    const double p = 1.0 / 39916800.0;
    const double s = ((((-p * r2 + 1.0 / 362880.0) * r2 - 1.0 / 5040.0) * r2 + 1.0 / 120.0) * r2 - 1.0 / 6.0) * r2;
    return _r + _r * s;
}

double CosKernel(double _r) {
    const double r2 = _r * _r;
    const double c = (((((1.0 / 479001600.0) * r2 - 1.0 / 3628800.0) * r2 + 1.0 / 40320.0) * r2 - 1.0 / 720.0) * r2 +
                      1.0 / 24.0) * r2 - 0.5;
    return 1.0 + r2 * c;
}

// Sine (quarterTurns 0) or cosine (1) of x: cos x = sin(x + pi/2).
float SinOrCos(float _x, int _quarterTurns) {
    if (!std::isfinite(_x)) return _x - _x;  // NaN for NaN and both infinities
    const Reduced red = ReduceHalfPi(_x);
    const long long q = ((red.quadrant + _quarterTurns) % 4 + 4) % 4;
    switch (q) {
        case 0: return static_cast<float>(SinKernel(red.r));
        case 1: return static_cast<float>(CosKernel(red.r));
        case 2: return static_cast<float>(-SinKernel(red.r));
        default: return static_cast<float>(-CosKernel(red.r));
    }
}

// atan on all doubles: 1/x folds |x| > 1 into [0, 1], two half-angle steps
// (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) bring it below tan(pi/16), where
// the series converges fast.
double AtanD(double _x) {
    const double t = std::fabs(_x);
    const bool folded = t > 1.0;
    double u = folded ? 1.0 / t : t;
    for (int i = 0; i < 2; ++i) u = u / (1.0 + std::sqrt(1.0 + u * u));
    const double u2 = u * u;
    double series = 0.0;
    for (int n = 21; n >= 3; n -= 2) series = (n % 4 == 1 ? 1.0 : -1.0) / n + series * u2;
    double a = 4.0 * (u + u * u2 * series);
    if (folded) a = kHalfPi - a;
    return _x < 0.0 ? -a : a;
}

}  // namespace

float Sin(float _radians) {
    if (_radians == 0.0f) return _radians;  // keeps the sign of zero
    return SinOrCos(_radians, 0);
}

float Cos(float _radians) { return SinOrCos(_radians, 1); }

float Tan(float _radians) {
    if (_radians == 0.0f) return _radians;
    if (!std::isfinite(_radians)) return _radians - _radians;
    const Reduced red = ReduceHalfPi(_radians);
    const double s = SinKernel(red.r), c = CosKernel(red.r);
    // tan(r + pi/2) = -cos r / sin r; the quadrant's parity decides.
    return static_cast<float>(red.quadrant % 2 == 0 ? s / c : -c / s);
}

float Atan(float _x) {
    if (_x == 0.0f || std::isnan(_x)) return _x;
    return static_cast<float>(AtanD(_x));
}

float Asin(float _x) {
    if (_x == 0.0f || std::isnan(_x)) return _x;
    const double x = _x;
    if (std::fabs(x) > 1.0) return NAN;
    if (std::fabs(x) == 1.0) return static_cast<float>(x * kHalfPi);
    // 1 - x and 1 + x are exact in double, so the root keeps its precision near 1.
    return static_cast<float>(AtanD(x / std::sqrt((1.0 - x) * (1.0 + x))));
}

float Acos(float _x) {
    if (std::isnan(_x)) return _x;
    const double x = _x;
    if (std::fabs(x) > 1.0) return NAN;
    if (x == -1.0) return static_cast<float>(kPi);
    // acos x = 2 atan(sqrt((1 - x) / (1 + x))), accurate near both ends.
    return static_cast<float>(2.0 * AtanD(std::sqrt((1.0 - x) / (1.0 + x))));
}

float Atan2(float _y, float _x) {
    if (std::isnan(_x) || std::isnan(_y)) return _x + _y;
    const double y = _y, x = _x;
    const bool left = std::signbit(x);  // -0 counts as the left half, as in C
    double a;
    if (y == 0.0) {
        a = left ? kPi : 0.0;
    } else if (std::isinf(x) && std::isinf(y)) {
        a = left ? 3.0 * kPi / 4.0 : kPi / 4.0;
    } else if (x == 0.0 || std::isinf(y)) {
        a = kHalfPi;
    } else if (std::isinf(x)) {
        a = left ? kPi : 0.0;
    } else {
        // Quotients of floats neither overflow nor underflow in a double.
        a = AtanD(std::fabs(y) / std::fabs(x));
        if (left) a = kPi - a;
    }
    const float result = static_cast<float>(a);
    return std::signbit(_y) ? -result : result;
}

}  // namespace engine::Mathf
