/*
 * Turns UTF-8 text with style tags into glyphs positioned inside a rectangle. A build parses the
 * text into styled characters, looks up a glyph for each, measures the unwrapped width, breaks
 * lines and then places the glyphs. chars_ and refs_ run in parallel, so one index names the same
 * character in both, and lines_ holds index ranges into them. Breaking and placing read what the
 * earlier steps left in these buffers, so that order must stay.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine {
namespace {

constexpr int MAX_TAG_LENGTH = 64;
// Limits sizes and colours separately; a 17th open tag of one kind is refused and shows as
// written. Bold only needs a counter.
constexpr int MAX_NESTING = 16;

struct NamedColor {
    const char* name;
    uint32_t rgb;
};

constexpr NamedColor COLOR_NAMES[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000},     {"blue", 0x0000ff},   {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},   {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},   {"gray", 0x808080},      {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080},    {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},   {"white", 0xffffff},     {"yellow", 0xffff00},
};

// Only _a is folded, so _b must already be lower case, as the names in COLOR_NAMES are.
bool EqualsIgnoreCase(std::string_view _a, const char* _b) {
    const size_t n = std::strlen(_b);
    if (_a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(_a[i])) != _b[i]) return false;
    return true;
}

// Accepts a name or a '#' value, with or without one pair of matching quotes. A quote on one side
// only stays in the value and matches no name.
bool ParseColor(std::string_view _v, Color& _out) {
    if (_v.size() >= 2 && (_v.front() == '"' || _v.front() == '\'') && _v.back() == _v.front())
        _v = _v.substr(1, _v.size() - 2);
    if (!_v.empty() && _v.front() == '#')
        return Color::TryParseHex(_v.data() + 1, static_cast<int>(_v.size()) - 1, _out);
    for (const NamedColor& c : COLOR_NAMES) {
        if (!EqualsIgnoreCase(_v, c.name)) continue;
        _out = Color(static_cast<float>((c.rgb >> 16) & 0xff) / 255.0f, static_cast<float>((c.rgb >> 8) & 0xff) / 255.0f,
                     static_cast<float>(c.rgb & 0xff) / 255.0f, 1.0f);
        return true;
    }
    return false;
}

// A plain positive decimal number, such as "22" or "12.5".
bool ParseSize(std::string_view _v, float& _out) {
    if (_v.empty()) return false;
    // place is zero until the decimal point is met, then holds the weight of the next digit. For
    // "12.5" value goes 1, 12, and after the point 12 + 0.1 * 5 = 12.5. A second point fails the
    // first test and ends in the refusal below.
    float value = 0.0f, place = 0.0f;
    for (char c : _v) {
        if (c == '.' && place == 0.0f) {
            place = 0.1f;
        } else if (c >= '0' && c <= '9') {
            if (place == 0.0f) {
                value = value * 10.0f + static_cast<float>(c - '0');
            } else {
                value += place * static_cast<float>(c - '0');
                place *= 0.1f;
            }
        } else {
            return false;
        }
    }
    _out = value;
    return value > 0.0f;
}

// Open tags during one parse. The value in force sits at depth - 1, and closing a tag only lowers
// the depth, which brings the enclosing value back. Slots at or above the depth hold nothing
// meaningful.
struct TagState {
    float sizes[MAX_NESTING];
    Color colors[MAX_NESTING];
    int sizeDepth = 0, colorDepth = 0, boldDepth = 0;
};

bool StartsWith(std::string_view _s, const char* _prefix) {
    const size_t n = std::strlen(_prefix);
    return _s.size() >= n && _s.compare(0, n, _prefix) == 0;
}

// Applies the tag `_body` (the text between '<' and '>'); false when it is not one we know.
bool ApplyTag(std::string_view _body, TagState& _s) {
    if (_body == "b") return ++_s.boldDepth > 0;
    // The comma expression pops and yields true; at depth zero the && stops first, so a stray
    // closing tag changes nothing and is left in the text.
    if (_body == "/b") return _s.boldDepth > 0 && (--_s.boldDepth, true);
    if (_body == "/size") return _s.sizeDepth > 0 && (--_s.sizeDepth, true);
    if (_body == "/color") return _s.colorDepth > 0 && (--_s.colorDepth, true);
    if (StartsWith(_body, "size=")) {
        float size = 0.0f;
        if (_s.sizeDepth >= MAX_NESTING || !ParseSize(_body.substr(5), size)) return false;
        _s.sizes[_s.sizeDepth++] = size;
        return true;
    }
    if (StartsWith(_body, "color=")) {
        Color c;
        if (_s.colorDepth >= MAX_NESTING || !ParseColor(_body.substr(6), c)) return false;
        _s.colors[_s.colorDepth++] = c;
        return true;
    }
    return false;
}

// Decodes one UTF-8 sequence at `_i`; a broken one reads as U+FFFD and one byte.
uint32_t DecodeUtf8(std::string_view _t, size_t& _i) {
    const unsigned char c = static_cast<unsigned char>(_t[_i]);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        ++_i;
        return c;
    }
    // The lead byte's high bits give the number of continuation bytes, and its low bits start the
    // code point. E3 81 82 goes 0x3, 0xC1, 0x3042.
    if ((c >> 5) == 0x6) {
        extra = 1;
        cp = c & 0x1Fu;
    } else if ((c >> 4) == 0xE) {
        extra = 2;
        cp = c & 0x0Fu;
    } else if ((c >> 3) == 0x1E) {
        extra = 3;
        cp = c & 0x07u;
    } else {
        ++_i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const size_t at = _i + static_cast<size_t>(k);
        // Stepping over just the lead byte lets decoding resume right after it, so E3 41 yields
        // U+FFFD and then 'A' instead of swallowing the letter.
        if (at >= _t.size() || (static_cast<unsigned char>(_t[at]) & 0xC0) != 0x80) {
            ++_i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(_t[at]) & 0x3Fu);
    }
    _i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool IsSpace(uint32_t _cp) { return _cp == ' ' || _cp == 0x3000; }
bool IsCjk(uint32_t _cp) { return _cp >= 0x2E80 && _cp < 0xFF00; }
bool IsLineBreak(uint32_t _cp) { return _cp == '\n'; }

// Japanese punctuation, small kana and the long-vowel mark never open a line.
bool IsNoLineStart(uint32_t _cp) {
    static constexpr uint32_t MARKS[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0x300D, 0x300F, 0xFF09,
                                         0x3009, 0x300B, 0x3011, 0x30FC, 0x2026, 0x3041, 0x3043, 0x3045, 0x3047,
                                         0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x30A1, 0x30A3, 0x30A5, 0x30A7,
                                         0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7};
    for (uint32_t m : MARKS)
        if (_cp == m) return true;
    return false;
}

}  // namespace

void ParseRichText(std::string_view _text, float _size, bool _bold, bool _rich, std::vector<StyledChar>& _out) {
    _out.clear();
    TagState s;
    size_t i = 0;
    while (i < _text.size()) {
        if (_rich && _text[i] == '<') {
            const size_t close = _text.find('>', i + 1);
            if (close != std::string_view::npos && close - i <= MAX_TAG_LENGTH &&
                ApplyTag(_text.substr(i + 1, close - i - 1), s)) {
                i = close + 1;
                continue;
            }
        }
        StyledChar c;
        c.codepoint = DecodeUtf8(_text, i);
        if (c.codepoint == '\t') c.codepoint = ' ';
        // Dropping it makes "\r\n" act as a single line break.
        if (c.codepoint == '\r') continue;
        c.size = s.sizeDepth > 0 ? s.sizes[s.sizeDepth - 1] : _size;
        c.bold = _bold || s.boldDepth > 0;
        c.hasColor = s.colorDepth > 0;
        if (c.hasColor) c.color = s.colors[s.colorDepth - 1];
        _out.push_back(c);
    }
}

TextLayout::TextLayout() {
    chars_.reserve(64);
    refs_.reserve(64);
    glyphs_.reserve(64);
    lines_.reserve(8);
}

// Kerning is applied only between neighbours of equal size, since it is scaled by one font size.
// It looks at the previous character, so BreakLines and Place skip this call for the first
// character of a line.
float TextLayout::Advance(const Font& _font, int _index) const {
    const size_t i = static_cast<size_t>(_index);
    float a = refs_[i].advance * chars_[i].size;
    if (_index > 0 && chars_[i - 1].size == chars_[i].size) a += _font.GetKerning(refs_[i - 1], refs_[i]) * chars_[i].size;
    return a;
}

void TextLayout::PushLine(int _begin, int _end, float _fallbackSize) {
    Line line{_begin, _end, 0.0f, 0.0f};
    for (int i = _begin; i < _end; ++i) line.size = std::max(line.size, chars_[static_cast<size_t>(i)].size);
    // An empty line has no character to take a size from but still needs height.
    if (line.size <= 0.0f) line.size = _fallbackSize;
    lines_.push_back(line);
}

void TextLayout::BreakLines(const Font& _font, const TextSettings& _settings, float _maxWidth) {
    lines_.clear();
    const int n = static_cast<int>(chars_.size());
    if (n == 0) return;
    // True when a line may start at k. Needs k >= 1 because it reads the character before.
    const auto breakBefore = [&](int k) {
        const uint32_t prev = chars_[static_cast<size_t>(k - 1)].codepoint;
        const uint32_t next = chars_[static_cast<size_t>(k)].codepoint;
        if (IsNoLineStart(next)) return false;
        return IsSpace(prev) || IsCjk(prev) || IsCjk(next);
    };
    int begin = 0;
    float width = 0.0f;
    int i = 0;
    while (i < n) {
        const StyledChar& c = chars_[static_cast<size_t>(i)];
        if (IsLineBreak(c.codepoint)) {
            PushLine(begin, i, c.size);
            begin = ++i;
            width = 0.0f;
            continue;
        }
        const float adv = i > begin ? Advance(_font, i) : refs_[static_cast<size_t>(i)].advance * c.size;
        // Spaces and closing punctuation hang past the edge rather than open a line.
        if (_settings.wrap && i > begin && width + adv > _maxWidth && !IsSpace(c.codepoint) &&
            !IsNoLineStart(c.codepoint)) {
            // Walk back to the last allowed break; if the line has none, cut the word at i. Either
            // way k > begin, so the line gets at least one character. With advances of 10 and a
            // limit of 45, "ab cd" overflows at 'd' (50), k goes back to 3, and the lines are "ab
            // " and "cd".
            int k = i;
            while (k > begin && !breakBefore(k)) --k;
            if (k == begin) k = i;
            PushLine(begin, k, c.size);
            begin = k;
            while (begin < n && IsSpace(chars_[static_cast<size_t>(begin)].codepoint)) ++begin;
            // Measure again from the new start: the characters moved down count toward this line,
            // and its first one has no kerning.
            i = begin;
            width = 0.0f;
            continue;
        }
        width += adv;
        ++i;
    }
    // Closes the last line. Text ending in a line break arrives here with begin == n and gets one
    // more, empty line.
    PushLine(begin, n, _settings.fontSize);
}

void TextLayout::Place(const Font& _font, const TextSettings& _settings, Vector2 _rectSize) {
    glyphs_.clear();
    float total = 0.0f;
    for (Line& line : lines_) {
        float x = 0.0f, visible = 0.0f;
        for (int i = line.begin; i < line.end; ++i) {
            x += i > line.begin ? Advance(_font, i) : refs_[static_cast<size_t>(i)].advance * chars_[static_cast<size_t>(i)].size;
            // Width stops at the last non-space character, so trailing spaces don't shift centred
            // or right-aligned text.
            if (!IsSpace(chars_[static_cast<size_t>(i)].codepoint)) visible = x;
        }
        line.width = visible;
        total += line.size * _font.GetLineHeight() * _settings.lineSpacing;
    }
    preferredHeight_ = total;
    // Relies on TextAnchor's order, three columns per row: MiddleRight is 5, giving row 1 and
    // column 2.
    const int column = static_cast<int>(_settings.alignment) % 3;
    const int row = static_cast<int>(_settings.alignment) / 3;
    // y points up and lines go down from top. For a rect 100 high and 40 of text, top is 100, 70
    // or 40 for upper, middle or lower.
    float top = row == 0 ? _rectSize.y : row == 1 ? (_rectSize.y + total) * 0.5f : total;
    for (const Line& line : lines_) {
        const float baseline = top - line.size * _font.GetAscent();
        float x = column == 0 ? 0.0f : column == 1 ? (_rectSize.x - line.width) * 0.5f : _rectSize.x - line.width;
        for (int i = line.begin; i < line.end; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (i > line.begin && chars_[k - 1].size == chars_[k].size)
                x += _font.GetKerning(refs_[k - 1], refs_[k]) * chars_[k].size;
            if (refs_[k].face >= 0 && !IsSpace(chars_[k].codepoint))
                glyphs_.push_back({refs_[k], x, baseline, chars_[k].size, chars_[k].hasColor, chars_[k].color});
            x += refs_[k].advance * chars_[k].size;
        }
        top -= line.size * _font.GetLineHeight() * _settings.lineSpacing;
    }
}

void TextLayout::Build(const Font& _font, std::string_view _text, const TextSettings& _settings, Vector2 _rectSize) {
    ParseRichText(_text, _settings.fontSize, _settings.bold, _settings.richText, chars_);
    refs_.resize(chars_.size());
    missing_ = 0;
    for (size_t i = 0; i < chars_.size(); ++i) {
        const uint32_t cp = chars_[i].codepoint;
        if (IsLineBreak(cp)) {
            // Overwrites whatever the reused buffer held here from the previous build.
            refs_[i] = GlyphRef{};
            continue;
        }
        if (!_font.FindGlyph(cp, chars_[i].bold, refs_[i]) && !IsSpace(cp)) ++missing_;
    }
    preferredWidth_ = 0.0f;
    float width = 0.0f;
    for (size_t i = 0; i < chars_.size(); ++i) {
        if (IsLineBreak(chars_[i].codepoint)) {
            width = 0.0f;
            continue;
        }
        width += Advance(_font, static_cast<int>(i));
        preferredWidth_ = std::max(preferredWidth_, width);
    }
    BreakLines(_font, _settings, _rectSize.x);
    Place(_font, _settings, _rectSize);
}

}  // namespace engine
