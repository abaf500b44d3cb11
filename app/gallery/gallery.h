// The engine's feature gallery: one scene that shows every rendering feature at
// once (lit low-poly models in fog over the sea, the sky, particles, a trail on
// a circling aircraft, image effects and bloom, and the UI), for looking at,
// screenshots and frame-rate measurements. Landmark names are what the gallery
// test looks for.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/scene.h"

namespace velmora {

// Objects the gallery test projects to find features in its screenshot.
inline constexpr const char* GALLERY_BEACON = "Beacon";    // a bright emissive sphere
inline constexpr const char* GALLERY_CAMERA = "Main Camera";
// The UI panel, in view pixels from the bottom-left, at the reference 1280 x 720.
inline constexpr float GALLERY_PANEL_LEFT = 24.0f;
inline constexpr float GALLERY_PANEL_TOP_MARGIN = 24.0f;
inline constexpr float GALLERY_PANEL_WIDTH = 360.0f;
inline constexpr float GALLERY_PANEL_HEIGHT = 250.0f;
inline constexpr engine::Color GALLERY_PANEL_COLOR = {0.93f, 0.9f, 0.8f, 0.92f};

void BuildGalleryScene(engine::Scene& _scene);

}  // namespace velmora
