/*
 * Converts floats to text and back without losing a bit. The decimal writers try growing
 * precisions until strtof returns the same bits, while HexFloat builds its text straight from the
 * sign, exponent and mantissa fields. ParseHexFloat checks the whole text itself before it lets
 * strtof convert it, because strtof alone would accept a valid prefix followed by anything.
 */
#include "engine/core/float_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

bool ReadsBackAs(const char* _text, float _value) {
    // Comparing bits keeps 0 and -0 apart, which == would treat as equal.
    return FloatBits(std::strtof(_text, nullptr)) == FloatBits(_value);
}

// Among texts of one length the closest to the value wins, which printf's
// correct rounding gives; so the first precision that reads back is the answer.
std::string ShortestPrintf(const char* _format, float _value, int _maxPrecision) {
    char buffer[192];
    // For 0.1f, precision 0 gives "0", which reads back as zero, and precision 1 gives "0.1",
    // which matches and is returned.
    for (int precision = 0; precision < _maxPrecision; ++precision) {
        std::snprintf(buffer, sizeof buffer, _format, precision, static_cast<double>(_value));
        if (ReadsBackAs(buffer, _value)) return buffer;
    }
    std::snprintf(buffer, sizeof buffer, _format, _maxPrecision, static_cast<double>(_value));
    return buffer;
}

// Only `_a` is lowered, so `_b` must be passed in lower case.
bool EqualsIgnoringCase(std::string_view _a, std::string_view _b) {
    if (_a.size() != _b.size()) return false;
    for (size_t i = 0; i < _a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(_a[i])) != _b[i]) return false;
    return true;
}

// "h[.h]p[+-]d" or ".hp..", with at least one hex digit before the exponent.
bool IsHexFloatBody(std::string_view _text, bool& _allZero) {
    size_t i = 0, digits = 0;
    bool point = false;
    _allZero = true;
    for (; i < _text.size() && _text[i] != 'p'; ++i) {
        if (_text[i] == '.' && !point) point = true;
        else if (std::isxdigit(static_cast<unsigned char>(_text[i]))) ++digits, _allZero &= _text[i] == '0';
        else return false;
    }
    // Rejects texts such as "." and "p+1", which have no digits to convert.
    if (digits == 0) return false;
    if (i == _text.size()) return true;
    if (++i < _text.size() && (_text[i] == '+' || _text[i] == '-')) ++i;
    // An exponent mark needs digits after it, so "1p" and "1p+" fail, while a text without any
    // exponent has already passed.
    if (i == _text.size()) return false;
    for (; i < _text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(_text[i]))) return false;
    return true;
}

}  // namespace

uint32_t FloatBits(float _value) {
    uint32_t bits;
    std::memcpy(&bits, &_value, sizeof bits);
    return bits;
}

float FloatFromBits(uint32_t _bits) {
    float value;
    std::memcpy(&value, &_bits, sizeof value);
    return value;
}

std::string ShortestFixed(float _value) {
    if (std::isinf(_value)) return _value > 0 ? "inf" : "-inf";
    if (std::isnan(_value)) return std::signbit(_value) ? "-nan" : "nan";
    // Every finite float is exact within 149 decimals, so a limit of 160 is enough for the
    // smallest ones.
    return ShortestPrintf("%.*f", _value, 160);
}

std::string ShortestGeneral(float _value) {
    if (!std::isfinite(_value)) return ShortestFixed(_value);
    const std::string fixed = ShortestFixed(_value);
    const std::string scientific = ShortestPrintf("%.*e", _value, 9);
    // A tie goes to fixed: 10000 stays "10000" because "1e+04" is just as long, while 100000
    // becomes "1e+05".
    return scientific.size() < fixed.size() ? scientific : fixed;
}

std::string HexFloat(float _value) {
    const uint32_t bits = FloatBits(_value);
    std::string out = (bits >> 31) ? "-" : "";
    const uint32_t exponent = (bits >> 23) & 0xff, mantissa = bits & 0x7fffff;
    if (exponent == 0xff) return out + "inf";
    if (exponent == 0 && mantissa == 0) return out + "0p+0";
    char digits[8];
    // Shifting the 23 mantissa bits left by one fills six whole hex digits. For 3.0 this gives
    // "800000", which is trimmed to "8" and ends as "1.8p+1".
    std::snprintf(digits, sizeof digits, "%06x", static_cast<unsigned>(mantissa << 1));
    size_t length = 6;
    while (length > 0 && digits[length - 1] == '0') --length;
    out += exponent == 0 ? '0' : '1';
    if (length > 0) out += '.' + std::string(digits, length);
    // Subnormal floats have no implied leading 1 and share the fixed exponent -126.
    const int power = exponent == 0 ? -126 : static_cast<int>(exponent) - 127;
    out += power < 0 ? "p-" : "p+";
    return out + std::to_string(std::abs(power));
}

bool ParseHexFloat(std::string_view _text, float& _value) {
    const bool negative = _text.starts_with('-');
    const std::string_view body = _text.substr(negative ? 1 : 0);
    if (EqualsIgnoringCase(body, "inf") || EqualsIgnoringCase(body, "infinity")) {
        _value = negative ? -INFINITY : INFINITY;
        return true;
    }
    if (EqualsIgnoringCase(body, "nan")) {
        _value = negative ? -NAN : NAN;
        return true;
    }
    bool allZero = true;
    if (!IsHexFloatBody(body, allZero)) return false;
    const std::string text = (negative ? "-0x" : "0x") + std::string(body);
    const float value = std::strtof(text.c_str(), nullptr);
    // "1p+200" becomes infinite and "1p-200" becomes zero, so both are refused; "0p+0" is also
    // zero but passes, because all its digits are 0.
    if (std::isinf(value) || (value == 0.0f && !allZero)) return false;  // out of a float's range
    _value = value;
    return true;
}

}  // namespace engine
