// Scene-wide rendering settings: the sky material (read, set, cleared), the
// sun, ambient light and fog. The renderer feeds them to every shader as the
// globals "_SunDirection" (towards the sun), "_SunColor", "_AmbientColor",
// "_FogColor" and "_FogParams" (start, end, on). They are reset when a scene is
// unloaded, so each scene builder sets its own.
#pragma once

#include <memory>

#include "engine/core/math.h"

namespace engine {

class Material;

struct Lighting {
    Vector3 sunDirection = Vector3(0.3f, 0.8f, -0.5f).Normalized();  // points towards the sun
    Color sunColor = {1.0f, 0.95f, 0.85f, 1.0f};
    Color ambientColor = {0.35f, 0.4f, 0.48f, 1.0f};
    bool fog = true;
    Color fogColor = {0.72f, 0.82f, 0.9f, 1.0f};
    float fogStart = 200.0f;
    float fogEnd = 2500.0f;
};

// What RenderSettings holds (one per engine).
struct SceneRenderSettings {
    std::shared_ptr<Material> skybox;
    Lighting lighting;
};

class RenderSettings {
public:
    // nullptr: no sky is drawn, cameras clear to their background colour.
    static std::shared_ptr<Material> GetSkybox();
    static void SetSkybox(std::shared_ptr<Material> _material);
    static Lighting& GetLighting();
    static void SetLighting(const Lighting& _lighting) { GetLighting() = _lighting; }
    static void Reset();
};

}  // namespace engine
