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

Selectable::~Selectable() { UiSystem::Forget(this); }

bool Selectable::IsInteractableInHierarchy() const {
    if (!interactable_) return false;
    for (const Transform* t = &GetTransform(); t; t = t->GetParent()) {
        const CanvasGroup* g = t->GetGameObject().GetComponent<CanvasGroup>();
        if (g && g->IsEnabled() && !g->IsInteractable()) return false;
    }
    return true;
}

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

Graphic* Selectable::GetTargetGraphic() const { return targetGraphic_ ? targetGraphic_ : GetComponent<Graphic>(); }

void Selectable::RemapReferences(const CloneMap& _map) { targetGraphic_ = _map.Remap(targetGraphic_); }

// ---- Toggle ------------------------------------------------------------------

void Toggle::SetIsOn(bool _on) {
    if (_on == isOn_) return;
    SetIsOnWithoutNotify(_on);
    onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool _on) {
    isOn_ = _on;
    UpdateGraphic();
}

void Toggle::SetGraphic(Graphic* _g) {
    graphic_ = _g;
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (graphic_) graphic_->SetEnabled(isOn_);
}

void Toggle::Awake() { UpdateGraphic(); }

void Toggle::RemapReferences(const CloneMap& _map) {
    Selectable::RemapReferences(_map);
    graphic_ = _map.Remap(graphic_);
}

// ---- Slider ------------------------------------------------------------------

float Slider::ClampValue(float _v) const {
    float v = Mathf::Clamp(_v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::Set(float _v, bool _notify) {
    const float v = ClampValue(_v);
    const bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && _notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float _v) { Set(_v, true); }
void Slider::SetValueWithoutNotify(float _v) { Set(_v, false); }

void Slider::SetMinValue(float _v) {
    minValue_ = _v;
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
    return minValue_ == maxValue_ ? 0.0f : Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float _t) { SetValue(Mathf::Lerp(minValue_, maxValue_, _t)); }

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
    if (fillRect_) {
        fillRect_->SetAnchorMin({0.0f, fillRect_->GetAnchorMin().y});
        fillRect_->SetAnchorMax({t, fillRect_->GetAnchorMax().y});
    }
    if (handleRect_) {
        handleRect_->SetAnchorMin({t, handleRect_->GetAnchorMin().y});
        handleRect_->SetAnchorMax({t, handleRect_->GetAnchorMax().y});
    }
}

void Slider::SetFromPointer(Vector2 _position) {
    const RectTransform* track = handleRect_ ? handleRect_ : fillRect_;
    const Transform* area = track ? track->GetTransform().GetParent() : nullptr;
    const Rect r = ComputeObjectLayout(area ? area->GetGameObject() : GetGameObject()).GetWorldRect();
    if (r.width <= 0.0f) return;
    SetNormalizedValue((_position.x - r.x) / r.width);
}

void Slider::Awake() { Set(value_, false); }

void Slider::RemapReferences(const CloneMap& _map) {
    Selectable::RemapReferences(_map);
    fillRect_ = _map.Remap(fillRect_);
    handleRect_ = _map.Remap(handleRect_);
}

// ---- Joystick ----------------------------------------------------------------

void Joystick::OnPointerDown(const PointerEvent& _e) {
    held_ = true;
    Follow(_e.position);
}

void Joystick::Follow(Vector2 _position) {
    if (!held_) return;
    const RectLayout base = ComputeObjectLayout(GetGameObject());
    const Vector2 centre = base.GetWorldRect().GetCenter();
    const Vector2 s = base.scale;
    Vector2 offset{s.x != 0.0f ? (_position.x - centre.x) / s.x : 0.0f, s.y != 0.0f ? (_position.y - centre.y) / s.y : 0.0f};
    const float range = movementRange_ > 0.0f ? movementRange_ : std::fabs(base.localRect.width) * 0.5f;
    if (range <= 0.0f) return;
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
    Input::SetVirtualAxis(axisName_, Mathf::Clamp(_value.x, -1.0f, 1.0f));
}

void Joystick::OnDisable() {
    if (held_) Release();
}

void Joystick::RemapReferences(const CloneMap& _map) {
    Selectable::RemapReferences(_map);
    knob_ = _map.Remap(knob_);
}

}  // namespace engine
