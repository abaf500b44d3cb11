// Entries made from any bytes (keys and strings of any bytes, ints and floats
// of any bits) encode to a file that decodes to the same entries, bit for bit.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/storage/prefs_format.h"

namespace {

// Reads a length-prefixed piece of the input; empty at its end.
std::string_view Take(std::string_view& _in) {
    if (_in.empty()) return {};
    const size_t length = std::min<size_t>(static_cast<unsigned char>(_in[0]), _in.size() - 1);
    const std::string_view piece = _in.substr(1, length);
    _in.remove_prefix(1 + length);
    return piece;
}

uint32_t Bits(std::string_view _piece) {
    uint32_t bits = 0;
    if (!_piece.empty()) std::memcpy(&bits, _piece.data(), std::min<size_t>(_piece.size(), sizeof bits));
    return bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    std::string_view in(reinterpret_cast<const char*>(_data), _size);
    engine::PrefsEntries entries;
    while (!in.empty()) {
        const char type = in[0];
        in.remove_prefix(1);
        const std::string key(Take(in));
        const std::string_view value = Take(in);
        if (type % 3 == 0) entries[key] = static_cast<int>(Bits(value));
        else if (type % 3 == 1) entries[key] = std::bit_cast<float>(Bits(value));
        else entries[key] = std::string(value);
    }
    std::string text;
    engine::EncodePrefs(entries, text);
    engine::PrefsEntries back;
    std::string reason;
    if (!engine::DecodePrefs(text, back, reason) || back.size() != entries.size()) std::abort();
    for (auto a = entries.begin(), b = back.begin(); a != entries.end(); ++a, ++b)
        if (a->first != b->first || !engine::IsSamePrefsValue(a->second, b->second)) std::abort();
    std::string again;
    engine::EncodePrefs(back, again);
    if (again != text) std::abort();
    return 0;
}
