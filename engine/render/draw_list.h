// Screen-space quads for the UI and the overlay, built without a GL context so
// that layout and hit-testing run headless; the renderer draws the list when
// there is a window. Positions are pixels from the bottom-left of the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Texture;

struct UiVertex {
    float x, y;        // pixels, origin bottom-left
    float u, v;        // texture coordinates, origin bottom-left
    float r, g, b, a;  // colour multiplier
};

struct UiBatch {
    const Texture* texture = nullptr;  // nullptr: plain colour
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    // Glyph atlases hold coverage in alpha; colour comes from the vertices.
    bool alphaMask = false;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiBatch> batches;
    int viewWidth = 0, viewHeight = 0;

    // Room for this many quads and texture changes, so a frame within it never grows the lists.
    void Reserve(size_t _quads, size_t _batches) {
        vertices.reserve(4 * _quads);
        indices.reserve(6 * _quads);
        batches.reserve(_batches);
    }
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    // Appends a quad; consecutive quads with the same texture share a batch.
    void AddQuad(float _x0, float _y0, float _x1, float _y1, float _u0, float _v0, float _u1, float _v1, float _r,
                 float _g, float _b, float _a, const Texture* _texture, bool _alphaMask = false) {
        if (batches.empty() || batches.back().texture != _texture || batches.back().alphaMask != _alphaMask)
            batches.push_back({_texture, static_cast<uint32_t>(indices.size()), 0, _alphaMask});
        uint32_t base = static_cast<uint32_t>(vertices.size());
        vertices.push_back({_x0, _y0, _u0, _v0, _r, _g, _b, _a});
        vertices.push_back({_x1, _y0, _u1, _v0, _r, _g, _b, _a});
        vertices.push_back({_x1, _y1, _u1, _v1, _r, _g, _b, _a});
        vertices.push_back({_x0, _y1, _u0, _v1, _r, _g, _b, _a});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
        batches.back().indexCount += 6;
    }
};

}  // namespace engine
