// Helpers that turn resolved UI placements into draw-list geometry, shared by the
// retained UI and the overlay.
//
// Conventions: layouts are in the game's pixel space; `_viewScale` maps those pixels
// to the draw list's view pixels (the window may be larger than the rendering
// resolution). Colours are final (tint and group alpha already applied). Appending
// reuses the draw list's buffers.
#pragma once

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"

namespace engine {

inline Vector2 ToView(const RectLayout& _layout, Vector2 _local, Vector2 _viewScale) {
    const Vector2 w = _layout.ToWorld(_local);
    return {w.x * _viewScale.x, w.y * _viewScale.y};
}

// One triangle; joins the last batch when it has the same texture.
void AddUiTriangle(UiDrawList& _list, const UiVertex& _a, const UiVertex& _b, const UiVertex& _c,
                   const Texture* _texture);

// A rect of the layout's local space, textured over the whole texture (or plain).
void DrawUiRect(UiDrawList& _list, const RectLayout& _layout, const Rect& _local, Vector2 _viewScale, Color _color,
                const Texture* _texture, Rect _uv = Rect(0, 0, 1, 1));

// The glyphs of `_text`, placed inside `_layout`'s local rect. `_base` colours untagged
// glyphs; tagged ones take their tag's colour times `_tint`, with `_base`'s alpha.
void DrawUiText(UiDrawList& _list, Font& _font, const TextLayout& _text, const RectLayout& _layout,
                Vector2 _viewScale, Color _base, Color _tint);

}  // namespace engine
