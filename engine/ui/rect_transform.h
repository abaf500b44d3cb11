// Where UI elements sit on screen: RectTransform (anchors, pivot, size), Canvas (the
// root of a UI tree) and CanvasGroup (alpha and input flags for a whole subtree).
//
// Conventions: a RectTransform's values are canvas units (pixels of the 1920 x 1080
// reference screen); world rects are pixels of the game's one pixel space (the rendering
// resolution, origin bottom-left). A canvas fills the screen and scales canvas units to
// pixels by screen height / 1080 (matched on height by default). The anchored position is
// the object's Transform local position (x, y), and the Transform local scale scales the
// rect about its pivot together with everything under it; rotation is ignored. An object
// without a RectTransform inside a UI tree takes its parent's rect. Nothing here draws or
// reads input.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {

// Axis-aligned rectangle: `x`, `y` is the corner nearest the origin.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float _x, float _y, float _width, float _height) : x(_x), y(_y), width(_width), height(_height) {}

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    Vector2 GetMin() const { return {x, y}; }
    Vector2 GetSize() const { return {width, height}; }
    Vector2 GetCenter() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges at the origin side count as inside, the far edges do not.
    bool Contains(Vector2 _p) const { return _p.x >= x && _p.x < x + width && _p.y >= y && _p.y < y + height; }
};

// One element's placement resolved for the current screen: a point given in the
// element's own canvas units (relative to its pivot) lands at pivotPosition + scale * p.
struct RectLayout {
    Vector2 pivotPosition;     // world pixels
    Vector2 scale{1.0f, 1.0f}; // world pixels per canvas unit
    Rect localRect;            // canvas units, relative to the pivot

    Vector2 ToWorld(Vector2 _local) const {
        return {pivotPosition.x + scale.x * _local.x, pivotPosition.y + scale.y * _local.y};
    }
    Rect GetWorldRect() const;
};

class Canvas;

class RectTransform : public Component {
public:
    Vector2 GetAnchorMin() const { return anchorMin_; }
    Vector2 GetAnchorMax() const { return anchorMax_; }
    Vector2 GetPivot() const { return pivot_; }
    Vector2 GetSizeDelta() const { return sizeDelta_; }
    Vector2 GetAnchoredPosition() const;
    void SetAnchorMin(Vector2 _v) { anchorMin_ = _v; }
    void SetAnchorMax(Vector2 _v) { anchorMax_ = _v; }
    void SetAnchors(Vector2 _min, Vector2 _max) { anchorMin_ = _min; anchorMax_ = _max; }
    void SetPivot(Vector2 _v) { pivot_ = _v; }
    void SetSizeDelta(Vector2 _v) { sizeDelta_ = _v; }
    void SetAnchoredPosition(Vector2 _v);
    // Anchors at the parent's corners, no size delta, no offset: the parent's rect.
    void SetFillParent();
    // Where the pivot sits in the game's pixel space; setting it moves the anchored
    // position so that the pivot lands there (markers that follow a projected point).
    Vector2 GetScreenPosition() const { return ComputeLayout().pivotPosition; }
    void SetScreenPosition(Vector2 _pixels);

    // The rect in its own canvas units, relative to the pivot.
    Rect GetRect() const { return ComputeLayout().localRect; }
    Rect GetWorldRect() const { return ComputeLayout().GetWorldRect(); }
    // Resolves the placement by walking up to the canvas.
    RectLayout ComputeLayout() const;
    // The placement inside an already resolved parent.
    RectLayout ComputeLayout(const RectLayout& _parent) const;

private:
    // The point of the parent's rect that the anchored position is measured from.
    Vector2 GetAnchorReference(const Rect& _parentRect) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
};

// The placement of `_object` (a canvas, a RectTransform, or a plain object inside a UI
// tree, which takes its parent's); a loose object gets the screen.
RectLayout ComputeObjectLayout(const GameObject& _object);

class Canvas : public Component {
public:
    Canvas();
    Canvas(const Canvas& _other);
    ~Canvas() override;

    // Higher orders draw on top and take the pointer first.
    int GetSortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int _order) { sortingOrder_ = _order; }
    Vector2 GetReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 _r) { referenceResolution_ = _r; }
    // 0 matches the width, 1 the height; between, a blend in log space.
    float GetMatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float _m) { match_ = Mathf::Clamp01(_m); }

    // World pixels per canvas unit at the current screen size.
    float GetScaleFactor() const;
    RectLayout GetScreenLayout() const;

    // Every canvas alive, templates included, in creation order.
    static const std::vector<Canvas*>& GetAll();

private:
    int sortingOrder_ = 0;
    Vector2 referenceResolution_{1920.0f, 1080.0f};
    float match_ = 1.0f;
};

class CanvasGroup : public Component {
public:
    // Multiplies the alpha of everything under the group, nested groups included.
    float GetAlpha() const { return alpha_; }
    void SetAlpha(float _alpha) { alpha_ = Mathf::Clamp01(_alpha); }
    // False: nothing under the group reacts to the pointer (it still blocks it).
    bool IsInteractable() const { return interactable_; }
    void SetInteractable(bool _v) { interactable_ = _v; }
    // False: the pointer passes through the group's subtree to what lies beneath.
    bool IsBlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool _v) { blocksRaycasts_ = _v; }

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

}  // namespace engine
