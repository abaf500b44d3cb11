#include "engine/core/format.h"

#include "engine/core/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

double RoundHalfAway(double _value, int _decimals) {
    double scale = std::pow(10.0, _decimals);
    double scaled = _value * scale;
    // Nudge by a few ulps so that 2.5 stored as 2.4999999 still rounds up.
    double r = std::round(std::nextafter(scaled, scaled + (scaled >= 0 ? 1.0 : -1.0)));
    return r / scale;
}

std::string FormatNumber(double _value, std::string_view _pattern) {
    size_t firstZero = _pattern.find_first_of("0#");
    if (firstZero == std::string_view::npos) return std::string(_pattern);
    size_t last = _pattern.find_last_of("0#");
    // The number occupies [firstZero, last]; everything outside it is literal.
    std::string_view number = _pattern.substr(firstZero, last - firstZero + 1);
    size_t point = number.find('.');
    int intPlaces = 0, decimals = 0;
    for (size_t i = 0; i < number.size(); ++i) {
        if (number[i] != '0') continue;
        if (point == std::string_view::npos || i < point) ++intPlaces;
        else ++decimals;
    }
    double rounded = RoundHalfAway(_value, decimals);
    bool negative = rounded < 0.0;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%0*.*f", intPlaces + (decimals > 0 ? decimals + 1 : 0), decimals,
                  std::fabs(rounded));
    std::string out(_pattern.substr(0, firstZero));
    if (negative) out += '-';
    out += digits;
    out += _pattern.substr(last + 1);
    return out;
}

std::string ShortestDecimal(float _value) {
    if (std::isnan(_value)) return "NaN";
    if (std::isinf(_value)) return _value > 0 ? "Infinity" : "-Infinity";
    // Fixed notation without a precision is the shortest form that reads back exactly.
    std::string text = ShortestFixed(_value);
    return text == "-0" ? "0" : text;
}

std::string Pad2(int _value) {
    char buf[16];
    // Negated wide, so the lowest int does not overflow.
    if (_value < 0) std::snprintf(buf, sizeof buf, "-%02lld", -static_cast<long long>(_value));
    else std::snprintf(buf, sizeof buf, "%02d", _value);
    return buf;
}

}  // namespace engine
