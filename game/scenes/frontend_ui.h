// Building blocks of the start screen's and the main menu's UI: canvases laid
// out on a 1280 x 720 reference matched on height (a phone held sideways is
// wider, never shorter), panels, texts and the controls, each placed by an
// anchor, a position and a size in canvas units. The looks (colours, fonts)
// are the caller's designer values; these only assemble the pieces.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "engine/ui/text_layout.h"

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace frontend_ui {

inline constexpr engine::Vector2 REFERENCE_RESOLUTION = {1280.0f, 720.0f};

// Where an element sits in its parent: anchor and pivot share one point.
struct Place {
    engine::Vector2 anchor = {0.5f, 0.5f};
    engine::Vector2 position;
    engine::Vector2 size = {100.0f, 100.0f};
};

struct TextStyle {
    float fontSize = 30.0f;
    engine::Color color = engine::Color::white();
    bool bold = false;
    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter;
};

struct ButtonStyle {
    engine::Color face = {0.2f, 0.24f, 0.3f, 1.0f};
    TextStyle label;
};

engine::Canvas* AddCanvas(engine::GameObject& _object, int _sortingOrder);
engine::RectTransform* AddRect(engine::Scene& _scene, const char* _name, engine::Transform& _parent, const Place& _place);
engine::RectTransform* AddFill(engine::Scene& _scene, const char* _name, engine::Transform& _parent);
engine::Image* AddImage(engine::RectTransform& _rect, engine::Color _color);
engine::Text* AddText(engine::RectTransform& _rect, const std::string& _text, const TextStyle& _style);
engine::Text* AddTextAt(engine::Scene& _scene, const char* _name, engine::Transform& _parent, const Place& _place,
                        const std::string& _text, const TextStyle& _style);
// A panel of its own alpha: a group on a rect, with a backing image unless its alpha is 0.
engine::CanvasGroup* AddGroup(engine::Scene& _scene, const char* _name, engine::Transform& _parent, const Place& _place,
                              engine::Color _backing);
// A button with a face image and a centred label (its child "Label").
engine::Button* AddButton(engine::Scene& _scene, const char* _name, engine::Transform& _parent, const Place& _place,
                          const std::string& _label, const ButtonStyle& _style);
engine::Slider* AddSlider(engine::Scene& _scene, const char* _name, engine::Transform& _parent, const Place& _place,
                          engine::Color _track, engine::Color _fill, engine::Color _handle, float _value);
engine::Toggle* AddToggle(engine::Scene& _scene, const char* _name, engine::Transform& _parent, const Place& _place,
                          engine::Color _box, engine::Color _mark, bool _on);

}  // namespace frontend_ui
