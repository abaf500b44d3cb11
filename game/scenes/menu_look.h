// The main menu's shared look: its colours, the plain button, the headings and
// row labels, and the rows of label and control that the settings page and its
// comfort page both lay out, so the two read as one page and its sequel.
// Sizes are canvas units of the 1280 x 720 reference; every control is at
// least 64 units tall.
#pragma once

#include "game/scenes/frontend_ui.h"

namespace menu_look {

using engine::Color;
using engine::TextAnchor;
using frontend_ui::ButtonStyle;
using frontend_ui::Place;
using frontend_ui::TextStyle;

inline constexpr Color INK = {0.97f, 0.95f, 0.9f, 1.0f};
inline constexpr Color GOLD = {0.98f, 0.8f, 0.4f, 1.0f};
inline constexpr Color PANEL = {0.04f, 0.06f, 0.1f, 0.82f};
inline const ButtonStyle PLAIN_BUTTON{.face = {0.17f, 0.22f, 0.3f, 0.95f},
                                      .label = {.fontSize = 34.0f, .color = INK, .bold = true}};
inline const TextStyle HEADING_LEFT{.fontSize = 40.0f, .color = GOLD, .bold = true, .alignment = TextAnchor::MiddleLeft};
inline const TextStyle ROW_LABEL{.fontSize = 30.0f, .color = INK, .bold = true, .alignment = TextAnchor::MiddleLeft};

// A settings page: a panel left of centre, its heading and Back button at the
// top, and rows of a label on the left and a control on the right.
struct SettingsRowsLook {
    Place page{.anchor = {0.0f, 0.5f}, .position = {48.0f, -44.0f}, .size = {800.0f, 560.0f}};
    Place heading{.anchor = {0.0f, 1.0f}, .position = {32.0f, -14.0f}, .size = {400.0f, 64.0f}};
    Place back{.anchor = {1.0f, 1.0f}, .position = {-16.0f, -12.0f}, .size = {220.0f, 68.0f}};
    float labelX = 32.0f;
    float labelWidth = 250.0f;
    float controlX = 300.0f;
    float controlWidth = 470.0f;
    float rowHeight = 64.0f;
    float sliderHeight = 28.0f;
    float arrowWidth = 80.0f;
    Color track = {0.22f, 0.25f, 0.3f, 1.0f};
    Color fill = {0.85f, 0.45f, 0.12f, 1.0f};
    Color handle = {0.98f, 0.95f, 0.88f, 1.0f};
    Color toggleBox = {0.22f, 0.25f, 0.3f, 1.0f};
    Color toggleMark = {0.98f, 0.7f, 0.2f, 1.0f};
    TextStyle value{.fontSize = 30.0f, .color = GOLD, .bold = true};
};
inline const SettingsRowsLook SETTINGS_ROWS{};

// A row's part of a settings page: from `_x`, `_width` wide, centred `_y` above the page's centre.
inline Place Row(float _x, float _width, float _y, float _height) {
    return {.anchor = {0.0f, 0.5f}, .position = {_x, _y}, .size = {_width, _height}};
}

}  // namespace menu_look
