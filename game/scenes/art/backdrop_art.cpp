// The battle's world: a Pacific afternoon. A blue sky with cumulus banks on the
// horizon and a low sun to one side, fog in the horizon's haze, an ocean of
// moving waves that mirrors the sky as it nears the horizon, and a broken
// cloud layer in two looks (performance and quality). Painted and built here;
// the environment component moves the sea and the clouds with the camera.
#include <cmath>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "game/scenes/art/art.h"
#include "game/scenes/art/art_library.h"
#include "game/scenes/art/effects.h"
#include "game/scenes/art/noise.h"
#include "game/world/environment_control.h"

namespace art {

using engine::Color;
using engine::Mathf::Clamp01;
using engine::Mathf::SmoothStep;
using engine::Vector3;

namespace {

// Sky, sun and fog. The sun stands low in the west of the afternoon, a little
// to the right of the battle's opening heading.
constexpr Color SKY_TOP = {0.16f, 0.38f, 0.72f, 1.0f};
constexpr Color SKY_HORIZON = {0.86f, 0.85f, 0.8f, 1.0f};
constexpr Color SKY_BELOW = {0.55f, 0.62f, 0.66f, 1.0f};
constexpr float SUN_SIZE = 1.6f;
constexpr float SUN_HALO = 1.0f;
const Vector3 SUN_DIRECTION = Vector3(0.42f, 0.3f, 0.86f).Normalized();
constexpr Color SUN_COLOR = {1.0f, 0.9f, 0.74f, 1.0f};
constexpr Color AMBIENT = {0.44f, 0.48f, 0.56f, 1.0f};
constexpr float FOG_START = 500.0f;
constexpr float FOG_END = 9000.0f;

// The panorama's cloud banks: rows cover heights 0 to PANORAMA_TOP of a unit view ray.
constexpr int PANORAMA_WIDTH = 512;
constexpr int PANORAMA_HEIGHT = 64;
constexpr float PANORAMA_TOP = 0.3f;
constexpr Color BANK_LIT = {0.96f, 0.94f, 0.9f, 1.0f};
constexpr Color BANK_BASE = {0.7f, 0.74f, 0.8f, 1.0f};

// Sea: a disc round the camera that reaches past the fog's end, so its edge is
// never seen. Its rings grow outwards by a fixed ratio, so each looks about as
// deep on screen: fine enough near the camera and far away for the haze and the
// calm worked out per vertex, with fewer triangles than a square grid.
constexpr float SEA_RADIUS = 12000.0f;
constexpr float SEA_INNER_RADIUS = 6.0f;
constexpr float SEA_RING_RATIO = 1.3f;
constexpr int SEA_SEGMENTS = 32;
constexpr int WAVE_TEXTURE_SIZE = 256;
constexpr float WAVE_TILE = 140.0f;  // world units per repeat of the large waves
constexpr float WAVE_STRENGTH = 0.55f;
constexpr float SEA_SPARKLE = 6.0f;
constexpr Color SEA_DEEP = {0.01f, 0.1f, 0.21f, 1.0f};
constexpr Color SEA_REFLECT_HORIZON = {0.72f, 0.78f, 0.82f, 1.0f};
constexpr Color SEA_REFLECT_ZENITH = {0.16f, 0.34f, 0.6f, 1.0f};
constexpr Color SEA_FOAM = {0.75f, 0.82f, 0.86f, 0.45f};

// Clouds: one plane as wide as the camera sees; cover painted in tiles.
constexpr float CLOUD_PLANE_SIZE = 18000.0f;
constexpr int CLOUD_CELLS = 16;
constexpr int CLOUD_TEXTURE_SIZE = 256;
constexpr float CLOUD_SHADOW_TEXELS = 4.0f;  // how far towards the sun a cloud's own thickness shades it
constexpr Color CLOUD_TOP = {1.0f, 0.99f, 0.96f, 0.96f};
constexpr Color CLOUD_UNDERSIDE = {0.58f, 0.62f, 0.7f, 1.0f};
constexpr Color CLOUD_TOP_HQ = {1.0f, 0.98f, 0.94f, 1.0f};

// One wave: a whole number of crests across the tile in x and in z, so it tiles.
struct Wave {
    int kx, kz;
    float amplitude, phase;
};
constexpr Wave WAVES[] = {{3, 1, 0.6f, 0.0f},  {-2, 3, 0.5f, 1.3f},  {5, -2, 0.35f, 2.1f}, {1, 6, 0.3f, 4.0f},
                          {-7, 4, 0.2f, 0.7f}, {9, 5, 0.15f, 5.2f}, {-4, -9, 0.12f, 3.3f}, {12, -7, 0.08f, 1.9f}};

void SetSkyAndLight(const ArtLibrary& _lib) {
    _lib.sky->SetColor("_TopColor", SKY_TOP);
    _lib.sky->SetColor("_HorizonColor", SKY_HORIZON);
    _lib.sky->SetColor("_BottomColor", SKY_BELOW);
    _lib.sky->SetFloat("_SunSize", SUN_SIZE);
    _lib.sky->SetFloat("_HaloStrength", SUN_HALO);
    _lib.sky->SetFloat("_PanoramaTop", PANORAMA_TOP);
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

float WaveHeight(float _u, float _v) {
    float h = 0.0f;
    for (const Wave& w : WAVES)
        h += w.amplitude * engine::Mathf::Sin(6.2831853f * (static_cast<float>(w.kx) * _u + static_cast<float>(w.kz) * _v) + w.phase);
    return h + 3.0f * TileFbm(_u, _v, 8, 5, 11);
}

// The sea's disc in the xz plane, facing up: a centre vertex, then rings from
// SEA_INNER_RADIUS out to SEA_RADIUS.
std::shared_ptr<engine::Mesh> BuildSeaDisc() {
    std::vector<float> radii;
    for (float r = SEA_INNER_RADIUS; r < SEA_RADIUS; r *= SEA_RING_RATIO) radii.push_back(r);
    radii.push_back(SEA_RADIUS);
    auto m = std::make_shared<engine::Mesh>("SeaDisc");
    m->Vertices().push_back({Vector3::zero(), Vector3::up(), {0.0f, 0.0f}});
    for (float radius : radii)
        for (int k = 0; k < SEA_SEGMENTS; ++k) {
            const float angle = 6.2831853f * static_cast<float>(k) / SEA_SEGMENTS;
            const Vector3 p(radius * engine::Mathf::Cos(angle), 0.0f, radius * engine::Mathf::Sin(angle));
            m->Vertices().push_back({p, Vector3::up(), {0.0f, 0.0f}});
        }
    const auto at = [](size_t _ring, int _k) {
        return static_cast<uint32_t>(1 + _ring * SEA_SEGMENTS + static_cast<size_t>(_k % SEA_SEGMENTS));
    };
    // Wound as the engine's grid plane is, so the top faces up.
    std::vector<uint32_t>& indices = m->Indices();
    for (int k = 0; k < SEA_SEGMENTS; ++k)
        for (uint32_t i : {0u, at(0, k + 1), at(0, k)}) indices.push_back(i);
    for (size_t ring = 0; ring + 1 < radii.size(); ++ring)
        for (int k = 0; k < SEA_SEGMENTS; ++k)
            for (uint32_t i : {at(ring, k), at(ring, k + 1), at(ring + 1, k + 1), at(ring, k), at(ring + 1, k + 1), at(ring + 1, k)})
                indices.push_back(i);
    m->Apply();
    return m;
}

}  // namespace

std::shared_ptr<engine::Texture> PaintSkyPanorama() {
    auto tex = std::make_shared<engine::Texture>("sky_panorama", PANORAMA_WIDTH, PANORAMA_HEIGHT);
    for (int x = 0; x < PANORAMA_WIDTH; ++x) {
        const float u = static_cast<float>(x) / PANORAMA_WIDTH;
        // The banks' skyline: long ranges of cloud with towers on them.
        const float range = TileFbm(u, 0.5f, 19, 4, 21);
        const float towers = TileNoise(u, 0.5f, 97, 1, 22);
        const float top = 0.04f + 0.3f * Clamp01((range - 0.42f) * 2.5f) * (0.5f + 0.7f * towers);
        for (int y = 0; y < PANORAMA_HEIGHT; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / PANORAMA_HEIGHT;
            const float puff = TileFbm(u, v * 0.125f, 32, 3, 23);
            const float edge = top * (0.85f + 0.3f * puff);
            const float inside = SmoothStep(0.0f, 1.0f, (edge - v) / 0.05f);
            // Sunlit tops over bluish bases, thinned by the haze at the horizon itself.
            Color c = Color::Lerp(BANK_BASE, BANK_LIT, Clamp01(v / std::max(edge, 0.01f)) * 0.8f + puff * 0.3f);
            c.a = inside * (0.45f + 0.55f * Clamp01(v * 6.0f));
            tex->SetPixel(x, y, c);
        }
    }
    // Rows are linear in the ray's height and the seam is wrapped by hand: no mipmaps, no repeat.
    tex->mipmaps = false;
    tex->wrap = engine::TextureWrap::Clamp;
    tex->Apply();
    return tex;
}

std::shared_ptr<engine::Texture> PaintCloudCover() {
    // Red: soft cover, the performance look. Green: the same clouds with broken,
    // finer edges. Blue: how much sunlight the detailed cloud gets, darker where
    // it is thicker towards the sun (worked out here once, since the texture lies
    // in world axes and the sun does not move). One read gives either look.
    const int n = CLOUD_TEXTURE_SIZE;
    std::vector<float> detailed(static_cast<size_t>(n * n));
    auto stretch = [](float _fbm) { return Clamp01((_fbm - 0.5f) * 2.8f + 0.5f); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            detailed[static_cast<size_t>(y * n + x)] =
                stretch(TileFbm(static_cast<float>(x) / n, static_cast<float>(y) / n, 4, 6, 31));
    auto at = [&](int _x, int _y) { return detailed[static_cast<size_t>(((_y % n + n) % n) * n + (_x % n + n) % n)]; };
    const engine::Vector2 toSun = engine::Vector2(SUN_DIRECTION.x, SUN_DIRECTION.z).Normalized() * CLOUD_SHADOW_TEXELS;
    auto tex = std::make_shared<engine::Texture>("cloud_cover", n, n);
    tex->filter = engine::TextureFilter::Bilinear;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float soft = stretch(TileFbm(static_cast<float>(x) / n, static_cast<float>(y) / n, 4, 3, 31));
            const float here = at(x, y);
            const float sunward = at(x + static_cast<int>(std::lround(toSun.x)), y + static_cast<int>(std::lround(toSun.y)));
            const float light = Clamp01(0.85f - std::max(0.0f, sunward - here) * 2.5f - here * 0.2f + 0.15f);
            tex->SetPixel(x, y, Color(soft, here, light, 1.0f));
        }
    tex->Apply();
    return tex;
}

std::shared_ptr<engine::Texture> PaintWaveSlopes() {
    const int n = WAVE_TEXTURE_SIZE;
    std::vector<float> height(static_cast<size_t>(n * n));
    float lo = 1e9f, hi = -1e9f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float h = WaveHeight(static_cast<float>(x) / n, static_cast<float>(y) / n);
            height[static_cast<size_t>(y * n + x)] = h;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    auto at = [&](int _x, int _y) { return height[static_cast<size_t>(((_y + n) % n) * n + (_x + n) % n)]; };
    auto tex = std::make_shared<engine::Texture>("sea_waves", n, n);
    tex->filter = engine::TextureFilter::Bilinear;  // half the reads; the waves hide the mip steps
    const float slopeScale = 2.5f / (hi - lo);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Red and green: the slope along x and z around 0.5. Blue: foam on the highest crests.
            const float sx = (at(x + 1, y) - at(x - 1, y)) * slopeScale;
            const float sz = (at(x, y + 1) - at(x, y - 1)) * slopeScale;
            const float crest = SmoothStep(0.72f, 0.95f, (at(x, y) - lo) / (hi - lo));
            tex->SetPixel(x, y, Color(Clamp01(0.5f + sx), Clamp01(0.5f + sz), crest, 1.0f));
        }
    tex->Apply();
    return tex;
}

BattleBackdrop BuildBattleBackdrop(engine::Scene& _scene) {
    ArtLibrary& lib = GetArtLibrary(_scene);
    SetSkyAndLight(lib);
    lib.sea->SetTexture("_WaveTex", lib.seaTexture.get());
    lib.sea->SetFloat("_WaveScale", WAVE_TILE);
    lib.sea->SetFloat("_WaveStrength", WAVE_STRENGTH);
    lib.sea->SetFloat("_Sparkle", SEA_SPARKLE);
    lib.sea->SetColor("_DeepColor", SEA_DEEP);
    lib.sea->SetColor("_ReflectHorizon", SEA_REFLECT_HORIZON);
    lib.sea->SetColor("_ReflectZenith", SEA_REFLECT_ZENITH);
    lib.sea->SetColor("_FoamColor", SEA_FOAM);
    for (engine::Material* clouds : {lib.clouds.get(), lib.cloudsHQ.get()}) clouds->SetColor("_ShadeColor", CLOUD_UNDERSIDE);
    lib.clouds->SetColor(CLOUD_TOP);
    lib.cloudsHQ->SetColor(CLOUD_TOP_HQ);

    if (!lib.seaSurface) lib.seaSurface = BuildSeaDisc();
    if (!lib.cloudPlane) lib.cloudPlane = engine::Primitives::GridPlane(CLOUD_PLANE_SIZE, CLOUD_CELLS, 1.0f);
    BattleBackdrop out;
    engine::GameObject* sea = _scene.CreateObject("Sea");
    AddMeshObject(_scene, sea->GetTransform(), "SeaSurface", lib.seaSurface, lib.sea);
    out.ocean = &sea->GetTransform();
    engine::GameObject* clouds = _scene.CreateObject("CloudLayer");
    clouds->GetTransform().SetPosition(Vector3(0.0f, EnvironmentControl::CLOUD_HEIGHT, 0.0f));
    clouds->AddComponent<engine::MeshFilter>(lib.cloudPlane);
    clouds->AddComponent<engine::MeshRenderer>(lib.clouds);
    out.clouds = &clouds->GetTransform();
    out.cloudMaterial = lib.clouds;
    out.cloudMaterialHQ = lib.cloudsHQ;
    out.skyTexture = lib.skyTexture;
    out.cloudTexture = lib.cloudTexture;
    return out;
}

}  // namespace art
