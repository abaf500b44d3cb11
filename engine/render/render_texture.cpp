#include "engine/render/render_texture.h"

#include <memory>
#include <vector>

#include "engine/render/gl_device.h"

namespace engine {

namespace {

struct PoolEntry {
    std::unique_ptr<RenderTexture> texture;
    bool inUse = false;
};

std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> pool;
    return pool;
}

}  // namespace

RenderTexture::RenderTexture(int _width, int _height, bool _depth) : depth_(_depth) {
    color_.SetName("RenderTexture");
    color_.filter = TextureFilter::Linear;
    color_.wrap = TextureWrap::Clamp;
    color_.mipmaps = false;
    color_.SetGpuOnly(_width, _height);
}

RenderTexture::~RenderTexture() { gpu::ReleaseRenderTexture(*this); }

void RenderTexture::Resize(int _width, int _height) {
    if (_width == GetWidth() && _height == GetHeight()) return;
    gpu::ReleaseRenderTexture(*this);
    color_.SetGpuOnly(_width, _height);
}

RenderTexture* RenderTexture::GetTemporary(int _width, int _height, bool _depth) {
    for (PoolEntry& e : Pool())
        if (!e.inUse && e.texture->GetWidth() == _width && e.texture->GetHeight() == _height &&
            e.texture->HasDepth() == _depth) {
            e.inUse = true;
            return e.texture.get();
        }
    Pool().push_back({std::make_unique<RenderTexture>(_width, _height, _depth), true});
    return Pool().back().texture.get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* _texture) {
    for (PoolEntry& e : Pool())
        if (e.texture.get() == _texture) e.inUse = false;
}

void RenderTexture::ReleaseAllTemporary() { Pool().clear(); }

}  // namespace engine
