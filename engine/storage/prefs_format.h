// The stored settings as values and as text: the entry map the store keeps in
// memory, and the one text form every backend persists (a file on the desktop,
// a local-storage item in the browser). No I/O here.
//
// Text form, one entry a line, every line ending in '\n':
//   velmora-settings 1            header: format name and version
//   i HIGHEST_SCORE=1200          int, decimal
//   f MUSIC_VOL=1.99999ap-1       float, hexadecimal significand and binary
//                                 exponent (exact), "inf", "-inf", or
//                                 "nan:7fc00000" (the raw bits, payload kept)
//   s EQUIPPED_PAINT=red paint    string
//   crc32 0a1b2c3d                CRC-32 of every byte before this line
// Keys and strings are bytes (UTF-8 in practice); in both, '\\', '=' and
// control bytes are escaped as \\ \n \r \t or \xHH, so each entry is one line
// whose only raw '=' separates key from value. Entries are written in key
// order, so equal contents give equal text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using PrefsValue = std::variant<int, float, std::string>;
using PrefsEntries = std::map<std::string, PrefsValue, std::less<>>;

// Replaces `_out` with the text form of `_entries`; reuses `_out`'s capacity.
void EncodePrefs(const PrefsEntries& _entries, std::string& _out);

// Fills `_out` from a whole, intact text form. On anything else (another
// format or version, a truncated or altered file, a malformed line) returns
// false with `_out` empty and `_reason` saying what was wrong.
bool DecodePrefs(std::string_view _text, PrefsEntries& _out, std::string& _reason);

// CRC-32 (the zlib/PNG polynomial, reflected, initial and final xor ~0).
uint32_t Crc32(std::string_view _bytes);

// True when the two values have the same type and the same bits, so a float
// -0 differs from +0 and a NaN equals itself.
bool IsSamePrefsValue(const PrefsValue& _a, const PrefsValue& _b);

}  // namespace engine
