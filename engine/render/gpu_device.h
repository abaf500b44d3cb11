// The GPU device seam. The renderer decides everything a frame draws (culling,
// sorting, batching, targets, effects, statistics) and hands each step to a
// device: the OpenGL one (gl_device.cpp, the only file of the renderer that
// calls GL; OpenGL 3.3 core on the desktop, WebGL 2 in the browser) or the
// null device of the headless backend, which draws nothing and reads nothing
// back. The renderer runs the same frame on either and never asks which one it
// has. A device belongs to the engine's services and is made by the backend
// once its window (and GL context) is open.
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

class GpuDevice {
public:
    virtual ~GpuDevice() = default;
    virtual const char* GetName() const = 0;

    // The object is going away or changing: drop the device's copy.
    virtual void ReleaseMesh(Mesh& _mesh) = 0;
    virtual void ReleaseTexture(Texture& _texture) = 0;
    virtual void ReleaseShader(Shader& _shader) = 0;
    virtual void ReleaseRenderTexture(RenderTexture& _target) = 0;

    // Compiles and links once; false (logged once, and the shader marked
    // failed) when the device cannot run it.
    virtual bool CompileShader(Shader& _shader) = 0;
    // Everything a first draw with this shader would prepare, done ahead (a
    // scene's load), so that the frame loop never compiles or looks up.
    virtual void WarmUp(Shader& _shader) { CompileShader(_shader); }

    // Binds a target (nullptr: the window of `_width` x `_height`).
    virtual void BindTarget(RenderTexture* _target, int _width, int _height) = 0;
    virtual void Clear(bool _color, Color _clearColor, bool _depth) = 0;
    virtual void DrawSky(Material& _material, const CameraView& _view) = 0;
    virtual void DrawCommands(const DrawCommand* _commands, size_t _count, const Matrix4x4* _instances,
                              size_t _instanceCount, const CameraView& _view) = 0;
    // Draws `_source` through `_material` into `_target`.
    virtual void Blit(Texture* _source, RenderTexture& _target, Material& _material) = 0;
    // Scales the screen target onto the window.
    virtual void PresentScreen(RenderTexture& _screen, int _windowWidth, int _windowHeight) = 0;
    // Copies the window's picture into `_target` of the same size (for an image
    // effect that reads a frame the camera drew straight onto the window).
    virtual void CopyWindowTo(RenderTexture& _target) = 0;
    virtual void DrawUi(const UiDrawList& _list, int _windowWidth, int _windowHeight) = 0;
    // RGBA rows from the bottom up; false when there is no picture to read.
    virtual bool ReadWindowPixels(int _width, int _height, std::vector<uint8_t>& _rgba) = 0;
};

// The headless device. It runs no GLSL, so "compiles" can only mean what it
// can see: the shader has a fragment stage with a main function. A shader
// without one fails here as it would on a real device; any other registered
// shader is taken as compiling.
class NullGpuDevice final : public GpuDevice {
public:
    const char* GetName() const override { return "null"; }
    void ReleaseMesh(Mesh&) override {}
    void ReleaseTexture(Texture&) override {}
    void ReleaseShader(Shader&) override {}
    void ReleaseRenderTexture(RenderTexture&) override {}
    bool CompileShader(Shader& _shader) override;
    void BindTarget(RenderTexture*, int, int) override {}
    void Clear(bool, Color, bool) override {}
    void DrawSky(Material&, const CameraView&) override {}
    void DrawCommands(const DrawCommand*, size_t, const Matrix4x4*, size_t, const CameraView&) override {}
    void Blit(Texture*, RenderTexture&, Material&) override {}
    void PresentScreen(RenderTexture&, int, int) override {}
    void CopyWindowTo(RenderTexture&) override {}
    void DrawUi(const UiDrawList&, int, int) override {}
    bool ReadWindowPixels(int, int, std::vector<uint8_t>&) override { return false; }
};

}  // namespace engine
