// The comfort page's layout and colours: the settings page's, row for row, so
// the two read as one page and its sequel. Sizes are canvas units of the
// 1280 x 720 reference; every control is at least 64 units tall.
#include "game/scenes/menu_comfort.h"

#include <functional>

#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/frontend/comfort_settings.h"
#include "game/frontend/main_menu.h"
#include "game/scenes/frontend_ui.h"

namespace {

using engine::Color;
using engine::TextAnchor;
using engine::Transform;
using engine::Vector2;
using frontend_ui::ButtonStyle;
using frontend_ui::Place;
using frontend_ui::TextStyle;

struct ComfortPageLook {
    Color ink = {0.97f, 0.95f, 0.9f, 1.0f};
    Color gold = {0.98f, 0.8f, 0.4f, 1.0f};
    Color panel = {0.04f, 0.06f, 0.1f, 0.82f};
    Place page{.anchor = {0.0f, 0.5f}, .position = {48.0f, -44.0f}, .size = {800.0f, 560.0f}};
    Place heading{.anchor = {0.0f, 1.0f}, .position = {32.0f, -14.0f}, .size = {400.0f, 64.0f}};
    Place back{.anchor = {1.0f, 1.0f}, .position = {-16.0f, -12.0f}, .size = {220.0f, 68.0f}};
    float firstRowY = 150.0f;  // row centres, from the page's centre
    float rowSpacing = 92.0f;
    float labelX = 32.0f;
    float labelWidth = 250.0f;
    float controlX = 300.0f;
    float controlWidth = 470.0f;
    // The second toggle of a row: its label and box in the row's right half.
    float secondLabelX = 430.0f;
    float secondToggleX = 706.0f;
    float rowHeight = 64.0f;
    float sliderHeight = 28.0f;
    float arrowWidth = 80.0f;
    float recenterWidth = 220.0f;
    Color track = {0.22f, 0.25f, 0.3f, 1.0f};
    Color fill = {0.85f, 0.45f, 0.12f, 1.0f};
    Color handle = {0.98f, 0.95f, 0.88f, 1.0f};
    Color toggleBox = {0.22f, 0.25f, 0.3f, 1.0f};
    Color toggleMark = {0.98f, 0.7f, 0.2f, 1.0f};
    ButtonStyle button{.face = {0.17f, 0.22f, 0.3f, 0.95f}, .label = {.fontSize = 34.0f, .color = ink, .bold = true}};
    TextStyle headingStyle{.fontSize = 40.0f, .color = gold, .bold = true, .alignment = TextAnchor::MiddleLeft};
    TextStyle label{.fontSize = 30.0f, .color = ink, .bold = true, .alignment = TextAnchor::MiddleLeft};
    TextStyle value{.fontSize = 30.0f, .color = gold, .bold = true};
    TextStyle note{.fontSize = 24.0f, .color = gold, .alignment = TextAnchor::MiddleLeft};
};
const ComfortPageLook LOOK{};

Place Row(float _x, float _width, float _y, float _height) {
    return {.anchor = {0.0f, 0.5f}, .position = {_x, _y}, .size = {_width, _height}};
}

float RowY(int _row) { return LOOK.firstRowY - LOOK.rowSpacing * static_cast<float>(_row); }

void AddLabel(engine::Scene& _scene, Transform& _page, const char* _text, float _x, float _y,
              float _width = LOOK.labelWidth) {
    frontend_ui::AddTextAt(_scene, _text, _page, Row(_x, _width, _y, LOOK.rowHeight), _text, LOOK.label);
}

engine::Toggle* AddToggleAt(engine::Scene& _scene, Transform& _page, const char* _name, float _x, float _y) {
    const Place box = Row(_x, LOOK.rowHeight, _y, LOOK.rowHeight);
    return frontend_ui::AddToggle(_scene, _name, _page, box, LOOK.toggleBox, LOOK.toggleMark, false);
}

engine::Button* AddButtonAt(engine::Scene& _scene, Transform& _page, const char* _name, const Place& _place,
                            const char* _label, std::function<void()> _action) {
    engine::Button* button = frontend_ui::AddButton(_scene, _name, _page, _place, _label, LOOK.button);
    button->onClick.AddListener(std::move(_action));
    return button;
}

void BuildTiltRows(engine::Scene& _scene, Transform& _page, ComfortPage& _comfort) {
    const float y = RowY(0), yy = RowY(1);
    AddLabel(_scene, _page, "TILT SPEED", LOOK.labelX, y);
    _comfort.tiltSensitivity = frontend_ui::AddSlider(_scene, "TiltSensitivity", _page,
                                                      Row(LOOK.controlX, LOOK.controlWidth, y, LOOK.sliderHeight),
                                                      LOOK.track, LOOK.fill, LOOK.handle, 1.0f);
    AddLabel(_scene, _page, "LEVEL", LOOK.labelX, yy);
    AddButtonAt(_scene, _page, "RecenterTilt", Row(LOOK.controlX, LOOK.recenterWidth, yy, LOOK.rowHeight), "RECENTER",
                [&_comfort] { _comfort.Recenter(); });
    const float noteX = LOOK.controlX + LOOK.recenterWidth + 20.0f;
    _comfort.recenterText = frontend_ui::AddTextAt(
        _scene, "RecenterNote", _page, Row(noteX, LOOK.controlX + LOOK.controlWidth - noteX, yy, LOOK.rowHeight),
        "hold as you fly, then tap", LOOK.note);
}

void BuildSubtitleRow(engine::Scene& _scene, Transform& _page, ComfortPage& _comfort) {
    const float y = RowY(2);
    const float a = LOOK.arrowWidth;
    AddLabel(_scene, _page, "SUBTITLE SIZE", LOOK.labelX, y);
    AddButtonAt(_scene, _page, "SmallerSubtitles", Row(LOOK.controlX, a, y, LOOK.rowHeight), "<",
                [&_comfort] { _comfort.StepSubtitleSize(-1); });
    AddButtonAt(_scene, _page, "LargerSubtitles", Row(LOOK.controlX + LOOK.controlWidth - a, a, y, LOOK.rowHeight), ">",
                [&_comfort] { _comfort.StepSubtitleSize(1); });
    _comfort.subtitleSizeText = frontend_ui::AddTextAt(
        _scene, "SubtitleSize", _page, Row(LOOK.controlX + a, LOOK.controlWidth - 2.0f * a, y, LOOK.rowHeight), "",
        LOOK.value);
}

// Two toggles a row, each behind its label.
void BuildToggleRows(engine::Scene& _scene, Transform& _page, ComfortPage& _comfort) {
    const float y = RowY(3), yy = RowY(4);
    AddLabel(_scene, _page, "DARK PLATE", LOOK.labelX, y);
    _comfort.darkPlate = AddToggleAt(_scene, _page, "DarkPlate", LOOK.controlX, y);
    const float secondWidth = LOOK.secondToggleX - LOOK.secondLabelX;
    AddLabel(_scene, _page, "BATTERY SAVER", LOOK.secondLabelX, y, secondWidth);
    _comfort.batterySaver = AddToggleAt(_scene, _page, "BatterySaver", LOOK.secondToggleX, y);
    AddLabel(_scene, _page, "LEFT-HANDED", LOOK.labelX, yy);
    _comfort.leftHanded = AddToggleAt(_scene, _page, "LeftHanded", LOOK.controlX, yy);
    AddLabel(_scene, _page, "AUTO-FIRE RING", LOOK.secondLabelX, yy, secondWidth);
    _comfort.autoFireAid = AddToggleAt(_scene, _page, "AutoFireAid", LOOK.secondToggleX, yy);
}

}  // namespace

engine::CanvasGroup* BuildComfortPage(engine::Scene& _scene, Transform& _canvas, MainMenu& _menu, int _backPage) {
    engine::CanvasGroup* page = frontend_ui::AddGroup(_scene, "Page3_Comfort", _canvas, LOOK.page, LOOK.panel);
    page->SetAlpha(0.0f);
    page->GetGameObject().SetActive(false);
    Transform& p = page->GetTransform();
    ComfortPage* comfort = page->GetGameObject().AddComponent<ComfortPage>();
    frontend_ui::AddTextAt(_scene, "Heading", p, LOOK.heading, "COMFORT", LOOK.headingStyle);
    AddButtonAt(_scene, p, "Back", LOOK.back, "BACK", [&_menu, _backPage] { _menu.OpenMenu(_backPage); });
    BuildTiltRows(_scene, p, *comfort);
    BuildSubtitleRow(_scene, p, *comfort);
    BuildToggleRows(_scene, p, *comfort);
    return page;
}
