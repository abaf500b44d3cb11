// CustomCamRainEffect: rain running over the camera lens, a full-screen pass.
//
// The chase camera writes `strength` (0 to 1) each frame and enables the effect
// only while it is above 0; the match manager turns the rain sound up with it.
// The pass copies its fields into the material ("_Strength", "_Speed",
// "_Distortion") and draws through it; with no material it draws nothing.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/scene/object.h"

class CustomCamRainEffect : public engine::Component {
public:
    std::shared_ptr<engine::Material> material;
    float strength = 0.0f;
    float speed = 0.0f;
    float distortion = 0.0f;

    void OnRenderImage(engine::RenderTexture* _source, engine::RenderTexture* _destination) override;
};
