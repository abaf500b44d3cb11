/*
 * Draws the camera's image through the blur material in one pass, and draws nothing when no
 * material is set.
 */
#include "game/world/post_process_radial_blur.h"

#include "engine/render/image_effect.h"

void PostProcessRadialBlur::OnRenderImage(engine::RenderTexture* _source, engine::RenderTexture* _destination) {
    if (!material) return;
    engine::Graphics::Blit(_source, _destination, material.get());
    material->SetFloat("_Strength", strength);
}
