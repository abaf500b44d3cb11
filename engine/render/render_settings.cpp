#include "engine/render/render_settings.h"

#include "engine/render/material.h"

namespace engine {

namespace {

struct Settings {
    std::shared_ptr<Material> skybox;
    Lighting lighting;
};

Settings& TheSettings() {
    static Settings settings;
    return settings;
}

}  // namespace

std::shared_ptr<Material> RenderSettings::GetSkybox() { return TheSettings().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> _material) { TheSettings().skybox = std::move(_material); }
Lighting& RenderSettings::GetLighting() { return TheSettings().lighting; }
void RenderSettings::Reset() { TheSettings() = Settings{}; }

}  // namespace engine
