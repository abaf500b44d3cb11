// The gallery's UI: a panel of rich text in English and Japanese, a slider that
// sets the bloom's intensity, a toggle that switches the vignette, the
// on-screen joystick, and the overlay with the renderer's frame statistics.
#pragma once

#include "engine/scene/scene.h"

namespace engine {
class Bloom;
class ImageEffectBase;
}  // namespace engine

namespace velmora {

void BuildGalleryUi(engine::Scene& _scene, engine::Bloom* _bloom, engine::ImageEffectBase* _vignette);

}  // namespace velmora
