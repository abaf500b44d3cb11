// The comfort page: the settings page's rows and colours (menu_look.h), with
// two toggles to a row and rows spaced for five of them.
#include "game/scenes/menu_comfort.h"

#include <functional>

#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/frontend/comfort_settings.h"
#include "game/frontend/main_menu.h"
#include "game/scenes/frontend_ui.h"
#include "game/scenes/menu_look.h"

namespace {

using engine::TextAnchor;
using engine::Transform;
using frontend_ui::Place;
using frontend_ui::TextStyle;

using menu_look::Row;

// Five rows fit the 560 unit page. Their centres run from 150 down to 150 - 4 * 92 = -218, so the
// last 64 unit row ends at -250, above the page's lower edge at -280. A sixth would not fit at
// this spacing.
struct ComfortPageLook {
    float firstRowY = 150.0f;  // row centres, from the page's centre
    float rowSpacing = 92.0f;
    // The second toggle of a row: its label and box in the row's right half.
    float secondLabelX = 430.0f;
    // With the 64 unit box the second toggle ends at 770, the same right edge as the full-width
    // controls (300 + 470).
    float secondToggleX = 706.0f;
    float recenterWidth = 220.0f;
    TextStyle note{.fontSize = 24.0f, .color = menu_look::GOLD, .alignment = TextAnchor::MiddleLeft};
};
const ComfortPageLook LOOK{};
const menu_look::SettingsRowsLook& ROWS = menu_look::SETTINGS_ROWS;

float RowY(int _row) { return LOOK.firstRowY - LOOK.rowSpacing * static_cast<float>(_row); }

// The text serves as the object's name too. The default width ends the label at 282, short of the
// controls at 300.
void AddLabel(engine::Scene& _scene, Transform& _page, const char* _text, float _x, float _y,
              float _width = ROWS.labelWidth) {
    frontend_ui::AddTextAt(_scene, _text, _page, Row(_x, _width, _y, ROWS.rowHeight), _text, menu_look::ROW_LABEL);
}

engine::Toggle* AddToggleAt(engine::Scene& _scene, Transform& _page, const char* _name, float _x, float _y) {
    const Place box = Row(_x, ROWS.rowHeight, _y, ROWS.rowHeight);
    return frontend_ui::AddToggle(_scene, _name, _page, box, ROWS.toggleBox, ROWS.toggleMark, false);
}

// Takes the action by value and moves it into the listener, so a lambda passed here lives as long
// as the button keeps it. What the lambda refers to must live as long too.
engine::Button* AddButtonAt(engine::Scene& _scene, Transform& _page, const char* _name, const Place& _place,
                            const char* _label, std::function<void()> _action) {
    engine::Button* button = frontend_ui::AddButton(_scene, _name, _page, _place, _label, menu_look::PLAIN_BUTTON);
    button->onClick.AddListener(std::move(_action));
    return button;
}

// Rows 0 and 1. The slider and the note are stored on the page's component, which is how it
// reaches them later.
void BuildTiltRows(engine::Scene& _scene, Transform& _page, ComfortPage& _comfort) {
    const float y = RowY(0), yy = RowY(1);
    AddLabel(_scene, _page, "TILT SPEED", ROWS.labelX, y);
    _comfort.tiltSensitivity = frontend_ui::AddSlider(_scene, "TiltSensitivity", _page,
                                                      Row(ROWS.controlX, ROWS.controlWidth, y, ROWS.sliderHeight),
                                                      ROWS.track, ROWS.fill, ROWS.handle, 1.0f);
    AddLabel(_scene, _page, "LEVEL", ROWS.labelX, yy);
    // The lambda refers to the component itself, not to this function's parameter, so it stays
    // valid after the return. The component sits on the page that holds the button.
    AddButtonAt(_scene, _page, "RecenterTilt", Row(ROWS.controlX, LOOK.recenterWidth, yy, ROWS.rowHeight), "RECENTER",
                [&_comfort] { _comfort.Recenter(); });
    // The note fills what the button leaves of the control column: it starts at 300 + 220 + 20 =
    // 540 and is 770 - 540 = 230 wide.
    const float noteX = ROWS.controlX + LOOK.recenterWidth + 20.0f;
    _comfort.recenterText = frontend_ui::AddTextAt(
        _scene, "RecenterNote", _page, Row(noteX, ROWS.controlX + ROWS.controlWidth - noteX, yy, ROWS.rowHeight),
        "hold as you fly, then tap", LOOK.note);
}

// The control column is split in three: "<" from 300 to 380, the value from 380 to 690, ">" from
// 690 to 770. The value text starts empty and is handed to the component to fill.
void BuildSubtitleRow(engine::Scene& _scene, Transform& _page, ComfortPage& _comfort) {
    const float y = RowY(2);
    const float a = ROWS.arrowWidth;
    AddLabel(_scene, _page, "SUBTITLE SIZE", ROWS.labelX, y);
    AddButtonAt(_scene, _page, "SmallerSubtitles", Row(ROWS.controlX, a, y, ROWS.rowHeight), "<",
                [&_comfort] { _comfort.StepSubtitleSize(-1); });
    AddButtonAt(_scene, _page, "LargerSubtitles", Row(ROWS.controlX + ROWS.controlWidth - a, a, y, ROWS.rowHeight), ">",
                [&_comfort] { _comfort.StepSubtitleSize(1); });
    _comfort.subtitleSizeText = frontend_ui::AddTextAt(
        _scene, "SubtitleSize", _page, Row(ROWS.controlX + a, ROWS.controlWidth - 2.0f * a, y, ROWS.rowHeight), "",
        ROWS.value);
}

// Two toggles a row, each behind its label.
void BuildToggleRows(engine::Scene& _scene, Transform& _page, ComfortPage& _comfort) {
    const float y = RowY(3), yy = RowY(4);
    AddLabel(_scene, _page, "DARK PLATE", ROWS.labelX, y);
    _comfort.darkPlate = AddToggleAt(_scene, _page, "DarkPlate", ROWS.controlX, y);
    // The second label runs right up to its toggle, 706 - 430 = 276 units, because the default
    // width of 250 is meant for the left column.
    const float secondWidth = LOOK.secondToggleX - LOOK.secondLabelX;
    AddLabel(_scene, _page, "BATTERY SAVER", LOOK.secondLabelX, y, secondWidth);
    _comfort.batterySaver = AddToggleAt(_scene, _page, "BatterySaver", LOOK.secondToggleX, y);
    AddLabel(_scene, _page, "LEFT-HANDED", ROWS.labelX, yy);
    _comfort.leftHanded = AddToggleAt(_scene, _page, "LeftHanded", ROWS.controlX, yy);
    AddLabel(_scene, _page, "AUTO-FIRE RING", LOOK.secondLabelX, yy, secondWidth);
    _comfort.autoFireAid = AddToggleAt(_scene, _page, "AutoFireAid", LOOK.secondToggleX, yy);
}

}  // namespace

// Builds the panel, then hides it, then adds the component and lets the three row builders fill in
// its control pointers. The returned group has to stand at index COMFORT_PAGE in the menu's list,
// since the settings page opens it by that number.
engine::CanvasGroup* BuildComfortPage(engine::Scene& _scene, Transform& _canvas, MainMenu& _menu, int _backPage) {
    engine::CanvasGroup* page = frontend_ui::AddGroup(_scene, "Page3_Comfort", _canvas, ROWS.page, menu_look::PANEL);
    page->SetAlpha(0.0f);
    page->GetGameObject().SetActive(false);
    Transform& p = page->GetTransform();
    ComfortPage* comfort = page->GetGameObject().AddComponent<ComfortPage>();
    frontend_ui::AddTextAt(_scene, "Heading", p, ROWS.heading, "COMFORT", menu_look::HEADING_LEFT);
    // The page number is captured by value, as the parameter is gone by the time the button is
    // tapped.
    AddButtonAt(_scene, p, "Back", ROWS.back, "BACK", [&_menu, _backPage] { _menu.OpenMenu(_backPage); });
    BuildTiltRows(_scene, p, *comfort);
    BuildSubtitleRow(_scene, p, *comfort);
    BuildToggleRows(_scene, p, *comfort);
    return page;
}
