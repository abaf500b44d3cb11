// Any double (NaN, infinities, huge values) through any pattern, and any float
// through the shortest decimal, which must read back as the same float.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    if (_size < sizeof(double)) return 0;
    double value = 0;
    std::memcpy(&value, _data, sizeof value);
    const std::string_view pattern(reinterpret_cast<const char*>(_data) + sizeof value, _size - sizeof value);
    engine::FormatNumber(value, pattern.substr(0, 64));
    engine::RoundHalfAway(value, static_cast<int>(_data[0] % 12));
    engine::Pad2(static_cast<int>(std::bit_cast<uint64_t>(value)));

    uint32_t floatBits = 0;
    std::memcpy(&floatBits, _data, sizeof floatBits);
    const float f = std::bit_cast<float>(floatBits);
    if (std::isfinite(f)) {
        const std::string text = engine::ShortestDecimal(f);
        if (std::strtof(text.c_str(), nullptr) != f) std::abort();
    }
    return 0;
}
