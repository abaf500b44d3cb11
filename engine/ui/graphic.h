// The visible UI elements: Graphic (the base: colour, tint, raycast flag), Image (a
// sprite or a plain colour rect, with fill) and Text (rich text in a rect).
//
// Conventions: an element draws into its object's RectTransform rect, as resolved by
// the UiSystem for the frame. Its colour is what the game sets and reads; the tint is
// set by a Selectable's colour transition and multiplies the colour when drawn, so the
// game's colour is never overwritten by a button state. A Text lays out again only when
// its string, style or rect size changes; drawing looks glyphs up in the font's atlas.
// Nothing here reads input.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"

namespace engine {

class Texture;
class Font;

class Graphic : public Component {
public:
    Color GetColor() const { return color_; }
    void SetColor(Color _color) { color_ = _color; }
    // Takes the pointer on its rect (and blocks what lies beneath).
    bool IsRaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool _v) { raycastTarget_ = _v; }
    Color GetTint() const { return tint_; }
    void SetTint(Color _tint) { tint_ = _tint; }

    // Appends this element's quads; `_alpha` is the product of the group alphas above it.
    virtual void Draw(UiDrawList& _list, const RectLayout& _layout, float _alpha, Vector2 _viewScale) = 0;

protected:
    // Colour times tint, alpha times `_alpha`, alpha clamped to [0, 1].
    Color GetDrawColor(float _alpha) const;

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    // nullptr draws a plain colour rect.
    Texture* GetSprite() const { return sprite_; }
    void SetSprite(Texture* _sprite) { sprite_ = _sprite; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod _m) { fillMethod_ = _m; }
    // Share of the image drawn, [0, 1]; 1 draws it whole.
    float GetFillAmount() const { return fillAmount_; }
    void SetFillAmount(float _amount) { fillAmount_ = Mathf::Clamp01(_amount); }
    // Where the fill starts: horizontal 0 left, 1 right; vertical 0 bottom, 1 top;
    // radial 0 bottom, 1 right, 2 top, 3 left.
    int GetFillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int _origin) { fillOrigin_ = _origin; }
    bool IsFillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool _v) { fillClockwise_ = _v; }

    void Draw(UiDrawList& _list, const RectLayout& _layout, float _alpha, Vector2 _viewScale) override;

private:
    void DrawRadial(UiDrawList& _list, const RectLayout& _layout, Color _color, Vector2 _viewScale) const;

    Texture* sprite_ = nullptr;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1.0f;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
};

// Unlike an Image, a Text is no raycast target unless told: captions and read-outs
// drawn over controls must not swallow the taps meant for them.
class Text : public Graphic {
public:
    Text() { SetRaycastTarget(false); }
    // Copies the designer state; the layout is rebuilt for the copy.
    Text(const Text& _other);

    const std::string& GetText() const { return text_; }
    void SetText(std::string_view _text) { text_.assign(_text.data(), _text.size()); }
    float GetFontSize() const { return settings_.fontSize; }
    void SetFontSize(float _size) { settings_.fontSize = _size; }
    bool IsBold() const { return settings_.bold; }
    void SetBold(bool _bold) { settings_.bold = _bold; }
    TextAnchor GetAlignment() const { return settings_.alignment; }
    void SetAlignment(TextAnchor _a) { settings_.alignment = _a; }
    float GetLineSpacing() const { return settings_.lineSpacing; }
    void SetLineSpacing(float _s) { settings_.lineSpacing = _s; }
    bool IsRichText() const { return settings_.richText; }
    void SetRichText(bool _v) { settings_.richText = _v; }
    // Wraps lines at the rect's width; off, lines run past it.
    bool IsWrapping() const { return settings_.wrap; }
    void SetWrapping(bool _v) { settings_.wrap = _v; }
    // nullptr uses the game's default font.
    Font& GetFont() const;
    void SetFont(Font* _font) { font_ = _font; }

    // In canvas units: the longest line unwrapped, and all lines as wrapped in the rect.
    float GetPreferredWidth();
    float GetPreferredHeight();
    // The layout for the current rect (glyph count, missing glyphs, lines).
    const TextLayout& GetLayout();

    void Draw(UiDrawList& _list, const RectLayout& _layout, float _alpha, Vector2 _viewScale) override;

private:
    void EnsureLayout(Vector2 _rectSize);

    std::string text_;
    TextSettings settings_;
    Font* font_ = nullptr;

    TextLayout layout_;
    bool built_ = false;
    std::string builtText_;
    TextSettings builtSettings_;
    Vector2 builtSize_;
    const Font* builtFont_ = nullptr;
};

}  // namespace engine
