// Off-screen images: the targets cameras draw into and image effects read and
// write. The colour is a GPU-only Texture, so a render texture can be bound to
// any material texture slot. Temporary targets come from a pool and are reused
// frame after frame, so image effects allocate nothing in the steady state.
// On the null device they are plain size records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

class RenderTexture {
public:
    RenderTexture(int _width, int _height, bool _depth = true);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int GetWidth() const { return color_.GetWidth(); }
    int GetHeight() const { return color_.GetHeight(); }
    bool HasDepth() const { return depth_; }
    Texture& GetColorTexture() { return color_; }
    // Resizes, dropping the GPU copy (made again on next use).
    void Resize(int _width, int _height);

    // A pooled target of this size, held until ReleaseTemporary.
    static RenderTexture* GetTemporary(int _width, int _height, bool _depth = false);
    static void ReleaseTemporary(RenderTexture* _texture);
    // Frees the whole pool (scene changes, shutdown).
    static void ReleaseAllTemporary();

    // Renderer side: whether a pass wrote it since the renderer last cleared the flag.
    bool written = false;
    // Stands for the window itself: written to, never read (the last image effect
    // of the frame draws straight onto the window when the sizes match).
    bool window = false;
    uint32_t gpuFbo = 0, gpuDepth = 0;
    int gpuWidth = 0, gpuHeight = 0;

private:
    Texture color_;
    bool depth_;
};

// The temporary targets, one pool per engine.
class RenderTexturePool {
public:
    RenderTexture* Get(int _width, int _height, bool _depth);
    void Release(RenderTexture* _texture);
    void ReleaseAll() { entries_.clear(); }

private:
    struct Entry {
        std::unique_ptr<RenderTexture> texture;
        bool inUse = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
