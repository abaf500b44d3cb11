// The controls that take the pointer: Selectable (the base: interactable flag and a
// colour tint per state on a target graphic), Button, Toggle, Slider and the on-screen
// Joystick.
//
// Conventions: the UiSystem routes the pointer here (press, drag, release, click: a
// press and a release on the same control); a control never reads input itself. The
// state tint is normal, highlighted (pointer over it), pressed or disabled, each times
// the colour multiplier, and it goes to the target graphic's tint, never to its colour.
// References to other elements (target graphic, fill, handle, knob, checkmark) are
// checked handles, so a cloned control points into its own copy. Actions may change
// the controls that run them.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;
class RectTransform;

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Applied to every state colour above.
    float colorMultiplier = 1.0f;
};

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct PointerEvent {
    Vector2 position;    // the game's pixel space, origin bottom-left
    int pointerId = -1;  // -1 the primary pointer, else a touch's finger id
};

class Selectable : public Component {
public:
    Selectable() = default;
    Selectable(const Selectable& _other);
    ~Selectable() override;

    bool IsInteractable() const { return interactable_; }
    void SetInteractable(bool _v) { interactable_ = _v; }
    // The own flag and every enabled CanvasGroup above it.
    bool IsInteractableInHierarchy() const;
    const ColorBlock& GetColors() const { return colors_; }
    void SetColors(const ColorBlock& _colors) { colors_ = _colors; }
    // Unset, the Graphic on the same object.
    Graphic* GetTargetGraphic() const;
    void SetTargetGraphic(Graphic* _g);
    SelectionState GetSelectionState() const { return state_; }
    // Sets the state and tints the target graphic for it.
    void ApplyState(SelectionState _state);

    // UiSystem side.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    // A touch that lands on this control keeps driving it until it lifts.
    virtual bool IsTouchDraggable() const { return false; }

private:
    bool interactable_ = true;
    ColorBlock colors_;
    Ref<Graphic> targetGraphic_;
    SelectionState state_ = SelectionState::Normal;
};

class Button : public Selectable {
public:
    UiEvent<> onClick;

    void OnPointerClick(const PointerEvent&) override { onClick.Invoke(); }
};

class Toggle : public Selectable {
public:
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    // Fires onValueChanged when the value changes.
    void SetIsOn(bool _on);
    void SetIsOnWithoutNotify(bool _on);
    // The checkmark: shown (enabled) exactly while the toggle is on.
    Graphic* GetGraphic() const;
    void SetGraphic(Graphic* _g);

    void Awake() override;
    void OnPointerClick(const PointerEvent&) override { SetIsOn(!isOn_); }

private:
    void UpdateGraphic();

    bool isOn_ = true;
    Ref<Graphic> graphic_;
};

class Slider : public Selectable {
public:
    UiEvent<float> onValueChanged;

    float GetMinValue() const { return minValue_; }
    float GetMaxValue() const { return maxValue_; }
    void SetMinValue(float _v);
    void SetMaxValue(float _v);
    bool IsWholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool _v);
    float GetValue() const { return value_; }
    // Clamped to [min, max] (rounded with whole numbers); fires onValueChanged on a change.
    void SetValue(float _v);
    void SetValueWithoutNotify(float _v);
    float GetNormalizedValue() const;
    void SetNormalizedValue(float _t);
    // The fill stretches from the left to the value; the handle sits at the value. The
    // pointer is read across the handle's parent rect (else the fill's, else the slider's).
    RectTransform* GetFillRect() const;
    void SetFillRect(RectTransform* _r);
    RectTransform* GetHandleRect() const;
    void SetHandleRect(RectTransform* _r);

    void Awake() override;
    void OnPointerDown(const PointerEvent& _e) override { SetFromPointer(_e.position); }
    void OnDrag(const PointerEvent& _e) override { SetFromPointer(_e.position); }

private:
    float ClampValue(float _v) const;
    void Set(float _v, bool _notify);
    void SetFromPointer(Vector2 _position);
    void UpdateVisuals();

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    float value_ = 0.0f;
    bool wholeNumbers_ = false;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
};

// The on-screen stick: its own rect is the base; the knob follows the pointer or the
// touch that drags it, within `movementRange` canvas units of the base's centre, and the
// stick publishes its horizontal deflection in [-1, 1] as the "Horizontal" axis. Let go
// (or switched off), it springs back to the centre and publishes 0.
class Joystick : public Selectable {
public:
    RectTransform* GetKnob() const;
    void SetKnob(RectTransform* _knob);
    // 0: half the base's width.
    float GetMovementRange() const { return movementRange_; }
    void SetMovementRange(float _range) { movementRange_ = _range; }
    Vector2 GetValue() const { return value_; }
    bool IsHeld() const { return held_; }

    void OnDisable() override;
    void OnPointerDown(const PointerEvent& _e) override;
    void OnDrag(const PointerEvent& _e) override { Follow(_e.position); }
    void OnPointerUp(const PointerEvent&) override { Release(); }
    bool IsTouchDraggable() const override { return true; }

private:
    void Follow(Vector2 _position);
    void Release();
    void Publish(Vector2 _value, Vector2 _knobOffset);

    Ref<RectTransform> knob_;
    float movementRange_ = 0.0f;
    Vector2 value_;
    bool held_ = false;
    std::string axisName_ = "Horizontal";
};

}  // namespace engine
