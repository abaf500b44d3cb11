// Number-to-text forms used on screen and in the log.
//
// Custom patterns ("00000", "0m", "0.0km", "0¥", "0.0", "0"): each '0' is a digit
// place (zero-padded), a '.' sets the number of decimals, every other character
// is copied as it stands; the value is rounded half away from zero to the last
// digit place. The decimal point is always '.', whatever the device language.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Formats `_value` with a custom numeric pattern.
std::string FormatNumber(double _value, std::string_view _pattern);

// Rounds half away from zero to `_decimals` places, the rule the patterns use.
double RoundHalfAway(double _value, int _decimals);

// The shortest plain decimal that reads back as the same float ("120", "0.5",
// "0.1"), never in exponent form.
std::string ShortestDecimal(float _value);

// At least two digits, zero-padded ("05", "12", "123").
std::string Pad2(int _value);

}  // namespace engine
