// Floats as text, the same bytes on every standard library: the desktop's
// libstdc++ has the float forms of std::to_chars and std::from_chars, the
// browser's libc++ does not, so the number formats and the settings text use
// these, built on printf and strtof (correctly rounded in both C libraries).
// Each gives exactly what std::to_chars / std::from_chars give for floats.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

uint32_t FloatBits(float _value);
float FloatFromBits(uint32_t _bits);

// The shortest text that reads back as the same float, in fixed notation
// ("0.1", "1000000015047466219876688855040"): to_chars(..., fixed).
std::string ShortestFixed(float _value);
// The shortest of fixed and scientific ("0.1", "1e+30"): to_chars with no format.
std::string ShortestGeneral(float _value);
// Hexadecimal without "0x" ("1.8p+1", "0.000002p-126", "inf"): to_chars(..., hex).
// NaN is the caller's to spell.
std::string HexFloat(float _value);
// Reads all of `_text` as HexFloat writes it (also "inf", "infinity", "nan");
// false, leaving `_value` alone, for anything else or a value out of range.
bool ParseHexFloat(std::string_view _text, float& _value);

}  // namespace engine
