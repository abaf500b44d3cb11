// The battle's stand-in sea and sky: a deep-blue, sun-glinting sea plane that
// follows the main camera, a gradient sky with a warm horizon, fog in the
// horizon's colour, and the sun and ambient light.
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/render_settings.h"
#include "game/scenes/art/art.h"
#include "game/scenes/art/art_library.h"
#include "game/scenes/art/components.h"
#include "game/scenes/art/effects.h"

namespace art {

using engine::Color;
using engine::Vector3;

namespace {

// Sky, sun and fog.
constexpr Color SKY_TOP = {0.2f, 0.42f, 0.74f, 1.0f};
constexpr Color SKY_HORIZON = {0.9f, 0.84f, 0.74f, 1.0f};
constexpr Color SKY_BELOW = SKY_HORIZON;  // the fogged sea meets it below the horizon
constexpr float SKY_EXPONENT = 0.8f;
const Vector3 SUN_DIRECTION = Vector3(0.35f, 0.65f, -0.67f).Normalized();
constexpr Color SUN_COLOR = {1.0f, 0.93f, 0.8f, 1.0f};
constexpr Color AMBIENT = {0.42f, 0.46f, 0.53f, 1.0f};
constexpr float FOG_START = 400.0f;
constexpr float FOG_END = 9000.0f;

// Sea: reaches past the fog's end, so its edge is never seen (cameras need a
// far plane beyond half its size).
constexpr float SEA_SIZE = 24000.0f;
constexpr int SEA_CELLS = 24;
constexpr float SEA_TILE = 240.0f;  // one repeat of the wave texture: large, so repeats do not show
constexpr int SEA_TEXTURE_SIZE = 256;
constexpr Color SEA_DEEP = {0.03f, 0.14f, 0.26f, 1.0f};
constexpr Color SEA_LIGHT = {0.07f, 0.25f, 0.37f, 1.0f};
constexpr Color SEA_FOAM = {0.55f, 0.66f, 0.72f, 1.0f};

uint32_t Hash(int _x, int _y, uint32_t _seed) {
    uint32_t h = static_cast<uint32_t>(_x) * 374761393u + static_cast<uint32_t>(_y) * 668265263u + _seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Value noise on a lattice that wraps every `_cellsX` by `_cellsY`, so the texture tiles.
float TileNoise(float _u, float _v, int _cellsX, int _cellsY, uint32_t _seed) {
    const float fx = _u * static_cast<float>(_cellsX), fy = _v * static_cast<float>(_cellsY);
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
    auto at = [&](int _dx, int _dy) {
        const int x = ((ix + _dx) % _cellsX + _cellsX) % _cellsX;
        const int y = ((iy + _dy) % _cellsY + _cellsY) % _cellsY;
        return static_cast<float>(Hash(x, y, _seed) & 0xffffu) / 65535.0f;
    };
    const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return a + (b - a) * sy;
}

void SetSkyAndLight(const ArtLibrary& _lib) {
    _lib.sky->SetColor("_TopColor", SKY_TOP);
    _lib.sky->SetColor("_HorizonColor", SKY_HORIZON);
    _lib.sky->SetColor("_BottomColor", SKY_BELOW);
    _lib.sky->SetFloat("_Exponent", SKY_EXPONENT);
    engine::RenderSettings::SetSkybox(_lib.sky);
    engine::Lighting light;
    light.sunDirection = SUN_DIRECTION;
    light.sunColor = SUN_COLOR;
    light.ambientColor = AMBIENT;
    light.fog = true;
    light.fogColor = SKY_HORIZON;
    light.fogStart = FOG_START;
    light.fogEnd = FOG_END;
    engine::RenderSettings::SetLighting(light);
}

}  // namespace

std::shared_ptr<engine::Texture> PaintSeaTexture() {
    auto tex = std::make_shared<engine::Texture>("sea_waves", SEA_TEXTURE_SIZE, SEA_TEXTURE_SIZE);
    for (int y = 0; y < SEA_TEXTURE_SIZE; ++y)
        for (int x = 0; x < SEA_TEXTURE_SIZE; ++x) {
            const float u = static_cast<float>(x) / SEA_TEXTURE_SIZE, v = static_cast<float>(y) / SEA_TEXTURE_SIZE;
            // Long swells across the tile, chop on top of them, and rare crests of foam.
            const float swell = TileNoise(u, v, 5, 12, 1);
            const float chop = TileNoise(u, v, 18, 36, 2);
            const float crest = TileNoise(u, v, 40, 80, 3);
            const float t = engine::Mathf::Clamp01(swell * 0.65f + chop * 0.45f - 0.1f);
            Color c = Color::Lerp(SEA_DEEP, SEA_LIGHT, t);
            if (crest * chop > 0.74f) c = Color::Lerp(c, SEA_FOAM, 0.35f);
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

void SeaFollower::LateUpdate() {
    const engine::Camera* camera = engine::Camera::GetMain();
    if (!camera) return;
    const Vector3 p = camera->GetTransform().GetPosition();
    GetTransform().SetPosition({std::round(p.x / tileSize_) * tileSize_, 0.0f, std::round(p.z / tileSize_) * tileSize_});
}

void BuildBattleBackdrop(engine::Scene& _scene) {
    ArtLibrary& lib = GetArtLibrary(_scene);
    SetSkyAndLight(lib);
    if (!lib.seaSurface) lib.seaSurface = engine::Primitives::GridPlane(SEA_SIZE, SEA_CELLS, SEA_SIZE / SEA_TILE);
    engine::GameObject* sea = _scene.CreateObject("Sea");
    AddMeshObject(_scene, sea->GetTransform(), "SeaSurface", lib.seaSurface, lib.sea);
    sea->AddComponent<SeaFollower>(SEA_TILE);
}

}  // namespace art
