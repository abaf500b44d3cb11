/*
 * Routes mouse and touch input to controls and draws the canvases, both by the same walk over the
 * object tree. The walk visits parents before children and earlier siblings first, so the last
 * element hit is the topmost one. BeginFrame handles touches, then the mouse; Render collects the
 * canvases afresh, updates the controls' look and fills the draw list. hovered_, pressed_ and
 * captures_ keep plain pointers between frames, so Forget must be called before a control goes
 * away.
 */
#include "engine/ui/ui_system.h"

#include "engine/input/input.h"
#include "engine/scene/services.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {


// What a node inherits from the path above it.
struct WalkState {
    RectLayout layout;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    Selectable* handler = nullptr;  // nearest enabled control at or above the node
    bool handlerInteractable = false;
};

// Visits `_object` and its active descendants in drawing order; `_visit` returns false
// to skip a node's children.
template <class Visit>
void WalkNode(const GameObject& _object, WalkState _state, Visit& _visit) {
    // _state is a copy, so changes reach this node's subtree but not its siblings. A Canvas
    // restarts the layout from the screen, even when nested.
    if (const Canvas* canvas = _object.GetComponent<Canvas>()) {
        _state.layout = canvas->GetScreenLayout();
    } else if (const RectTransform* rt = _object.GetComponent<RectTransform>()) {
        _state.layout = rt->ComputeLayout(_state.layout);
    }
    if (const CanvasGroup* g = _object.GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
        // Groups combine downward: alpha 0.5 inside 0.5 gives 0.25, and an inner group can't turn
        // back on what an outer one turned off.
        _state.alpha *= g->GetAlpha();
        _state.interactable = _state.interactable && g->IsInteractable();
        _state.blocksRaycasts = _state.blocksRaycasts && g->IsBlocksRaycasts();
    }
    Selectable* control = _object.GetComponent<Selectable>();
    if (control && !control->IsEnabled()) control = nullptr;
    if (control) {
        _state.handler = control;
        _state.handlerInteractable = control->IsInteractable() && _state.interactable;
    }
    if (!_visit(_object, _state, control)) return;
    const Transform& t = _object.GetTransform();
    for (int i = 0; i < t.GetChildCount(); ++i) {
        const GameObject& child = t.GetChild(i)->GetGameObject();
        if (child.IsActiveSelf()) WalkNode(child, _state, _visit);
    }
}

// A nested canvas is reached by the walk from the outer one; as a root too it would be visited
// twice.
bool HasCanvasAbove(const Canvas& _canvas) {
    for (const Transform* t = _canvas.GetTransform().GetParent(); t; t = t->GetParent())
        if (t->GetGameObject().GetComponent<Canvas>()) return true;
    return false;
}

}  // namespace

UiSystem::UiSystem() {
    roots_.reserve(16);
    drawList_.Reserve(kReservedQuads, kReservedBatches);
    Services::Current().ui = this;
}

UiSystem::~UiSystem() {
    // Another system may have registered since, and its entry must stay.
    if (Services::Current().ui == this) Services::Current().ui = nullptr;
}

UiSystem* UiSystem::GetCurrent() { return Services::Current().ui; }

void UiSystem::Forget(const Selectable* _control) {
    if (Services::Current().ui) Services::Current().ui->DropReferences(_control);
}

void UiSystem::DropReferences(const Selectable* _control) {
    if (hovered_ == _control) hovered_ = nullptr;
    if (pressed_ == _control) pressed_ = nullptr;
    // The last entry fills the gap. Going backward, that entry has already been checked, so none
    // is skipped.
    for (int i = captureCount_ - 1; i >= 0; --i)
        if (captures_[i].control == _control) captures_[i] = captures_[--captureCount_];
}

void UiSystem::SetViewSize(int _width, int _height) {
    viewWidth_ = std::max(0, _width);
    viewHeight_ = std::max(0, _height);
}

// Maps game pixels to view pixels: a 1920-wide view over a 1280-wide screen gives 1.5. A size of 0
// follows the screen, hence 1.
Vector2 UiSystem::GetViewScale() const {
    const float sw = static_cast<float>(Screen::GetWidth()), sh = static_cast<float>(Screen::GetHeight());
    return {viewWidth_ > 0 ? static_cast<float>(viewWidth_) / sw : 1.0f,
            viewHeight_ > 0 ? static_cast<float>(viewHeight_) / sh : 1.0f};
}

void UiSystem::CollectCanvases() {
    roots_.clear();
    for (Canvas* c : Canvas::GetAll()) {
        if (!c->IsActiveAndEnabled() || c->GetGameObject().IsTemplateTree() || HasCanvasAbove(*c)) continue;
        // Insertion keeps creation order among equal sorting orders.
        size_t at = roots_.size();
        while (at > 0 && roots_[at - 1]->GetSortingOrder() > c->GetSortingOrder()) --at;
        roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(at), c);
    }
}

Selectable* UiSystem::Raycast(Vector2 _position, bool* _overElement, bool* _interactable) {
    // Rebuilt on each call because a control's callback may have changed the canvases since the
    // last one.
    CollectCanvases();
    bool over = false, interactable = false;
    Selectable* handler = nullptr;
    auto visit = [&](const GameObject& _o, const WalkState& _s, Selectable* _control) {
        if (!_s.blocksRaycasts) return false;
        const Graphic* g = _o.GetComponent<Graphic>();
        const bool target = _control != nullptr || (g && g->IsEnabled() && g->IsRaycastTarget());
        if (target && _s.layout.GetWorldRect().Contains(_position)) {
            // A later hit replaces an earlier one, also with a null handler: a plain image over a
            // button hides the button from the pointer.
            over = true;
            handler = _s.handler;
            interactable = _s.handlerInteractable;
        }
        // Children are visited even when this node was missed, since they may lie outside its
        // rect.
        return true;
    };
    for (const Canvas* c : roots_) WalkNode(c->GetGameObject(), WalkState{}, visit);
    if (_overElement) *_overElement = over;
    if (_interactable) *_interactable = handler && interactable;
    return handler;
}

bool UiSystem::IsCapturedByTouch(const Selectable* _control) const {
    for (int i = 0; i < captureCount_; ++i)
        if (captures_[i].control == _control) return true;
    return false;
}

bool UiSystem::IsUsable(const Selectable* _control) const {
    return _control->IsActiveAndEnabled() && _control->IsInteractableInHierarchy();
}

void UiSystem::RouteTouches() {
    const std::vector<Touch>& touches = Input::GetTouches();
    // Existing captures go first, so a control released now can be taken by a new touch in the
    // same frame. Backward order allows removal by swapping in the last entry.
    for (int i = captureCount_ - 1; i >= 0; --i) {
        TouchCapture& cap = captures_[i];
        const Touch* touch = nullptr;
        for (const Touch& t : touches)
            if (t.fingerId == cap.fingerId) touch = &t;
        Selectable* control = cap.control;
        if (touch && touch->phase != TouchPhase::Ended && IsUsable(control)) {
            control->OnDrag({touch->position, cap.fingerId});
            continue;
        }
        // control and e are copied out first because cap refers to the slot overwritten next. The
        // slot is freed before OnPointerUp, so the control no longer counts as captured during the
        // call.
        const PointerEvent e{touch ? touch->position : Vector2(), cap.fingerId};
        captures_[i] = captures_[--captureCount_];
        control->OnPointerUp(e);
    }
    for (const Touch& t : touches) {
        if (t.phase != TouchPhase::Began || captureCount_ >= MAX_TOUCH_CAPTURES) continue;
        bool interactable = false;
        Selectable* control = Raycast(t.position, nullptr, &interactable);
        if (!control || !interactable || !control->IsTouchDraggable() || IsCapturedByTouch(control) ||
            control == pressed_)
            continue;
        captures_[captureCount_++] = {t.fingerId, control};
        control->OnPointerDown({t.position, t.fingerId});
    }
}

void UiSystem::RoutePointer() {
    const Vector2 position = Input::GetMousePosition();
    const PointerEvent e{position, -1};
    bool interactable = false;
    hovered_ = Raycast(position, &pointerOverElement_, &interactable);
    if (Input::GetMouseButtonDown(0)) {
        pressed_ = nullptr;
        if (hovered_ && interactable && !IsCapturedByTouch(hovered_)) {
            pressed_ = hovered_;
            pressed_->OnPointerDown(e);
        }
        return;
    }
    if (!pressed_) return;
    Selectable* p = pressed_;
    if (Input::GetMouseButton(0) && IsUsable(p)) {
        p->OnDrag(e);
        return;
    }
    pressed_ = nullptr;
    p->OnPointerUp(e);
    // A click needs a real release over the same control, not a press cut short by the control
    // becoming unusable. If OnPointerUp led to Forget, hovered_ is null and the comparison stops
    // before p is used again.
    if (!Input::GetMouseButton(0) && p == hovered_ && interactable && IsUsable(p)) p->OnPointerClick(e);
}

void UiSystem::BeginFrame() {
    Font::GetDefault().BeginFrame();
    if (!Engine::Exists() || !Engine::Get().GetScene()) return;
    // Touches run first, so the mouse can't press a control that a touch captured in this frame.
    RouteTouches();
    RoutePointer();
}

SelectionState UiSystem::GetStateOf(const Selectable* _control, bool _interactable) const {
    if (!_interactable) return SelectionState::Disabled;
    const bool held = (_control == pressed_ && Input::GetMouseButton(0)) || IsCapturedByTouch(_control);
    // A control that isn't touch-draggable looks pressed only while the pointer is over it; a
    // draggable one stays pressed when the pointer slides off.
    if (held && (_control == hovered_ || _control->IsTouchDraggable())) return SelectionState::Pressed;
    return _control == hovered_ ? SelectionState::Highlighted : SelectionState::Normal;
}

void UiSystem::Render() {
    CollectCanvases();
    drawList_.Clear();
    const Vector2 viewScale = GetViewScale();
    drawList_.viewWidth = viewWidth_ > 0 ? viewWidth_ : Screen::GetWidth();
    drawList_.viewHeight = viewHeight_ > 0 ? viewHeight_ : Screen::GetHeight();
    auto visit = [&](const GameObject& _o, const WalkState& _s, Selectable* _control) {
        // Alpha only multiplies on the way down, so at zero nothing in the subtree can show.
        if (_s.alpha <= 0.0f || _s.layout.scale.x == 0.0f || _s.layout.scale.y == 0.0f) return false;
        if (_control) _control->ApplyState(GetStateOf(_control, _s.handlerInteractable));
        if (Graphic* g = _o.GetComponent<Graphic>(); g && g->IsEnabled()) g->Draw(drawList_, _s.layout, _s.alpha, viewScale);
        return true;
    };
    for (const Canvas* c : roots_) WalkNode(c->GetGameObject(), WalkState{}, visit);
    if (drawCallback_) drawCallback_(drawList_);
}

void UiSystem::SceneUnloading(Scene&) {
    // Drops the pointers into the old scene without sending a release.
    hovered_ = nullptr;
    pressed_ = nullptr;
    captureCount_ = 0;
}

}  // namespace engine
