/*
 * Appends triangles, rects and text glyphs to a draw list. Rects and text go through ToView, which
 * applies the layout and then the view scale, while triangle vertices are stored as given. Text is
 * drawn from glyphs made at whole pixel sizes and scaled to the size wanted.
 */
#include "engine/ui/ui_draw.h"

#include <cmath>

namespace engine {

void AddUiTriangle(UiDrawList& _list, const UiVertex& _a, const UiVertex& _b, const UiVertex& _c,
                   const Texture* _texture) {
    // Only the last batch can be joined, which keeps the drawing order; an alpha-mask batch is not
    // joined even when the texture matches.
    if (_list.batches.empty() || _list.batches.back().texture != _texture || _list.batches.back().alphaMask)
        _list.batches.push_back({_texture, static_cast<uint32_t>(_list.indices.size()), 0, false});
    const uint32_t base = static_cast<uint32_t>(_list.vertices.size());
    _list.vertices.push_back(_a);
    _list.vertices.push_back(_b);
    _list.vertices.push_back(_c);
    for (uint32_t i = 0; i < 3; ++i) _list.indices.push_back(base + i);
    _list.batches.back().indexCount += 3;
}

void DrawUiRect(UiDrawList& _list, const RectLayout& _layout, const Rect& _local, Vector2 _viewScale, Color _color,
                const Texture* _texture, Rect _uv) {
    if (_color.a <= 0.0f) return;
    const Vector2 a = ToView(_layout, _local.GetMin(), _viewScale);
    const Vector2 b = ToView(_layout, {_local.GetXMax(), _local.GetYMax()}, _viewScale);
    _list.AddQuad(a.x, a.y, b.x, b.y, _uv.x, _uv.y, _uv.GetXMax(), _uv.GetYMax(), _color.r, _color.g, _color.b,
                  _color.a, _texture);
}

void DrawUiText(UiDrawList& _list, Font& _font, const TextLayout& _text, const RectLayout& _layout,
                Vector2 _viewScale, Color _base, Color _tint) {
    const float rasterPerUnit = std::fabs(_layout.scale.y * _viewScale.y);
    const Texture* atlas = &_font.GetAtlas();
    const Vector2 origin = _layout.localRect.GetMin();
    for (const PlacedGlyph& g : _text.GetGlyphs()) {
        const float wanted = g.size * rasterPerUnit;
        const int px = static_cast<int>(std::lround(wanted));
        if (px < 1) continue;
        const AtlasGlyph* ag = _font.GetAtlasGlyph(g.glyph, px);
        if (!ag || ag->empty) continue;
        // Glyphs are made at whole pixel sizes up to MAX_PIXEL_SIZE, and the quad is scaled from
        // there to the exact size. Size 14.4 at scale 1.5 wants 21.6, uses 22 and shrinks by 21.6
        // / 22, about 0.98.
        const float made = static_cast<float>(std::min(px, Font::MAX_PIXEL_SIZE));
        const float kx = g.size * _layout.scale.x * _viewScale.x / made;
        const float ky = g.size * _layout.scale.y * _viewScale.y / made;
        Vector2 pen = ToView(_layout, origin + Vector2(g.x, g.y), _viewScale);
        // The rounding doesn't add up along a line, as each pen comes from the layout's own
        // position.
        pen = {std::round(pen.x), std::round(pen.y)};
        const Color c = g.hasColor ? Color(g.color.r * _tint.r, g.color.g * _tint.g, g.color.b * _tint.b,
                                           Mathf::Clamp01(g.color.a * _base.a))
                                   : _base;
        if (c.a <= 0.0f) continue;
        _list.AddQuad(pen.x + ag->x0 * kx, pen.y + ag->y0 * ky, pen.x + ag->x1 * kx, pen.y + ag->y1 * ky, ag->u0, ag->v0,
                      ag->u1, ag->v1, c.r, c.g, c.b, c.a, atlas, true);
    }
}

}  // namespace engine
