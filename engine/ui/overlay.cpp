/*
 * Runs the developer overlay's frame and turns each GUI call into draw commands at once, with no
 * widget objects kept between frames. OverlaySystem::Render samples the mouse, fills one
 * OverlayPass, publishes it through Pass() and calls OnGUI on each active, started component.
 * Inside those calls a control takes a row from the current area, skips drawing if the row starts
 * below that area, and appends to the shared draw list. Once the pass is withdrawn, the finished
 * list goes to the callback. Layout works from the top-left; ToLayout flips it to the bottom-left
 * space that the drawing functions take.
 */
#include "engine/ui/overlay.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/scene/services.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_draw.h"

namespace engine {
namespace {

// Slot 0 holds the whole screen, so at most seven BeginArea calls can be nested.
constexpr int MAX_AREA_DEPTH = 8;
constexpr float TEXT_INSET = 4.0f;
constexpr float MIN_FONT_SIZE = 8.0f;
// Dark backgrounds, so that text in the tint colour stands out on its tinted box.
constexpr Color BOX_COLOR{0.12f, 0.12f, 0.12f, 0.8f};
constexpr Color BUTTON_COLOR{0.24f, 0.24f, 0.24f, 0.85f};
constexpr Color BUTTON_HOVER_COLOR{0.34f, 0.34f, 0.34f, 0.9f};
constexpr Color BUTTON_PRESSED_COLOR{0.1f, 0.1f, 0.1f, 0.9f};

}  // namespace

// The state of one overlay pass, live while the OverlaySystem runs OnGUI calls.
struct OverlayPass {
    UiDrawList* list = nullptr;
    // Draw list pixels per game pixel: a 960 pixel wide view of a 1920 pixel screen gives 0.5.
    Vector2 viewScale{1.0f, 1.0f};
    float screenHeight = 0.0f;
    Rect areas[MAX_AREA_DEPTH];
    // Offset from each area's top to its next free row, kept per depth so an outer column resumes
    // where it stopped.
    float cursors[MAX_AREA_DEPTH] = {};
    int depth = 0;
    Color color = Color::white();
    Rect lastRect;
    Vector2 pointer;  // top-left origin
    bool held = false;
    bool released = false;
    bool pressActive = false;
    Vector2 pressPosition;  // top-left origin
    TextLayout text;
};

namespace {

// Returns a reference to the pointer slot, so Render can set and clear it. It is null outside a
// pass: the GUI functions test it first, and the helpers below dereference it without a test.
OverlayPass*& Pass() { return Services::Current().guiPass; }

// Screen rect from the top-left as a layout in the game's bottom-left pixel space.
RectLayout ToLayout(const Rect& _r) {
    RectLayout l;
    // The bottom edge is what counts after the flip: on a 1080 pixel high screen, a row at y 10
    // with height 22 lands at 1080 - 10 - 22 = 1048.
    l.pivotPosition = {_r.x, Pass()->screenHeight - _r.y - _r.height};
    l.localRect = Rect(0, 0, _r.width, _r.height);
    return l;
}

// Claims the row and moves the cursor on by 26 pixels, so an area at y 100 yields rows at 100, 126
// and 152. The cursor also moves for rows that turn out hidden.
Rect NextRow() {
    OverlayPass& p = *Pass();
    const Rect& area = p.areas[p.depth];
    const Rect row(area.x, area.y + p.cursors[p.depth], area.width, GUI::ROW_HEIGHT);
    p.cursors[p.depth] += GUI::ROW_HEIGHT + GUI::ROW_SPACING;
    p.lastRect = row;
    return row;
}

// Tests the row's top edge alone, so a last row that begins inside the area is drawn whole. With
// height 50, rows at offsets 0 and 26 show and the one at 52 does not.
bool IsVisible(const Rect& _row) {
    const Rect& area = Pass()->areas[Pass()->depth];
    return _row.y < area.GetYMax();
}

void DrawControl(const Rect& _row, Color _background, std::string_view _text, TextAnchor _anchor) {
    OverlayPass& p = *Pass();
    const RectLayout layout = ToLayout(_row);
    const Color tint = p.color;
    if (_background.a > 0.0f) DrawUiRect(*p.list, layout, layout.localRect, p.viewScale, _background * tint, nullptr);
    if (_text.empty()) return;
    Font& font = Font::GetDefault();
    TextSettings s;
    s.fontSize = GUI::FONT_SIZE;
    s.wrap = false;
    s.richText = false;
    s.alignment = _anchor;
    const Vector2 room{_row.width - 2.0f * TEXT_INSET, _row.height};
    p.text.Build(font, _text, s, room);
    // A line too long for the row shrinks to fit rather than spill over its neighbours.
    if (p.text.GetPreferredWidth() > room.x && room.x > 0.0f) {
        // Scales the font by the room available: text 240 wide in a room of 192 goes from 13 to
        // 10.4. The floor of 8 keeps it legible, so very long text can still overrun.
        s.fontSize = std::max(MIN_FONT_SIZE, GUI::FONT_SIZE * room.x / p.text.GetPreferredWidth());
        p.text.Build(font, _text, s, room);
    }
    RectLayout inset = layout;
    inset.localRect = Rect(TEXT_INSET, 0.0f, room.x, room.y);
    DrawUiText(*p.list, font, p.text, inset, p.viewScale, tint, tint);
}

}  // namespace

namespace GUI {

// The rect is absolute, not relative to the enclosing area. The tint is not saved with an area and
// carries on through BeginArea and EndArea.
void BeginArea(Rect _screenRect) {
    if (!Pass() || Pass()->depth + 1 >= MAX_AREA_DEPTH) return;
    OverlayPass& p = *Pass();
    ++p.depth;
    p.areas[p.depth] = _screenRect;
    p.cursors[p.depth] = 0.0f;
}

void EndArea() {
    if (Pass() && Pass()->depth > 0) --Pass()->depth;
}

void Box(std::string_view _text) {
    if (!Pass()) return;
    const Rect row = NextRow();
    if (IsVisible(row)) DrawControl(row, BOX_COLOR, _text, TextAnchor::MiddleCenter);
}

void Label(std::string_view _text) {
    if (!Pass()) return;
    const Rect row = NextRow();
    if (IsVisible(row)) DrawControl(row, Color::clear(), _text, TextAnchor::MiddleLeft);
}

bool Button(std::string_view _text) {
    if (!Pass()) return false;
    OverlayPass& p = *Pass();
    const Rect row = NextRow();
    if (!IsVisible(row)) return false;
    // With no widget identity to go by, the press is matched by where it began. Dragging off and
    // back on still clicks; releasing elsewhere does not.
    const bool pressedHere = p.pressActive && row.Contains(p.pressPosition);
    const bool over = row.Contains(p.pointer);
    const Color background = pressedHere && p.held && over ? BUTTON_PRESSED_COLOR
                             : over                         ? BUTTON_HOVER_COLOR
                                                            : BUTTON_COLOR;
    DrawControl(row, background, _text, TextAnchor::MiddleCenter);
    return p.released && pressedHere && over;
}

void SetColor(Color _color) {
    if (Pass()) Pass()->color = _color;
}

Color GetColor() { return Pass() ? Pass()->color : Color::white(); }

// Set by NextRow, so a control hidden below its area counts as the last one too.
Rect GetLastRect() { return Pass() ? Pass()->lastRect : Rect(); }

}  // namespace GUI

// Out of line: the pass state is an incomplete type in the header.
OverlaySystem::~OverlaySystem() = default;

OverlaySystem::OverlaySystem() : pass_(std::make_unique<OverlayPass>()) {}
// A system that goes before the engine leaves it, so no frame or unload reaches it.
void OverlaySystem::SetViewSize(int _width, int _height) {
    viewWidth_ = std::max(0, _width);
    viewHeight_ = std::max(0, _height);
}

void OverlaySystem::BeginFrame() { Font::GetDefault().BeginFrame(); }

void OverlaySystem::Render() {
    const float sw = static_cast<float>(Screen::GetWidth()), sh = static_cast<float>(Screen::GetHeight());
    drawList_.Clear();
    // Each axis falls back to the screen size separately when its view size is 0.
    drawList_.viewWidth = viewWidth_ > 0 ? viewWidth_ : Screen::GetWidth();
    drawList_.viewHeight = viewHeight_ > 0 ? viewHeight_ : Screen::GetHeight();
    const Vector2 mouse = Input::GetMousePosition();
    if (Input::GetMouseButtonDown(0)) {
        pressActive_ = true;
        // The press point is stored in the system because it must outlast this frame: the release
        // that completes a click usually comes several frames later.
        pressPosition_ = {mouse.x, sh - mouse.y};
    }
    OverlayPass& pass = *pass_;
    pass.list = &drawList_;
    pass.viewScale = {static_cast<float>(drawList_.viewWidth) / sw, static_cast<float>(drawList_.viewHeight) / sh};
    pass.screenHeight = sh;
    pass.pointer = {mouse.x, sh - mouse.y};
    pass.held = Input::GetMouseButton(0);
    pass.released = Input::GetMouseButtonUp(0);
    pass.pressActive = pressActive_;
    pass.pressPosition = pressPosition_;
    Scene* scene = Engine::Exists() ? Engine::Get().GetScene() : nullptr;
    if (scene) {
        Pass() = &pass;
        const std::vector<Component*>& components = scene->GetComponents();
        // The count is fixed before the loop, so components appended by an OnGUI wait for the next
        // frame. Indexing stays valid if that append reallocates the vector.
        const size_t count = components.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = components[i];
            if (!c->IsActiveAndEnabled() || !c->IsStarted()) continue;
            // Each component starts afresh, so an area left open or a tint set by one does not
            // reach the next.
            pass.depth = 0;
            pass.areas[0] = Rect(0, 0, sw, sh);
            pass.cursors[0] = 0.0f;
            pass.color = Color::white();
            c->OnGUI();
        }
        Pass() = nullptr;
    }
    // Cleared only after the OnGUI calls, because on the release frame the button is already up
    // and Button still needs the press to report the click.
    if (!Input::GetMouseButton(0)) pressActive_ = false;
    // Runs without a scene as well, with an empty list, so the receiver does not keep showing the
    // last overlay.
    if (drawCallback_) drawCallback_(drawList_);
}

}  // namespace engine
