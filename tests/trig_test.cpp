// The engine's own trigonometry against the C library's double-precision
// functions, which are exact to far below a float's last bit, so they serve as
// the true value. Errors are in units of the float's last place (ulp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/trig.h"

namespace {

using engine::Mathf::Acos;
using engine::Mathf::Asin;
using engine::Mathf::Atan;
using engine::Mathf::Atan2;
using engine::Mathf::Cos;
using engine::Mathf::Sin;
using engine::Mathf::Tan;

// Measures how far the engine's float trigonometry strays from the double-precision C library and
// fails when an error reaches one ulp. Input tables are built first, each value goes through both
// the float function and its double counterpart, and UlpError turns the difference into units of
// the float's last place. The one-argument functions share a table-driven loop that keeps the
// worst error, while Atan2 has its own sweep over pairs and signs. Exact results, signed zeros and
// NaN are checked apart from these, since an ulp distance does not describe them.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265358979323846f;

// |_got - _truth| in ulps of a float at _truth (denormals share the smallest ulp).
double UlpError(float _got, double _truth) {
    // A true zero has no magnitude to take an ulp from, so it must be met exactly. Either sign of
    // zero passes here.
    if (_truth == 0.0) return _got == 0.0f ? 0.0 : std::numeric_limits<double>::infinity();
    // A float has 23 fraction bits, so at a truth of 1.0 the unit is 2^-23, and at 0.75 it is
    // 2^-24. The floor of -149 is the smallest denormal's exponent: for a truth of 1e-76, a result
    // of 0 then counts as almost no error.
    const int exponent = std::max(std::ilogb(_truth) - 23, -149);
    return std::fabs(static_cast<double>(_got) - _truth) / std::ldexp(1.0, exponent);
}

// Evenly spaced values over [_lo, _hi], then a sweep of magnitudes from 1e-30
// up to _maxMagnitude, both signs.
std::vector<float> DenseTable(float _lo, float _hi, float _maxMagnitude) {
    std::vector<float> xs;
    const int kEven = 1 << 19;
    // Both ends are included, giving 2^19 + 1 values. Over -100 to 100 the step is about 0.00038,
    // and i = 2^18 lands on 0 exactly.
    for (int i = 0; i <= kEven; ++i) xs.push_back(_lo + (_hi - _lo) * static_cast<float>(i) / kEven);
    // Even spacing leaves tiny and huge values nearly untested, so this walks up by a constant
    // ratio instead. No value exceeds _maxMagnitude, which keeps a table for asin and acos inside
    // their domain when the limit is 1.
    for (double m = 1e-30; m <= _maxMagnitude; m *= 1.0001) {
        xs.push_back(static_cast<float>(m));
        xs.push_back(static_cast<float>(-m));
    }
    return xs;
}

// Floats within a few ulps of multiples of pi/2, where reduction loses most.
std::vector<float> NearHalfPiMultiples() {
    std::vector<float> xs;
    for (int k = -20000; k <= 20000; ++k) {
        float x = static_cast<float>(k * (M_PI / 2.0));
        // Four steps down and nine pushes cover the nearest float and four neighbours on each
        // side. For k = 0 these are zero and the smallest denormals.
        for (int i = 0; i < 4; ++i) x = std::nextafter(x, -kInf);
        for (int i = 0; i < 9; ++i, x = std::nextafter(x, kInf)) xs.push_back(x);
    }
    return xs;
}

// One row of the accuracy table. Both functions are plain pointers, so the lambdas for the truth
// must stay captureless; they also pick the double overload of the overloaded std functions.
struct Unary {
    const char* name;
    float (*ours)(float);
    double (*truth)(double);
    std::vector<float> inputs;
};

TEST(Trig, WithinOneUlpOfTheTrueValueOverDenseTables) {
    const std::vector<float> angles = DenseTable(-100.0f, 100.0f, 1e7f);
    const std::vector<float> nearPoles = NearHalfPiMultiples();
    std::vector<float> unit = DenseTable(-1.0f, 1.0f, 1.0f);
    for (int i = 0; i < 100000; ++i) {  // the last floats below 1, where asin and acos bend hardest
        // Floats from 0.5 to 1 are 2^-24 apart, so each i gives the next float down, beginning
        // with 1 itself and ending near 0.994.
        unit.push_back(1.0f - static_cast<float>(i) * 0x1p-24f);
        unit.push_back(-1.0f + static_cast<float>(i) * 0x1p-24f);
    }
    const std::vector<Unary> functions = {
        {"sin", Sin, [](double _x) { return std::sin(_x); }, angles},
        {"sin near k*pi/2", Sin, [](double _x) { return std::sin(_x); }, nearPoles},
        {"cos", Cos, [](double _x) { return std::cos(_x); }, angles},
        {"cos near k*pi/2", Cos, [](double _x) { return std::cos(_x); }, nearPoles},
        {"tan", Tan, [](double _x) { return std::tan(_x); }, angles},
        {"tan near k*pi/2", Tan, [](double _x) { return std::tan(_x); }, nearPoles},
        {"asin", Asin, [](double _x) { return std::asin(_x); }, unit},
        {"acos", Acos, [](double _x) { return std::acos(_x); }, unit},
        {"atan", Atan, [](double _x) { return std::atan(_x); }, DenseTable(-20.0f, 20.0f, 1e38f)},
    };
    for (const Unary& f : functions) {
        double worst = 0.0;
        float worstAt = 0.0f;
        for (float x : f.inputs) {
            const double error = UlpError(f.ours(x), f.truth(x));
            // Keeping the worst case and its input gives one report per function instead of a
            // failure for each of a million inputs.
            if (error > worst) worst = error, worstAt = x;
        }
        std::printf("%-16s max error %.3f ulp at %.9g over %zu inputs\n", f.name, worst, worstAt, f.inputs.size());
        EXPECT_LT(worst, 1.0) << f.name << " is off by " << worst << " ulp at " << worstAt;
    }
}

TEST(Trig, Atan2WithinOneUlpInEveryQuadrant) {
    std::vector<float> values;
    // The ratio y / x runs from about 1e-76 to 1e76, far outside a float's range, so a plain float
    // division would overflow or vanish for many of these pairs.
    for (double m = 1e-38; m <= 1e38; m *= 1.37) values.push_back(static_cast<float>(m));
    for (int i = 1; i <= 200; ++i) values.push_back(static_cast<float>(i) * 0.37f);
    double worst = 0.0;
    for (float y : values)
        for (float x : values)
            for (float sy : {1.0f, -1.0f})
                for (float sx : {1.0f, -1.0f}) {
                    // Multiplying by 1 or -1 is exact, so both functions see the same arguments.
                    const double error = UlpError(Atan2(sy * y, sx * x), std::atan2(double(sy * y), double(sx * x)));
                    worst = std::max(worst, error);
                    // The assertion ends the test at the first bad pair, since over two million
                    // pairs could otherwise each print a failure.
                    ASSERT_LT(error, 1.0) << "atan2(" << sy * y << ", " << sx * x << ")";
                }
    std::printf("atan2 max error %.3f ulp over %zu pairs\n", worst, values.size() * values.size() * 4);
}

// Exact results where the C standard fixes them, NaN where there is no value.
TEST(Trig, SpecialValuesAreExact) {
    struct Case {
        const char* what;
        float got;
        float expected;
    };
    const float halfPi = kPi / 2.0f;
    const Case cases[] = {
        {"sin(0)", Sin(0.0f), 0.0f},
        {"sin(-0)", Sin(-0.0f), -0.0f},
        {"sin(pi/2)", Sin(halfPi), 1.0f},
        {"sin(-pi/2)", Sin(-halfPi), -1.0f},
        {"cos(0)", Cos(0.0f), 1.0f},
        {"cos(-0)", Cos(-0.0f), 1.0f},
        {"cos(pi)", Cos(kPi), -1.0f},
        // The float nearest pi/2 lies above it by 4.37e-8 rad: its cosine is minus that.
        {"cos(pi/2)", Cos(halfPi), static_cast<float>(M_PI / 2.0 - static_cast<double>(halfPi))},
        {"tan(0)", Tan(0.0f), 0.0f},
        {"tan(-0)", Tan(-0.0f), -0.0f},
        {"asin(0)", Asin(0.0f), 0.0f},
        {"asin(-0)", Asin(-0.0f), -0.0f},
        {"asin(1)", Asin(1.0f), halfPi},
        {"asin(-1)", Asin(-1.0f), -halfPi},
        {"acos(1)", Acos(1.0f), 0.0f},
        {"acos(0)", Acos(0.0f), halfPi},
        {"acos(-1)", Acos(-1.0f), kPi},
        {"atan(0)", Atan(0.0f), 0.0f},
        {"atan(-0)", Atan(-0.0f), -0.0f},
        {"atan(1)", Atan(1.0f), kPi / 4.0f},
        {"atan(inf)", Atan(kInf), halfPi},
        {"atan(-inf)", Atan(-kInf), -halfPi},
        {"atan2(0, 1)", Atan2(0.0f, 1.0f), 0.0f},
        {"atan2(-0, 1)", Atan2(-0.0f, 1.0f), -0.0f},
        {"atan2(0, -1)", Atan2(0.0f, -1.0f), kPi},
        {"atan2(-0, -1)", Atan2(-0.0f, -1.0f), -kPi},
        {"atan2(0, -0)", Atan2(0.0f, -0.0f), kPi},
        {"atan2(-0, 0)", Atan2(-0.0f, 0.0f), -0.0f},
        {"atan2(1, 0)", Atan2(1.0f, 0.0f), halfPi},
        {"atan2(-1, -0)", Atan2(-1.0f, -0.0f), -halfPi},
        {"atan2(1, 1)", Atan2(1.0f, 1.0f), kPi / 4.0f},
        {"atan2(inf, inf)", Atan2(kInf, kInf), kPi / 4.0f},
        {"atan2(inf, -inf)", Atan2(kInf, -kInf), 3.0f * kPi / 4.0f},
        {"atan2(-inf, 5)", Atan2(-kInf, 5.0f), -halfPi},
        {"atan2(5, inf)", Atan2(5.0f, kInf), 0.0f},
        {"atan2(-5, -inf)", Atan2(-5.0f, -kInf), -kPi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
        // 0.0f == -0.0f holds, so the comparison above cannot tell the zeros apart and the sign
        // bit is compared as well.
        EXPECT_EQ(std::signbit(c.got), std::signbit(c.expected)) << c.what << " has the wrong sign of zero";
    }

    // NaN compares unequal to itself, so these cases need isnan rather than the table above. The
    // literal 1.0000001f is the first float above 1, the nearest input outside the domain of asin
    // and acos.
    const std::pair<const char*, float> nans[] = {
        {"sin(nan)", Sin(kNaN)},       {"sin(inf)", Sin(kInf)},   {"sin(-inf)", Sin(-kInf)},
        {"cos(nan)", Cos(kNaN)},       {"cos(inf)", Cos(kInf)},   {"tan(nan)", Tan(kNaN)},
        {"tan(-inf)", Tan(-kInf)},     {"asin(nan)", Asin(kNaN)}, {"asin(1.0000001)", Asin(1.0000001f)},
        {"asin(-inf)", Asin(-kInf)},   {"acos(nan)", Acos(kNaN)}, {"acos(-1.0000001)", Acos(-1.0000001f)},
        {"atan(nan)", Atan(kNaN)},     {"atan2(nan, 1)", Atan2(kNaN, 1.0f)},
        {"atan2(1, nan)", Atan2(1.0f, kNaN)},
    };
    for (const auto& [what, got] : nans) EXPECT_TRUE(std::isnan(got)) << what << " gave " << got;
}

}  // namespace
