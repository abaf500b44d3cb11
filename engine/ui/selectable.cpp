/*
 * Implements how the controls respond once the pointer has been routed to them. Each control
 * stores its new value first, then moves or shows its linked graphics, and only then tells the
 * outside, through onValueChanged for Toggle and Slider or a virtual input axis for Joystick. The
 * setters and the pointer handlers share these paths, so code and user input have the same effect.
 * Linked elements may be absent, and the value logic works without them.
 */
#include "engine/ui/selectable.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

// ---- Selectable --------------------------------------------------------------

Selectable::Selectable(const Selectable& _other)
    : Component(_other),
      interactable_(_other.interactable_),
      colors_(_other.colors_),
      targetGraphic_(_other.targetGraphic_) {}

// Derived parts are already destroyed here, so a virtual call made from Forget would reach only
// the Selectable versions.
Selectable::~Selectable() { UiSystem::Forget(this); }

bool Selectable::IsInteractableInHierarchy() const {
    if (!interactable_) return false;
    // Starts at the control's own object, so a CanvasGroup beside it counts too. One enabled group
    // that is not interactable is enough to block, and disabled groups are passed over.
    for (const Transform* t = &GetTransform(); t; t = t->GetParent()) {
        const CanvasGroup* g = t->GetGameObject().GetComponent<CanvasGroup>();
        if (g && g->IsEnabled() && !g->IsInteractable()) return false;
    }
    return true;
}

// The state is stored even without a target graphic. SetColors and SetTargetGraphic do not
// repaint, so their changes show at the next call here.
void Selectable::ApplyState(SelectionState _state) {
    state_ = _state;
    Graphic* target = GetTargetGraphic();
    if (!target) return;
    const Color c = _state == SelectionState::Disabled      ? colors_.disabledColor
                    : _state == SelectionState::Pressed     ? colors_.pressedColor
                    : _state == SelectionState::Highlighted ? colors_.highlightedColor
                                                            : colors_.normalColor;
    target->SetTint(c * colors_.colorMultiplier);
}

void Selectable::SetTargetGraphic(Graphic* _g) { targetGraphic_ = _g; }

// Falls back to the Graphic on this object when the handle is empty; the result can still be null.
Graphic* Selectable::GetTargetGraphic() const { return targetGraphic_ ? targetGraphic_.Get() : GetComponent<Graphic>(); }


// ---- Toggle ------------------------------------------------------------------

void Toggle::SetIsOn(bool _on) {
    if (_on == isOn_) return;
    SetIsOnWithoutNotify(_on);
    // Comes last, so listeners find the checkmark already matching the value.
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool _on) {
    isOn_ = _on;
    UpdateGraphic();
}

Graphic* Toggle::GetGraphic() const { return graphic_.Get(); }

void Toggle::SetGraphic(Graphic* _g) {
    graphic_ = _g;
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (graphic_) graphic_->SetEnabled(isOn_);
}

// Brings the checkmark in line with the starting value without firing an event.
void Toggle::Awake() { UpdateGraphic(); }

// ---- Slider ------------------------------------------------------------------

float Slider::ClampValue(float _v) const {
    // Ordering the limits first lets a reversed pair work: min 10 and max 0 still clamp to 0
    // through 10.
    float v = Mathf::Clamp(_v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float _v, bool _notify) {
    const float v = ClampValue(_v);
    const bool changed = v != value_;
    value_ = v;
    // Runs even when the value stays the same, because a new limit moves the handle: value 5 of 0
    // to 10 sits at 0.5, and at 0.25 once the maximum is 20.
    UpdateVisuals();
    if (changed && _notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float _v) { Set(_v, true); }
void Slider::SetValueWithoutNotify(float _v) { Set(_v, false); }

void Slider::SetMinValue(float _v) {
    minValue_ = _v;
    // Fits the current value to the new limit and may fire the event: raising the minimum to 3
    // with value 2 reports 3.
    Set(value_, true);
}

void Slider::SetMaxValue(float _v) {
    maxValue_ = _v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool _v) {
    wholeNumbers_ = _v;
    Set(value_, true);
}

float Slider::GetNormalizedValue() const {
    // Equal limits leave no range to divide by, so the position is 0.
    return minValue_ == maxValue_ ? 0.0f : Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float _t) { SetValue(Mathf::Lerp(minValue_, maxValue_, _t)); }

RectTransform* Slider::GetFillRect() const { return fillRect_.Get(); }

RectTransform* Slider::GetHandleRect() const { return handleRect_.Get(); }

void Slider::SetFillRect(RectTransform* _r) {
    fillRect_ = _r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* _r) {
    handleRect_ = _r;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = GetNormalizedValue();
    if (RectTransform* fill = fillRect_.Get()) {
        fill->SetAnchorMin({0.0f, fill->GetAnchorMin().y});
        fill->SetAnchorMax({t, fill->GetAnchorMax().y});
    }
    if (RectTransform* handle = handleRect_.Get()) {
        handle->SetAnchorMin({t, handle->GetAnchorMin().y});
        handle->SetAnchorMax({t, handle->GetAnchorMax().y});
    }
}

void Slider::SetFromPointer(Vector2 _position) {
    const RectTransform* track = handleRect_ ? handleRect_.Get() : fillRect_.Get();
    // The parent is measured because the handle moves and the fill stretches with the value, which
    // would shift the scale during a drag.
    const Transform* area = track ? track->GetTransform().GetParent() : nullptr;
    const Rect r = ComputeObjectLayout(area ? area->GetGameObject() : GetGameObject()).GetWorldRect();
    if (r.width <= 0.0f) return;
    // On a track starting at pixel 100 and 200 wide, pointer x 150 gives 0.25. Positions past
    // either end are brought back to the limits when the value is set.
    SetNormalizedValue((_position.x - r.x) / r.width);
}

void Slider::Awake() { Set(value_, false); }

// ---- Joystick ----------------------------------------------------------------

RectTransform* Joystick::GetKnob() const { return knob_.Get(); }

void Joystick::SetKnob(RectTransform* _knob) { knob_ = _knob; }

void Joystick::OnPointerDown(const PointerEvent& _e) {
    // Must precede Follow, which ignores the pointer while the stick is not held.
    held_ = true;
    Follow(_e.position);
}

void Joystick::Follow(Vector2 _position) {
    // Drops drags that arrive after a release, including the one OnDisable makes.
    if (!held_) return;
    const RectLayout base = ComputeObjectLayout(GetGameObject());
    const Vector2 centre = base.GetWorldRect().GetCenter();
    const Vector2 s = base.scale;
    Vector2 offset{s.x != 0.0f ? (_position.x - centre.x) / s.x : 0.0f, s.y != 0.0f ? (_position.y - centre.y) / s.y : 0.0f};
    const float range = movementRange_ > 0.0f ? movementRange_ : std::fabs(base.localRect.width) * 0.5f;
    if (range <= 0.0f) return;
    // Limits the length, not each axis, so the knob stays in a circle. With a base 200 wide the
    // range is 100: a pointer 50 units right gives 0.5, one 150 units right gives 1.
    offset = Vector2::ClampMagnitude(offset, range);
    Publish(offset / range, offset);
}

void Joystick::Release() {
    held_ = false;
    Publish({0.0f, 0.0f}, {0.0f, 0.0f});
}

void Joystick::Publish(Vector2 _value, Vector2 _knobOffset) {
    value_ = _value;
    if (knob_) knob_->SetAnchoredPosition(_knobOffset);
    // Only x reaches the input axis; y is available through GetValue.
    Input::SetVirtualAxis(axisName_, Mathf::Clamp(_value.x, -1.0f, 1.0f));
}

void Joystick::OnDisable() {
    // An idle stick skips this, so disabling it leaves the shared axis untouched.
    if (held_) Release();
}

}  // namespace engine
