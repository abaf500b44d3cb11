// The menu's comfort page (its settings page's second page): tilt sensitivity
// and recentering, subtitle size and plate, the battery saver, the left-handed
// layout and the auto-fire ring, in the settings page's own look.
#pragma once

namespace engine {
class CanvasGroup;
class Scene;
class Transform;
}  // namespace engine

class MainMenu;

// The comfort page's place in the menu's pages, after the control-type page.
constexpr int COMFORT_PAGE = 3;

// Builds the page hidden, under `_canvas`; its Back button returns to page `_backPage`.
engine::CanvasGroup* BuildComfortPage(engine::Scene& _scene, engine::Transform& _canvas, MainMenu& _menu, int _backPage);
