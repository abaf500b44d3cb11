/*
 * Hands out the sky material and lighting held by the current engine's services, looked up again
 * on each call, so a reset is seen at once by callers that ask again afterwards.
 */
#include "engine/render/render_settings.h"

#include "engine/render/material.h"
#include "engine/render/render_registry.h"
#include "engine/scene/services.h"

namespace engine {

namespace {

SceneRenderSettings& TheSettings() { return Services::Current().Render().settings; }

}  // namespace

std::shared_ptr<Material> RenderSettings::GetSkybox() { return TheSettings().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> _material) { TheSettings().skybox = std::move(_material); }
Lighting& RenderSettings::GetLighting() { return TheSettings().lighting; }
void RenderSettings::Reset() { TheSettings() = SceneRenderSettings{}; }

}  // namespace engine
