/*
 * Creates and resizes off-screen targets and serves temporary ones from a pool kept in the
 * engine's services. A free entry is reused only if width, height and depth all match; otherwise
 * the pool grows, and it shrinks only when emptied whole.
 */
#include "engine/render/render_texture.h"

#include "engine/render/gpu_device.h"
#include "engine/render/render_registry.h"
#include "engine/scene/services.h"

namespace engine {

namespace {

GpuDevice& Gpu() { return Services::Current().Gpu(); }
RenderTexturePool& Pool() { return Services::Current().Render().temporaries; }

}  // namespace

RenderTexture::RenderTexture(int _width, int _height, bool _depth) : depth_(_depth) {
    color_.SetName("RenderTexture");
    color_.filter = TextureFilter::Linear;
    color_.wrap = TextureWrap::Clamp;
    color_.mipmaps = false;
    color_.SetGpuOnly(_width, _height);
}

RenderTexture::~RenderTexture() { Gpu().ReleaseRenderTexture(*this); }

void RenderTexture::Resize(int _width, int _height) {
    // The renderer calls this each frame, so an unchanged size has to keep the GPU copy.
    if (_width == GetWidth() && _height == GetHeight()) return;
    Gpu().ReleaseRenderTexture(*this);
    color_.SetGpuOnly(_width, _height);
}

RenderTexture* RenderTexture::GetTemporary(int _width, int _height, bool _depth) {
    return Pool().Get(_width, _height, _depth);
}

void RenderTexture::ReleaseTemporary(RenderTexture* _texture) { Pool().Release(_texture); }

void RenderTexture::ReleaseAllTemporary() { Pool().ReleaseAll(); }

RenderTexture* RenderTexturePool::Get(int _width, int _height, bool _depth) {
    for (Entry& e : entries_)
        if (!e.inUse && e.texture->GetWidth() == _width && e.texture->GetHeight() == _height &&
            e.texture->HasDepth() == _depth) {
            e.inUse = true;
            return e.texture.get();
        }
    // The entry owns its texture through a pointer, so targets already handed out stay put when
    // the vector grows.
    entries_.push_back({std::make_unique<RenderTexture>(_width, _height, _depth), true});
    return entries_.back().texture.get();
}

// Only marks the entry free; a pointer the pool does not hold, null included, changes nothing.
void RenderTexturePool::Release(RenderTexture* _texture) {
    for (Entry& e : entries_)
        if (e.texture.get() == _texture) e.inUse = false;
}

}  // namespace engine
