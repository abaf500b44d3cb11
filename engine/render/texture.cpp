/*
 * Holds the CPU side of an image and signals changes through a version counter. Resize and
 * SetGpuOnly switch between having a CPU copy and having none, and both raise the version.
 * SetPixel does not, so a caller finishes a batch of writes with Apply.
 */
#include "engine/render/texture.h"

#include <algorithm>

#include "engine/render/gpu_device.h"
#include "engine/scene/services.h"

namespace engine {

Texture::Texture(std::string _name, int _width, int _height) : name_(std::move(_name)) { Resize(_width, _height); }

Texture::~Texture() { Services::Current().Gpu().ReleaseTexture(*this); }

void Texture::SetGpuOnly(int _width, int _height) {
    width_ = std::max(0, _width);
    height_ = std::max(0, _height);
    pixels_.clear();
    // clear alone would keep the memory allocated.
    pixels_.shrink_to_fit();
    gpuOnly_ = true;
    Apply();
}

void Texture::Resize(int _width, int _height) {
    gpuOnly_ = false;
    width_ = std::max(0, _width);
    height_ = std::max(0, _height);
    // All bytes at 255 make opaque white; the old image is discarded, not rescaled.
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
    Apply();
}

void Texture::SetPixel(int _x, int _y, Color _c) {
    if (_x < 0 || _y < 0 || _x >= width_ || _y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(_y) * static_cast<size_t>(width_) + static_cast<size_t>(_x)) * 4];
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    auto to8 = [](float _v) { return static_cast<uint8_t>(std::clamp(_v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = to8(_c.r);
    p[1] = to8(_c.g);
    p[2] = to8(_c.b);
    p[3] = to8(_c.a);
}

Color Texture::GetPixel(int _x, int _y) const {
    if (_x < 0 || _y < 0 || _x >= width_ || _y >= height_) return Color::clear();
    const uint8_t* p = &pixels_[(static_cast<size_t>(_y) * static_cast<size_t>(width_) + static_cast<size_t>(_x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace engine
