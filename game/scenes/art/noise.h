// Tileable value noise for the textures painted in code: a lattice that wraps
// every `_cellsX` by `_cellsY` cells, so a texture made from it repeats without
// a seam, and its sum over octaves (each twice as fine and half as strong).
// Deterministic: the same arguments always give the same value in [0, 1].
#pragma once

#include <cstdint>

namespace art {

float TileNoise(float _u, float _v, int _cellsX, int _cellsY, uint32_t _seed);
float TileFbm(float _u, float _v, int _cells, int _octaves, uint32_t _seed);

}  // namespace art
