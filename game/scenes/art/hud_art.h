// The HUD's sprites, painted in code: the gun sight and its overheated twin, the
// hit mark, the auto-fire ring round the sight, the health bar and its cross, the altimeter's scale and pointer and
// the three target shapes. Made once per scene on first use and owned by a
// hidden holder object of that scene, so they go when the scene goes.
//
// Conventions: shapes are white (the UI colours them), except the overheated
// sight, which carries its own heat colours; coverage is anti-aliased into the
// alpha channel. The altimeter's scale is SCALE_STEPS repeats of one step, so
// an image of SCALE_STEPS steps' height scrolls seamlessly by whole steps.
#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/scene/scene.h"

namespace art {

struct HudSprites {
    static constexpr int SCALE_STEPS = 6;

    std::shared_ptr<engine::Texture> crosshair, crosshairHot, hitmark, autoFireRing;
    std::shared_ptr<engine::Texture> bar, healthCross;
    std::shared_ptr<engine::Texture> altScale, altPointer;
    std::shared_ptr<engine::Texture> enemyMarker, escortMarker, rescueMarker;
};

HudSprites& GetHudSprites(engine::Scene& _scene);

}  // namespace art
