// The renderer: an engine system that draws the frame. Each frame it builds the
// particle and trail meshes, then for every enabled camera in ascending depth
// culls the renderers by their bounds, sorts them (opaque by draw order, then
// batched by material and mesh, front to back within a batch; transparent,
// from 3000 up, back to front) and draws them into the rendering-resolution
// "screen" target, runs the camera's image effects, and finally scales the
// screen onto the window. When the rendering resolution is the window's, the
// last component on the last camera gets the window itself as its destination,
// which saves that copy (an effect must only write its destination, as they do);
// a lone camera at that size whose effects drew nothing last frame draws its
// scene straight onto the window, and the picture is copied back only if an
// effect of that frame reads it;
// an effect may fold the next one into its own pass (see image_effect.h). UI
// draw lists handed to SubmitUi are drawn after that at the window's own size.
// Every step goes to the engine's GPU device (gpu_device.h); on the headless
// backend's null device the whole frame runs the same and nothing is drawn.
//
// One renderer at a time, reached through Current() (the engine's services).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/engine.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class RenderTexture;
struct UiDrawList;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
    int visibleRenderers = 0;
};

// One instanced draw: `instanceCount` copies of a mesh with one material.
struct DrawCommand {
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    int billboard = 0;  // 0 mesh, 1 particles, 2 trail
};

// What the backend needs to know about the camera drawing now.
struct CameraView {
    Matrix4x4 view;
    Matrix4x4 projection;
    Matrix4x4 viewProjection;
    Vector3 position;
    Vector3 right, up;
};

class Renderer : public EngineSystem {
public:
    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer* Current();

    void BeginFrame() override;
    void Render() override;
    void EndFrame() override;
    void SceneUnloading(Scene&) override;
    void SceneLoaded(Scene&) override;

    // Draws a UI list over the finished frame at the window's size (the UI's
    // draw callback calls this during its own Render, which runs after ours).
    void SubmitUi(const UiDrawList& _list);

    // The window (drawable) size; the backend keeps it current.
    static void SetWindowSize(int _width, int _height);
    static int GetWindowWidth();
    static int GetWindowHeight();

    // Statistics of the last finished frame, and of the frame being drawn.
    const RenderStats& GetStats() const { return lastStats_; }
    const RenderStats& GetFrameStats() const { return stats_; }
    void CountDraw(int _triangles);

    // Writes the window's current image (call after the frame's Render, before
    // Present) as a PNG. False, with a log line, when there is nothing to read
    // or the file cannot be written.
    bool SaveScreenshot(const std::string& _path);

    // Renderer side of Graphics::Blit: a readable copy of what the camera drew
    // onto the window, made at most once a frame.
    RenderTexture* CaptureWindow();

    // The commands the last camera drew (tests and tools inspect the order).
    const std::vector<DrawCommand>& GetLastCommands() const { return commands_; }

private:
    struct Item {
        Mesh* mesh;
        Material* material;
        Matrix4x4 matrix;
        float depth;
        int queue;
        int billboard;
    };
    void BuildDynamicMeshes();
    void ApplyGlobals();
    void RenderCamera(Camera& _camera);
    void CollectItems(const Camera& _camera, const CameraView& _view);
    void SortAndBatch();
    // Lets each effect take on the one after it (folded_[i]: component i is skipped).
    void FoldEffects(Camera& _camera, size_t _count);
    void RunImageEffects(Camera& _camera, bool _lastCamera);
    RenderTexture* OtherScreen(RenderTexture* _current);
    void PrepareWindowTarget();
    void WarmUpDraws();
    void WarmUpDraws(RenderTexture* _target);

    RenderStats stats_, lastStats_;
    std::vector<Item> items_;
    std::vector<DrawCommand> commands_;
    std::vector<Matrix4x4> instances_;
    std::vector<Camera*> cameras_;
    std::vector<uint8_t> folded_;
    std::unique_ptr<RenderTexture> screens_[2];
    std::unique_ptr<RenderTexture> window_;
    // The frame's one camera draws straight onto the window (same size, nothing
    // before it); an effect that then reads the picture gets a copy of it.
    bool direct_ = false;
    bool windowCopied_ = false;
    bool effectsDrew_ = false;  // an image effect wrote its destination this frame
    bool presented_ = false;
    RenderTexture* screen_ = nullptr;
    bool drewFrame_ = false;
    // The first frame of a scene first draws each of its materials once where
    // nothing shows (WarmUpDraws), so that no driver prepares one in play.
    bool warmUpPending_ = false;
    std::unique_ptr<Mesh> warmUpQuad_;
};

}  // namespace engine
