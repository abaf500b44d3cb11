// What the render modules keep between frames, held by the engine's services:
// the shader library and its global parameters, the scene's render settings,
// the pool of temporary render targets, the live render components of each
// kind, the window's size and the image-effect target of the moment.
// Internal to engine/render (and the services that own it).
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"

namespace engine {

class Camera;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;

// The live components of one kind, and how many of that kind the scene holds,
// enabled or not, so that the list has room for all of them before play.
template <class T>
struct LiveList {
    std::vector<T*> items;
    size_t expected = 0;
};

// Members go in reverse order: targets and materials give their GPU copies
// back before the shaders they were drawn with.
struct RenderRegistry {
    ShaderLibrary shaders;
    SceneRenderSettings settings;
    RenderTexturePool temporaries;
    // In the order they were enabled (RenderList).
    std::tuple<LiveList<Camera>, LiveList<MeshRenderer>, LiveList<ParticleSystem>, LiveList<TrailRenderer>> lists;
    int windowWidth = 1280, windowHeight = 720;
    // What a null Blit destination stands for during the current image effect.
    RenderTexture* screenTarget = nullptr;
    std::unique_ptr<Material> blitMaterial;
    // Each new particle emitter takes the next seed, so a run repeats its smoke.
    uint32_t particleSeed = 0x9e3779b9u;
};

}  // namespace engine
