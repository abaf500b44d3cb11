// The immediate-mode overlay for developer panels: areas, boxes, buttons and a tint.
//
// Each frame the OverlaySystem calls OnGUI() of every active, started component in
// creation order; inside, GUI::BeginArea opens a column and each control takes the
// next row of ROW_HEIGHT pixels (rows ROW_SPACING apart) across the area's full
// width. GUI::Button returns true in the pass in which it was clicked: the pointer
// was pressed inside it and is released inside it this frame. Rects are screen pixels
// of the game's pixel space with the origin at the top-left, as such panels are
// written; the overlay draws on top of the UI through its own draw list and callback.
// It shows only the text it is given (frame counters included) and hooks nothing.
// GUI calls outside an OnGUI pass do nothing.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/scene/engine.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace GUI {
inline constexpr float ROW_HEIGHT = 22.0f;
inline constexpr float ROW_SPACING = 4.0f;
inline constexpr float FONT_SIZE = 13.0f;

void BeginArea(Rect _screenRect);
void EndArea();
void Box(std::string_view _text);
void Label(std::string_view _text);
bool Button(std::string_view _text);
// Tints every control that follows in this OnGUI pass (white at the start of each).
void SetColor(Color _color);
Color GetColor();
// The rect of the last control, screen pixels from the top-left.
Rect GetLastRect();
}  // namespace GUI

struct OverlayPass;

class OverlaySystem : public EngineSystem {
public:
    using DrawCallback = std::function<void(const UiDrawList&)>;

    OverlaySystem();
    ~OverlaySystem() override;
    OverlaySystem(const OverlaySystem&) = delete;
    OverlaySystem& operator=(const OverlaySystem&) = delete;

    void BeginFrame() override;
    void Render() override;

    void SetDrawCallback(DrawCallback _callback) { drawCallback_ = std::move(_callback); }
    // The draw list's size in pixels; 0 x 0 follows the screen.
    void SetViewSize(int _width, int _height);
    const UiDrawList& GetDrawList() const { return drawList_; }

private:
    UiDrawList drawList_;
    DrawCallback drawCallback_;
    int viewWidth_ = 0, viewHeight_ = 0;
    Vector2 pressPosition_;
    bool pressActive_ = false;
    std::unique_ptr<OverlayPass> pass_;
};

}  // namespace engine
