// The game's typeface and its glyph atlas.
//
// Owns the font faces (Latin from DejaVu Sans regular and bold, Japanese from IPAGothic,
// whose bold is made by smearing each glyph sideways) and one atlas Texture into which
// glyphs are rasterised with stb_truetype on first use, at each pixel size asked for.
// Conventions: metrics are in em (multiply by the font size); a glyph missing from a
// face falls back to the next face of its style; the atlas is CPU pixels (white, with
// coverage in alpha, bottom row first) that the renderer uploads, so text works headless.
// A missing font file gives one log line and no glyphs from that face. Rasterising uses
// a scratch arena reserved at load, so drawing never allocates. Never touches GL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace engine {

// A glyph of a face; `face` < 0 means no face has the character.
struct GlyphRef {
    int face = -1;
    int glyph = 0;
    bool synthBold = false;
    float advance = 0.0f;  // em
};

// A rasterised glyph: its box around the pen (baseline origin, y up) in pixels of the
// size it was made at, and where it sits in the atlas (texture coordinates).
struct AtlasGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    bool empty = true;  // no ink (a space)
};

class Font {
public:
    static constexpr int MAX_PIXEL_SIZE = 256;

    // Loads "DejaVuSans.ttf", "DejaVuSans-Bold.ttf" and "ipag.ttf" from `_folder`.
    explicit Font(const std::string& _folder);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The game's font, loaded on first use from FindFontsFolder() (one per
    // engine: the services own it and free its atlas before the GPU device).
    static Font& GetDefault();
    // "fonts" under the resources' assets root, or under "assets" one folder above the
    // executable when the root has none (the test binary sits in a sub-folder).
    static std::string FindFontsFolder();

    // True when at least one face loaded.
    bool IsLoaded() const;
    // The glyph for a character in the regular or bold style; false when no face has it.
    bool FindGlyph(uint32_t _codepoint, bool _bold, GlyphRef& _out) const;
    float GetKerning(const GlyphRef& _left, const GlyphRef& _right) const;  // em
    float GetAscent() const;      // em above the baseline
    float GetDescent() const;     // em below the baseline, positive
    float GetLineHeight() const;  // em from one baseline to the next

    // The glyph at `_pixelSize` (clamped to MAX_PIXEL_SIZE), rasterised on first use;
    // nullptr when the atlas is full, which makes it start over at the next BeginFrame.
    const AtlasGlyph* GetAtlasGlyph(const GlyphRef& _glyph, int _pixelSize);
    const Texture& GetAtlas() const;
    // Called once a frame before any drawing: applies a pending atlas reset.
    void BeginFrame();
    // Rises each time the atlas starts over.
    uint32_t GetAtlasGeneration() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
