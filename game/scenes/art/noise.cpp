/*
 * Blends hashed lattice values smoothly and wraps the lattice, so that u and v repeat with period
 * 1. TileFbm sums TileNoise over octaves, giving each its own seed.
 */
#include "game/scenes/art/noise.h"

#include <cmath>

namespace art {

namespace {

uint32_t Hash(int _x, int _y, uint32_t _seed) {
    uint32_t h = static_cast<uint32_t>(_x) * 374761393u + static_cast<uint32_t>(_y) * 668265263u + _seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

}  // namespace

float TileNoise(float _u, float _v, int _cellsX, int _cellsY, uint32_t _seed) {
    const float fx = _u * static_cast<float>(_cellsX), fy = _v * static_cast<float>(_cellsY);
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    auto at = [&](int _dx, int _dy) {
        // The second modulo handles negative cells: with four cells, -1 becomes 3. Cell counts
        // must be positive.
        const int x = ((ix + _dx) % _cellsX + _cellsX) % _cellsX;
        const int y = ((iy + _dy) % _cellsY + _cellsY) % _cellsY;
        return static_cast<float>(Hash(x, y, _seed) & 0xffffu) / 65535.0f;
    };
    const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return a + (b - a) * sy;
}

float TileFbm(float _u, float _v, int _cells, int _octaves, uint32_t _seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int i = 0; i < _octaves; ++i) {
        // Doubling the whole cell count keeps every octave periodic over the same unit square.
        sum += TileNoise(_u, _v, _cells << i, _cells << i, _seed + static_cast<uint32_t>(i)) * weight;
        total += weight;
        weight *= 0.5f;
    }
    // Restores the 0 to 1 range: three octaves weigh 0.875 together. At least one octave is
    // needed, or this divides zero by zero.
    return sum / total;
}

}  // namespace art
