/*
 * Grades the camera's image in a single blit, with the settings written first so the pass uses
 * them; without a material it draws nothing.
 */
#include "game/world/custom_post_processing.h"

#include "engine/render/image_effect.h"

void CustomPostProcessing::OnRenderImage(engine::RenderTexture* _source, engine::RenderTexture* _destination) {
    if (!material) return;
    material->SetFloat("_GlobalCamExposure", exposure);
    material->SetFloat("_GlobalCamContrast", contrast);
    material->SetFloat("_GlobalCamGrayscale", grayscale);
    engine::Graphics::Blit(_source, _destination, material.get());
}
