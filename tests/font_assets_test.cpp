// The fonts as the build leaves them, cut to the characters the game shows:
// every character of the radio's lines (the subtitles, in both languages) and
// of the code's non-ASCII string literals has a glyph in the regular and the
// bold style, so no text shows boxes; and the margin a writer relies on (all
// kana, ASCII, Latin-1) survived the cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/scene/engine.h"
#include "engine/ui/font.h"
#include "game/missions/radio_call_data.h"

namespace {

namespace fs = std::filesystem;

fs::path AssetsFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets"; }

// UTF-8 to code points; a broken sequence gives U+FFFD, which no font here has.
std::vector<uint32_t> CodePoints(const std::string& _utf8) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < _utf8.size();) {
        const auto lead = static_cast<unsigned char>(_utf8[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= _utf8.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(_utf8[i + static_cast<size_t>(k)]) & 0x3Fu);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string ToUtf8(uint32_t _cp) {
    std::string s;
    if (_cp < 0x80) s += static_cast<char>(_cp);
    else if (_cp < 0x800) s += {static_cast<char>(0xC0 | _cp >> 6), static_cast<char>(0x80 | (_cp & 0x3F))};
    else s += {static_cast<char>(0xE0 | _cp >> 12), static_cast<char>(0x80 | (_cp >> 6 & 0x3F)), static_cast<char>(0x80 | (_cp & 0x3F))};
    return s;
}

// The text of a C++ string literal's body: \x bytes and \u characters as
// UTF-8; other escapes name no character a font must draw.
std::string DecodeLiteral(const std::string& _body) {
    std::string out;
    for (size_t i = 0; i < _body.size(); ++i) {
        if (_body[i] != '\\' || i + 1 >= _body.size()) {
            out += _body[i];
            continue;
        }
        const char kind = _body[++i];
        if (kind == 'x' || kind == 'u') {
            const size_t digits = kind == 'u' ? 4 : 2;
            const uint32_t value = static_cast<uint32_t>(std::stoul(_body.substr(i + 1, digits), nullptr, 16));
            out += kind == 'u' ? ToUtf8(value) : std::string(1, static_cast<char>(value));
            i += digits;
        } else {
            out += ' ';
        }
    }
    return out;
}

struct ShownText {
    std::string where;
    std::string text;
};

// Every literal holding a non-ASCII character in the game's and the app's sources.
std::vector<ShownText> NonAsciiLiterals() {
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    std::vector<ShownText> found;
    for (const char* folder : {"game", "app"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(VELMORA_SOURCE_DIR) / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            std::ifstream in(entry.path());
            const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
                const std::string text = DecodeLiteral((*it)[1].str());
                for (const char c : text)
                    if (static_cast<unsigned char>(c) >= 0x80) {
                        found.push_back({entry.path().filename().string(), text});
                        break;
                    }
            }
        }
    }
    return found;
}

class ShippedFonts : public ::testing::Test {
protected:
    void SetUp() override { engine::Resources::SetAssetsRoot(AssetsFolder().string()); }
    void TearDown() override { engine::Resources::SetAssetsRoot(""); }

    // The characters of `_text` that the regular or the bold style cannot draw.
    std::string Missing(const std::string& _text) const {
        std::string missing;
        engine::GlyphRef glyph;
        for (const uint32_t cp : CodePoints(_text)) {
            // Control characters and the byte-order mark a loader strips are never drawn.
            if (cp < 0x20 || cp == 0xFEFF) continue;
            if (!font_.FindGlyph(cp, false, glyph) || !font_.FindGlyph(cp, true, glyph)) missing += ToUtf8(cp);
        }
        return missing;
    }

    engine::Engine engine_;
    engine::Font font_{(AssetsFolder() / "fonts").string()};
};

TEST_F(ShippedFonts, EveryRadioLineCanBeShown) {
    ASSERT_TRUE(font_.IsLoaded()) << "no font under " << AssetsFolder() / "fonts";
    int lines = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(AssetsFolder() / "radio")) {
        const RadioCallData set = RadioCallData::Load("radio/" + entry.path().filename().string());
        for (const auto* column : {&set.radioCalls, &set.radioCalls_JP})
            for (const std::string& line : *column) {
                ++lines;
                EXPECT_EQ(Missing(line), "") << "no glyph in " << entry.path().filename() << " for \"" << line << "\"";
            }
    }
    EXPECT_GT(lines, 0) << "no radio lines under " << AssetsFolder() / "radio";
}

TEST_F(ShippedFonts, EveryNonAsciiStringInTheCodeCanBeShown) {
    const std::vector<ShownText> texts = NonAsciiLiterals();
    ASSERT_FALSE(texts.empty()) << "found no non-ASCII literal under " << VELMORA_SOURCE_DIR << ": the scan is broken";
    for (const ShownText& t : texts) EXPECT_EQ(Missing(t.text), "") << "no glyph in " << t.where << " for \"" << t.text << "\"";
}

// What a writer may type without a new cut of the fonts being needed.
TEST_F(ShippedFonts, KeepTheWritersMargin) {
    struct Range {
        const char* name;
        uint32_t first;
        uint32_t last;
    };
    const Range ranges[] = {
        {"ASCII", 0x20, 0x7E},           {"Latin-1", 0xA0, 0xFF},           {"hiragana", 0x3041, 0x3096},
        {"katakana", 0x30A1, 0x30FA},    {"CJK full stop and comma", 0x3001, 0x3002},
        {"CJK quotes", 0x300C, 0x300F},  {"full-width forms", 0xFF01, 0xFF5E}, {"ellipsis", 0x2026, 0x2026},
    };
    for (const Range& r : ranges) {
        std::string all;
        for (uint32_t cp = r.first; cp <= r.last; ++cp) all += ToUtf8(cp);
        EXPECT_EQ(Missing(all), "") << r.name;
    }
}

}  // namespace
