// The float text forms against the standard library's to_chars and from_chars,
// which the desktop has and the browser's library lacks: the same bytes on
// both is the point, so every form is checked over a spread of all floats.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/float_text.h"

namespace {

using engine::FloatFromBits;

std::string StdText(float _value, std::chars_format _format, bool _plain = false) {
    char buffer[256];
    const auto result = _plain ? std::to_chars(buffer, buffer + sizeof buffer, _value)
                               : std::to_chars(buffer, buffer + sizeof buffer, _value, _format);
    return std::string(buffer, result.ptr);
}

// Bit patterns spread over every sign, exponent and mantissa, the edges of
// each range, and short decimals people type.
std::vector<float> SpreadOfFloats() {
    std::vector<float> values;
    for (uint64_t bits = 0; bits < (1ull << 32); bits += 65521) values.push_back(FloatFromBits(static_cast<uint32_t>(bits)));
    for (uint32_t edge : {0x00000000u, 0x80000000u, 0x00000001u, 0x007fffffu, 0x00800000u, 0x7f7fffffu, 0x7f800000u,
                          0xff800000u, 0x3f800000u, 0x3f7fffffu, 0x4b800000u, 0x4b7fffffu})
        values.push_back(FloatFromBits(edge));
    for (int i = -2000; i <= 2000; ++i) values.push_back(static_cast<float>(i) * 0.1f);
    for (float v : {0.1f, 1e30f, 123456792.0f, 1e-7f, 3.4e38f, 1e-45f, 137.5f}) values.push_back(v);
    return values;
}

TEST(FloatText, WritesWhatToCharsWritesForEveryFiniteFloat) {
    for (float v : SpreadOfFloats()) {
        if (std::isnan(v)) continue;
        ASSERT_EQ(engine::ShortestFixed(v), StdText(v, std::chars_format::fixed)) << "fixed, bits " << engine::FloatBits(v);
        ASSERT_EQ(engine::ShortestGeneral(v), StdText(v, {}, true)) << "shortest, bits " << engine::FloatBits(v);
        ASSERT_EQ(engine::HexFloat(v), StdText(v, std::chars_format::hex)) << "hex, bits " << engine::FloatBits(v);
    }
}

TEST(FloatText, ReadsHexAsFromCharsReadsIt) {
    std::vector<std::string> texts = {"1.8p+1", "-1.8p+1", "0p+0", "-0p+0", "inf", "-INF", "Infinity", "1p-149",
                                      "1p-150", "1p-200", "1p+128", "1.fffffep+127", "1.ffffffp+127", "abc",
                                      ".8p1",   "1.",     "1",     "0x1p+1", "+1p+1", "1p",   "1p+",   "",
                                      " 1p+1",  "1p+1 ",  "1..2p0", "g",     "1.000002p-149"};
    for (float v : SpreadOfFloats())
        if (!std::isnan(v)) texts.push_back(engine::HexFloat(v));
    for (const std::string& text : texts) {
        float ours = 7.0f, theirs = 7.0f;
        const bool read = engine::ParseHexFloat(text, ours);
        const auto result = std::from_chars(text.data(), text.data() + text.size(), theirs, std::chars_format::hex);
        const bool stdRead = result.ec == std::errc() && result.ptr == text.data() + text.size();
        ASSERT_EQ(read, stdRead) << "'" << text << "'";
        if (stdRead) ASSERT_EQ(engine::FloatBits(ours), engine::FloatBits(theirs)) << "'" << text << "'";
        else ASSERT_EQ(ours, 7.0f) << "a refused '" << text << "' changed the value";
    }
}

}  // namespace
