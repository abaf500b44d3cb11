// A 2D image: RGBA8 pixels kept on the CPU, uploaded to the GPU lazily by the
// renderer, so textures can be made and read headless (tests, glyph atlases,
// paint schemes built in code). The name is what the game compares (paint ids).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Bilinear: linear within the nearest mipmap level, half the reads of Linear
// (which also blends two levels) for a software rasteriser.
enum class TextureFilter : uint8_t { Nearest, Linear, Bilinear };
enum class TextureWrap : uint8_t { Repeat, Clamp };

class Texture {
public:
    Texture() = default;
    Texture(std::string _name, int _width, int _height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& GetName() const { return name_; }
    void SetName(std::string _name) { name_ = std::move(_name); }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // Pixels row by row from the bottom row up, 4 bytes each.
    std::vector<uint8_t>& Pixels() { return pixels_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    void Resize(int _width, int _height);
    void SetPixel(int _x, int _y, Color _c);
    Color GetPixel(int _x, int _y) const;
    // Marks the pixels changed so the renderer uploads them again.
    void Apply() { ++version_; }
    // A texture whose pixels live only on the GPU (a render target's colour):
    // sized, with no CPU copy, never uploaded.
    void SetGpuOnly(int _width, int _height);
    bool IsGpuOnly() const { return gpuOnly_; }
    uint32_t GetVersion() const { return version_; }

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;
    bool mipmaps = true;

    // Renderer side: the GPU object and the version it holds.
    uint32_t gpuHandle = 0;
    uint32_t gpuVersion = 0;

private:
    std::string name_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
    bool gpuOnly_ = false;
};

}  // namespace engine
