/*
 * Copies the effect's current fields into its material on every render, so changed values show in
 * the next image drawn.
 */
#include "game/view/custom_cam_rain_effect.h"

#include "engine/render/image_effect.h"

void CustomCamRainEffect::OnRenderImage(engine::RenderTexture* _source, engine::RenderTexture* _destination) {
    if (!material) return;
    material->SetFloat("_Strength", strength);
    material->SetFloat("_Speed", speed);
    material->SetFloat("_Distortion", distortion);
    engine::Graphics::Blit(_source, _destination, material.get());
}
