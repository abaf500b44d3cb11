// The retained UI's engine system: routes the pointer and touches to the controls at
// the start of each frame, and lays out and draws every active canvas in Render.
//
// Order on screen: canvases by sorting order (ties by creation), inside a canvas by
// tree order, so later siblings are on top. The pointer goes to the topmost element
// that takes input (an enabled Graphic with raycastTarget, or an enabled control on its
// own rect) and from there to the nearest enclosing Selectable; a CanvasGroup
// with blocksRaycasts false lets the pointer through its subtree, one with interactable
// false keeps its controls from reacting. A click is a press and a release on the same
// control. Pointer positions are the game's pixel space; the draw list is in view
// pixels (the window's size when it differs), with a scale between the two. Layout,
// hit-testing and clicks all work headless: with no draw callback nothing is drawn.
// Add it to the engine before the OverlaySystem so the overlay draws on top.
#pragma once

#include <functional>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/scene/engine.h"
#include "engine/ui/selectable.h"

namespace engine {

class Canvas;

class UiSystem : public EngineSystem {
public:
    using DrawCallback = std::function<void(const UiDrawList&)>;

    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The system in use, or nullptr.
    static UiSystem* GetCurrent();
    // Drops every reference to a control that is going away.
    static void Forget(const Selectable* _control);

    void BeginFrame() override;
    void Render() override;
    void SceneUnloading(Scene& _scene) override;

    void SetDrawCallback(DrawCallback _callback) { drawCallback_ = std::move(_callback); }
    // The draw list's size in pixels; 0 x 0 follows the screen.
    void SetViewSize(int _width, int _height);
    const UiDrawList& GetDrawList() const { return drawList_; }

    // The control the pointer would reach at `_position` (nullptr over a plain element
    // or nothing); `_overElement` tells whether any element takes the pointer there.
    Selectable* Raycast(Vector2 _position, bool* _overElement = nullptr, bool* _interactable = nullptr);
    // Whether the pointer was over an element that takes input at this frame's routing.
    bool IsPointerOverElement() const { return pointerOverElement_; }

private:
    // A battle's HUD draws about a hundred quads and the menu two hundred: the
    // draw list is reserved well above both, so drawing never grows it.
    static constexpr size_t kReservedQuads = 1024;
    static constexpr size_t kReservedBatches = 64;

    struct TouchCapture {
        int fingerId = 0;
        Selectable* control = nullptr;
    };
    static constexpr int MAX_TOUCH_CAPTURES = 10;

    void CollectCanvases();
    void RouteTouches();
    void RoutePointer();
    bool IsCapturedByTouch(const Selectable* _control) const;
    bool IsUsable(const Selectable* _control) const;
    SelectionState GetStateOf(const Selectable* _control, bool _interactable) const;
    Vector2 GetViewScale() const;
    void DropReferences(const Selectable* _control);

    std::vector<Canvas*> roots_;
    UiDrawList drawList_;
    DrawCallback drawCallback_;
    int viewWidth_ = 0, viewHeight_ = 0;
    Selectable* hovered_ = nullptr;
    Selectable* pressed_ = nullptr;
    TouchCapture captures_[MAX_TOUCH_CAPTURES];
    int captureCount_ = 0;
    bool pointerOverElement_ = false;
};

}  // namespace engine
