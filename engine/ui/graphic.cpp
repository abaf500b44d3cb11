/*
 * Turns images and text into triangles on a UiDrawList. An Image becomes a whole quad, a cropped
 * quad or a radial fan, depending on its fill. A Text keeps a cached layout that drawing and
 * measuring both reach through EnsureLayout, which rebuilds it only when one of its inputs has
 * changed. Both take their colour from GetDrawColor and draw nothing once its alpha reaches zero.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/ui/font.h"
#include "engine/ui/ui_draw.h"

namespace engine {

Color Graphic::GetDrawColor(float _alpha) const {
    Color c = color_ * tint_;
    c.a = Mathf::Clamp01(c.a * _alpha);
    return c;
}

// ---- Image -------------------------------------------------------------------

void Image::Draw(UiDrawList& _list, const RectLayout& _layout, float _alpha, Vector2 _viewScale) {
    const Color color = GetDrawColor(_alpha);
    if (color.a <= 0.0f || fillAmount_ <= 0.0f) return;
    const Rect& r = _layout.localRect;
    const float f = fillAmount_;
    if (f >= 1.0f) {
        DrawUiRect(_list, _layout, r, _viewScale, color, sprite_);
    } else if (fillMethod_ == FillMethod::Horizontal) {
        // The texture is cropped along with the rect, so the sprite is uncovered rather than
        // squeezed: origin 1 at 0.25 draws the right quarter with u from 0.75 to 1.
        const float u0 = fillOrigin_ == 1 ? 1.0f - f : 0.0f;
        DrawUiRect(_list, _layout, Rect(r.x + r.width * u0, r.y, r.width * f, r.height), _viewScale, color, sprite_,
                   Rect(u0, 0, f, 1));
    } else if (fillMethod_ == FillMethod::Vertical) {
        const float v0 = fillOrigin_ == 1 ? 1.0f - f : 0.0f;
        DrawUiRect(_list, _layout, Rect(r.x, r.y + r.height * v0, r.width, r.height * f), _viewScale, color, sprite_,
                   Rect(0, v0, 1, f));
    } else {
        DrawRadial(_list, _layout, color, _viewScale);
    }
}

// A fan from the centre to the rect's edge, swept from the origin side; angles are
// measured in the unit square, so a quarter fill covers exactly one quadrant.
void Image::DrawRadial(UiDrawList& _list, const RectLayout& _layout, Color _color, Vector2 _viewScale) const {
    static constexpr float ORIGIN_DEGREES[] = {270.0f, 0.0f, 90.0f, 180.0f};
    // The double modulo also brings negative origins into 0 to 3: -1 becomes 3.
    const float start = ORIGIN_DEGREES[((fillOrigin_ % 4) + 4) % 4];
    const float dir = fillClockwise_ ? -1.0f : 1.0f;
    const float sweep = fillAmount_ * 360.0f;
    // Room for the start, the four corners and the end.
    float offsets[6];
    int count = 0;
    offsets[count++] = 0.0f;
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Corners inside the sweep become fan points, as a straight edge past one would cut it
        // off. From 270 degrees clockwise with a sweep of 180, the corners at 225 and 135 lie at
        // offsets 45 and 135, which gives three triangles.
        const float o = Mathf::Repeat((corner - start) * dir, 360.0f);
        if (o > 0.0f && o < sweep) offsets[count++] = o;
    }
    offsets[count++] = sweep;
    // The corners are visited in fixed angle order, not sweep order, so the offsets need sorting
    // before neighbours are joined.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && offsets[j - 1] > offsets[j]; --j) std::swap(offsets[j - 1], offsets[j]);
    const Rect& r = _layout.localRect;
    const auto vertex = [&](Vector2 _unit) {
        const Vector2 p = ToView(_layout, {r.x + r.width * _unit.x, r.y + r.height * _unit.y}, _viewScale);
        return UiVertex{p.x, p.y, _unit.x, _unit.y, _color.r, _color.g, _color.b, _color.a};
    };
    const auto edge = [&](float _offset) {
        const float a = (start + dir * _offset) * Mathf::Deg2Rad;
        const Vector2 d{Mathf::Cos(a), Mathf::Sin(a)};
        // Dividing by the larger component pushes the point from the circle out to the square's
        // edge: at 45 degrees both become 1, the top right corner.
        const float m = std::max(std::fabs(d.x), std::fabs(d.y));
        return vertex({0.5f + 0.5f * d.x / m, 0.5f + 0.5f * d.y / m});
    };
    const UiVertex centre = vertex({0.5f, 0.5f});
    for (int i = 1; i < count; ++i) AddUiTriangle(_list, centre, edge(offsets[i - 1]), edge(offsets[i]), sprite_);
}

// ---- Text --------------------------------------------------------------------

Text::Text(const Text& _other)
    : Graphic(_other), text_(_other.text_), settings_(_other.settings_), font_(_other.font_) {}

Font& Text::GetFont() const { return font_ ? *font_ : Font::GetDefault(); }

// Compares everything the layout was built from with the current state. A field added to
// TextSettings must be added here too, or changing it would leave the old layout in place.
void Text::EnsureLayout(Vector2 _rectSize) {
    const TextSettings& b = builtSettings_;
    const TextSettings& s = settings_;
    const Font* font = &GetFont();
    const bool same = built_ && builtFont_ == font && builtSize_.x == _rectSize.x && builtSize_.y == _rectSize.y &&
                      b.fontSize == s.fontSize && b.bold == s.bold && b.richText == s.richText && b.wrap == s.wrap &&
                      b.alignment == s.alignment && b.lineSpacing == s.lineSpacing && builtText_ == text_;
    if (same) return;
    layout_.Build(*font, text_, settings_, _rectSize);
    built_ = true;
    builtText_ = text_;
    builtSettings_ = settings_;
    builtSize_ = _rectSize;
    builtFont_ = font;
}

const TextLayout& Text::GetLayout() {
    // Works out the rect itself, so sizes can be asked for before the element has been drawn.
    EnsureLayout(ComputeObjectLayout(GetGameObject()).localRect.GetSize());
    return layout_;
}

float Text::GetPreferredWidth() { return GetLayout().GetPreferredWidth(); }
float Text::GetPreferredHeight() { return GetLayout().GetPreferredHeight(); }

void Text::Draw(UiDrawList& _list, const RectLayout& _layout, float _alpha, Vector2 _viewScale) {
    const Color base = GetDrawColor(_alpha);
    if (base.a <= 0.0f || text_.empty()) return;
    EnsureLayout(_layout.localRect.GetSize());
    DrawUiText(_list, GetFont(), layout_, _layout, _viewScale, base, GetTint());
}

}  // namespace engine
