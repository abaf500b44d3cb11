// PostProcessRadialBlur: the camera's image smeared towards the screen centre,
// one full-screen pass through the designer's material. The pass runs first and
// "_Strength" is written after it, so a new strength shows from the next frame.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/scene/object.h"

class PostProcessRadialBlur : public engine::Component {
public:
    float strength = 0.0f;
    std::shared_ptr<engine::Material> material;

    void OnRenderImage(engine::RenderTexture* _source, engine::RenderTexture* _destination) override;
};
