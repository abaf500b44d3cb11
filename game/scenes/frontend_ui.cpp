/*
 * Assembles UI elements by layering small helpers: AddRect and AddFill create an object with its
 * rectangle, AddImage and AddText put a graphic on a rectangle that exists, and the group, button,
 * slider and toggle builders combine these. The scene receives the objects, while the caller gets
 * a pointer to the component it will want to wire up. Nothing here adds a listener or remembers an
 * element. The controls create their graphics first, because the control component is then pointed
 * at them.
 */
#include "game/scenes/frontend_ui.h"

#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace frontend_ui {

using namespace engine;

namespace {

// A handle a little taller than its track, so a finger finds it.
constexpr float HANDLE_WIDTH = 36.0f;
// The handle's height as a multiple of the track's: a 28 unit track gets a handle 44.8 units tall.
constexpr float HANDLE_OVERHANG = 1.6f;
constexpr float CHECK_SHARE = 0.6f;

}  // namespace

Canvas* AddCanvas(GameObject& _object, int _sortingOrder) {
    _object.AddComponent<RectTransform>();
    Canvas* canvas = _object.AddComponent<Canvas>();
    canvas->SetReferenceResolution(REFERENCE_RESOLUTION);
    canvas->SetSortingOrder(_sortingOrder);
    return canvas;
}

RectTransform* AddRect(Scene& _scene, const char* _name, Transform& _parent, const Place& _place) {
    RectTransform* rect = _scene.CreateObject(_name, &_parent)->AddComponent<RectTransform>();
    // Both anchors are the same point, so the size delta is the full size and does not stretch
    // with the parent. With the pivot there too, the position is the offset between matching
    // corners: anchor {1, 1} at {-16, -12} puts the top right corner 16 units in and 12 down from
    // the parent's.
    rect->SetAnchors(_place.anchor, _place.anchor);
    rect->SetPivot(_place.anchor);
    rect->SetSizeDelta(_place.size);
    rect->SetAnchoredPosition(_place.position);
    return rect;
}

RectTransform* AddFill(Scene& _scene, const char* _name, Transform& _parent) {
    RectTransform* rect = _scene.CreateObject(_name, &_parent)->AddComponent<RectTransform>();
    rect->SetFillParent();
    return rect;
}

Image* AddImage(RectTransform& _rect, Color _color) {
    Image* image = _rect.GetGameObject().AddComponent<Image>();
    image->SetColor(_color);
    return image;
}

Text* AddText(RectTransform& _rect, const std::string& _text, const TextStyle& _style) {
    Text* text = _rect.GetGameObject().AddComponent<Text>();
    text->SetText(_text);
    text->SetFontSize(_style.fontSize);
    text->SetColor(_style.color);
    text->SetBold(_style.bold);
    text->SetAlignment(_style.alignment);
    text->SetWrapping(true);
    return text;
}

Text* AddTextAt(Scene& _scene, const char* _name, Transform& _parent, const Place& _place, const std::string& _text,
                const TextStyle& _style) {
    return AddText(*AddRect(_scene, _name, _parent, _place), _text, _style);
}

CanvasGroup* AddGroup(Scene& _scene, const char* _name, Transform& _parent, const Place& _place, Color _backing) {
    RectTransform* rect = AddRect(_scene, _name, _parent, _place);
    // A fully transparent backing gets no image at all, so the group has no graphic of its own to
    // draw.
    if (_backing.a > 0.0f) AddImage(*rect, _backing);
    return rect->GetGameObject().AddComponent<CanvasGroup>();
}

Button* AddButton(Scene& _scene, const char* _name, Transform& _parent, const Place& _place, const std::string& _label,
                  const ButtonStyle& _style) {
    RectTransform* rect = AddRect(_scene, _name, _parent, _place);
    Image* face = AddImage(*rect, _style.face);
    Button* button = rect->GetGameObject().AddComponent<Button>();
    button->SetTargetGraphic(face);
    // The name "Label" is relied on outside: the paint shop finds this child by it to inset the
    // text.
    AddText(*AddFill(_scene, "Label", rect->GetTransform()), _label, _style.label);
    return button;
}

Slider* AddSlider(Scene& _scene, const char* _name, Transform& _parent, const Place& _place, Color _track, Color _fill,
                  Color _handle, float _value) {
    RectTransform* base = AddRect(_scene, _name, _parent, _place);
    AddImage(*base, _track);
    RectTransform* fill = AddFill(_scene, "Fill", base->GetTransform());
    AddImage(*fill, _fill);
    RectTransform* area = AddFill(_scene, "Handle Area", base->GetTransform());
    Place handlePlace{.anchor = {0.0f, 0.5f}, .position = {}, .size = {HANDLE_WIDTH, _place.size.y * HANDLE_OVERHANG}};
    RectTransform* handle = AddRect(_scene, "Handle", area->GetTransform(), handlePlace);
    // AddRect has set the pivot to the anchor, the handle's left edge. Moving it to the middle
    // centres the knob on the point its anchor marks.
    handle->SetPivot({0.5f, 0.5f});
    Image* knob = AddImage(*handle, _handle);
    Slider* slider = base->GetGameObject().AddComponent<Slider>();
    slider->SetFillRect(fill);
    slider->SetHandleRect(handle);
    slider->SetTargetGraphic(knob);
    // Set last, once the fill and handle are attached, and without notifying, so building a page
    // does not count as the player moving the slider.
    slider->SetValueWithoutNotify(_value);
    return slider;
}

Toggle* AddToggle(Scene& _scene, const char* _name, Transform& _parent, const Place& _place, Color _box, Color _mark,
                  bool _on) {
    RectTransform* base = AddRect(_scene, _name, _parent, _place);
    Image* box = AddImage(*base, _box);
    // The mark takes 0.6 of the box in both directions and stays centred: a 64 unit box gets a
    // mark of 38.4.
    Place markPlace{.anchor = {0.5f, 0.5f}, .position = {}, .size = {_place.size.x * CHECK_SHARE, _place.size.y * CHECK_SHARE}};
    Image* check = AddImage(*AddRect(_scene, "Checkmark", base->GetTransform(), markPlace), _mark);
    Toggle* toggle = base->GetGameObject().AddComponent<Toggle>();
    toggle->SetTargetGraphic(box);
    toggle->SetGraphic(check);
    toggle->SetIsOnWithoutNotify(_on);
    return toggle;
}

}  // namespace frontend_ui
