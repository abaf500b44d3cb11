// CustomPostProcessing: exposure, contrast and greyscale grading of the
// camera's image, one full-screen pass through the designer's material. The
// fields go to "_GlobalCamExposure", "_GlobalCamContrast" and
// "_GlobalCamGrayscale" before each pass; the defaults leave the image as it is.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/scene/object.h"

class CustomPostProcessing : public engine::Component {
public:
    std::shared_ptr<engine::Material> material;
    float exposure = 0.0f;
    float contrast = 1.0f;
    float grayscale = 0.0f;

    void OnRenderImage(engine::RenderTexture* _source, engine::RenderTexture* _destination) override;
};
