/*
 * Passes the current brightness and contrast to the base's material, then draws the image through
 * it; without a material it draws nothing.
 */
#include "game/world/brightness_effect.h"

void BrightnessEffect::OnRenderImage(engine::RenderTexture* _source, engine::RenderTexture* _destination) {
    engine::Material* material = GetMaterial();
    if (!material) return;
    material->SetFloat("_Brightness", _Brightness);
    material->SetFloat("_Contrast", _Contrast);
    engine::Graphics::Blit(_source, _destination, material);
}
