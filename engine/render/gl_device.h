// The GL backend: every OpenGL call of the engine's renderer sits behind these
// functions (and in the desktop platform, which makes the context). Calls are
// no-ops while no context has been set up, so meshes, textures and shaders can
// be created and destroyed headless. One GLSL source serves "#version 330
// core" and "#version 300 es". Internal to engine/render.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Mesh;
class Texture;
class Shader;
class Material;
class RenderTexture;
struct UiDrawList;
struct DrawCommand;
struct CameraView;

namespace gpu {

bool IsAvailable();
// Sets up the shared buffers; a GL context must be current.
bool Init();
void Shutdown();

void ReleaseMesh(Mesh& _mesh);
void ReleaseTexture(Texture& _texture);
void ReleaseShader(Shader& _shader);
void ReleaseRenderTexture(RenderTexture& _target);

// Compiles and links once; false (logged once) when it failed.
bool CompileShader(Shader& _shader);

// Binds a target (nullptr: the window of `_width` x `_height`).
void BindTarget(RenderTexture* _target, int _width, int _height);
void Clear(bool _color, Color _clearColor, bool _depth);
void DrawSky(Material& _material, const CameraView& _view);
void DrawCommands(const DrawCommand* _commands, size_t _count, const Matrix4x4* _instances, size_t _instanceCount,
                  const CameraView& _view);
// Draws `_source` through `_material` into the bound-on-demand `_target`.
void Blit(Texture* _source, RenderTexture& _target, Material& _material);
// Scales the screen target onto the window.
void PresentScreen(RenderTexture& _screen, int _windowWidth, int _windowHeight);
void DrawUi(const UiDrawList& _list, int _windowWidth, int _windowHeight);
// RGBA rows from the bottom up.
bool ReadWindowPixels(int _width, int _height, std::vector<uint8_t>& _rgba);

}  // namespace gpu
}  // namespace engine
