/*
 * Resolves anchors, pivots and scales into screen pixels. ComputeObjectLayout climbs the parents
 * until it meets a Canvas or runs out of them, then each RectTransform on the way back down places
 * itself inside its parent's RectLayout. Nothing is cached, so each query repeats the climb and
 * sees the current transforms and screen size. Canvases also enter themselves in a shared registry
 * for as long as they live.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

namespace engine {

namespace {

std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// The screen as seen by a canvas-less object: the default reference scaling.
RectLayout DefaultScreenLayout() {
    // At 2560 x 1440 the scale is 1.333 and the rect comes out as 1920 x 1080 units.
    const float s = static_cast<float>(Screen::GetHeight()) / 1080.0f;
    RectLayout l;
    l.scale = {s, s};
    l.localRect = Rect(0, 0, static_cast<float>(Screen::GetWidth()) / s, static_cast<float>(Screen::GetHeight()) / s);
    return l;
}

}  // namespace

Rect RectLayout::GetWorldRect() const {
    const Vector2 a = ToWorld(localRect.GetMin());
    const Vector2 b = ToWorld({localRect.GetXMax(), localRect.GetYMax()});
    // A negative scale swaps the corners, so they are sorted: pivot 200, scale -1 and local x 0 to
    // 100 give x 100, width 100.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Vector2 RectTransform::GetAnchoredPosition() const {
    const Vector3 p = GetTransform().GetLocalPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 _v) {
    const Vector3 p = GetTransform().GetLocalPosition();
    // Keeps z, which the layout does not use.
    GetTransform().SetLocalPosition({_v.x, _v.y, p.z});
}

void RectTransform::SetFillParent() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    SetAnchoredPosition({0, 0});
}

// Inverts ComputeLayout: pixels to parent units, then minus the anchor reference. In a 960 x 540
// screen at scale 0.5, pixel (480, 270) is unit (960, 540), which centred anchors turn into (0,
// 0). A zero parent scale yields 0 instead of a division.
void RectTransform::SetScreenPosition(Vector2 _pixels) {
    const Transform* parent = GetTransform().GetParent();
    const RectLayout p = parent ? ComputeObjectLayout(parent->GetGameObject()) : DefaultScreenLayout();
    const Vector2 local{p.scale.x != 0.0f ? (_pixels.x - p.pivotPosition.x) / p.scale.x : 0.0f,
                        p.scale.y != 0.0f ? (_pixels.y - p.pivotPosition.y) / p.scale.y : 0.0f};
    SetAnchoredPosition(local - GetAnchorReference(p.localRect));
}

Vector2 RectTransform::GetAnchorReference(const Rect& _p) const {
    const Vector2 aMin{_p.x + _p.width * anchorMin_.x, _p.y + _p.height * anchorMin_.y};
    const Vector2 aMax{_p.x + _p.width * anchorMax_.x, _p.y + _p.height * anchorMax_.y};
    return {aMin.x + (aMax.x - aMin.x) * pivot_.x, aMin.y + (aMax.y - aMin.y) * pivot_.y};
}

RectLayout RectTransform::ComputeLayout() const { return ComputeObjectLayout(GetGameObject()); }

RectLayout RectTransform::ComputeLayout(const RectLayout& _parent) const {
    const Rect& p = _parent.localRect;
    const Vector2 aMin{p.x + p.width * anchorMin_.x, p.y + p.height * anchorMin_.y};
    const Vector2 aMax{p.x + p.width * anchorMax_.x, p.y + p.height * anchorMax_.y};
    // The size delta is added to the anchor span, so anchors 0 to 1 in a 1000 wide parent with
    // delta -40 give 960.
    const Vector2 size = aMax - aMin + sizeDelta_;
    const Vector3 localScale = GetTransform().GetLocalScale();
    RectLayout l;
    l.pivotPosition = _parent.ToWorld(GetAnchorReference(p) + GetAnchoredPosition());
    l.scale = {_parent.scale.x * localScale.x, _parent.scale.y * localScale.y};
    l.localRect = Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
    return l;
}

// A Canvas wins over a RectTransform on the same object and ends the climb, so a nested canvas
// also gets the full screen.
RectLayout ComputeObjectLayout(const GameObject& _object) {
    if (const Canvas* canvas = _object.GetComponent<Canvas>()) return canvas->GetScreenLayout();
    const Transform* parent = _object.GetTransform().GetParent();
    const RectLayout parentLayout = parent ? ComputeObjectLayout(parent->GetGameObject()) : DefaultScreenLayout();
    if (const RectTransform* rt = _object.GetComponent<RectTransform>()) return rt->ComputeLayout(parentLayout);
    return parentLayout;
}

Canvas::Canvas() { Registry().push_back(this); }

Canvas::Canvas(const Canvas& _other)
    : Component(_other),
      sortingOrder_(_other.sortingOrder_),
      referenceResolution_(_other.referenceResolution_),
      match_(_other.match_) {
    // The copy has its own address and needs its own entry, which its destructor will remove.
    Registry().push_back(this);
}

Canvas::~Canvas() {
    std::vector<Canvas*>& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// This is the live list: creating or destroying a canvas while iterating over it invalidates the
// iterators.
const std::vector<Canvas*>& Canvas::GetAll() { return Registry(); }

float Canvas::GetScaleFactor() const {
    const float w = static_cast<float>(Screen::GetWidth()) / std::max(1.0f, referenceResolution_.x);
    const float h = static_cast<float>(Screen::GetHeight()) / std::max(1.0f, referenceResolution_.y);
    if (match_ >= 1.0f) return h;
    if (match_ <= 0.0f) return w;
    // Blending logarithms makes opposite ratios cancel: width 2 and height 0.5 at match 0.5 give
    // 1, where a linear blend would give 1.25.
    return std::exp2(Mathf::LerpUnclamped(std::log2(w), std::log2(h), match_));
}

RectLayout Canvas::GetScreenLayout() const {
    const float s = GetScaleFactor();
    RectLayout l;
    l.scale = {s, s};
    l.localRect = Rect(0, 0, static_cast<float>(Screen::GetWidth()) / s, static_cast<float>(Screen::GetHeight()) / s);
    return l;
}

}  // namespace engine
