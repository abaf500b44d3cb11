// Rich-text parsing and line layout, shared by the UI's Text and the overlay.
//
// Rich text: <size=N>, <color=name>, <color=#RRGGBB>, <color=#RRGGBBAA> and <b>, each
// closed by its </...> tag, nested freely. A tag that is not one of these, is malformed,
// or closes nothing is shown as written; an opening tag left unclosed lasts to the end.
// Layout: "\n" breaks lines; with wrapping on, lines break after spaces and between
// Japanese characters, or inside a word too long for a line. Units are canvas units
// (the font size is the em size); positions are relative to the rect's bottom-left
// corner, y up. Buffers are kept between builds, so a rebuild of a text no longer than
// before does not allocate. Draws nothing itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/font.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One character after the tags are read.
struct StyledChar {
    uint32_t codepoint = 0;
    float size = 0.0f;
    bool bold = false;
    bool hasColor = false;  // a <color> tag applies
    Color color;
};

// Reads `_text` (UTF-8) into styled characters; with `_rich` false every '<' is literal.
void ParseRichText(std::string_view _text, float _size, bool _bold, bool _rich, std::vector<StyledChar>& _out);

struct TextSettings {
    float fontSize = 14.0f;
    bool bold = false;
    bool richText = true;
    bool wrap = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;
};

// A glyph placed on its line: the pen position at the baseline.
struct PlacedGlyph {
    GlyphRef glyph;
    float x = 0.0f, y = 0.0f;
    float size = 0.0f;
    bool hasColor = false;
    Color color;
};

class TextLayout {
public:
    TextLayout();
    void Build(const Font& _font, std::string_view _text, const TextSettings& _settings, Vector2 _rectSize);

    const std::vector<PlacedGlyph>& GetGlyphs() const { return glyphs_; }
    // Width of the longest line without wrapping; height of all lines as wrapped.
    float GetPreferredWidth() const { return preferredWidth_; }
    float GetPreferredHeight() const { return preferredHeight_; }
    int GetLineCount() const { return static_cast<int>(lines_.size()); }
    // Characters (not spaces or line breaks) that no face has.
    int GetMissingGlyphCount() const { return missing_; }

private:
    struct Line {
        int begin = 0, end = 0;  // character range, end exclusive
        float width = 0.0f;
        float size = 0.0f;  // largest font size on the line
    };
    float Advance(const Font& _font, int _index) const;
    void BreakLines(const Font& _font, const TextSettings& _settings, float _maxWidth);
    void PushLine(int _begin, int _end, float _fallbackSize);
    void Place(const Font& _font, const TextSettings& _settings, Vector2 _rectSize);

    std::vector<StyledChar> chars_;
    std::vector<GlyphRef> refs_;
    std::vector<Line> lines_;
    std::vector<PlacedGlyph> glyphs_;
    float preferredWidth_ = 0.0f;
    float preferredHeight_ = 0.0f;
    int missing_ = 0;
};

}  // namespace engine
