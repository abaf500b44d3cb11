#include "game/scenes/art/hud_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/math.h"

namespace art {

using engine::Color;
using engine::Texture;
using engine::Vector2;

namespace {

const char* const HOLDER_NAME = "HudSprites";

class HudSpritesHolder : public engine::Component {
public:
    HudSprites sprites;
};

// ---- Distances, in units of half the sprite's shorter side, from its centre ----

float Length(Vector2 _p) { return std::sqrt(_p.x * _p.x + _p.y * _p.y); }

float Ring(Vector2 _p, float _radius, float _halfWidth) { return std::fabs(Length(_p) - _radius) - _halfWidth; }

float Disc(Vector2 _p, float _radius) { return Length(_p) - _radius; }

float Segment(Vector2 _p, Vector2 _a, Vector2 _b, float _halfWidth) {
    const Vector2 ab = _b - _a, ap = _p - _a;
    const float t = engine::Mathf::Clamp01((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y));
    return Length(Vector2(ap.x - ab.x * t, ap.y - ab.y * t)) - _halfWidth;
}

// A box of half size `_half` with corners rounded by `_radius`.
float RoundBox(Vector2 _p, Vector2 _half, float _radius) {
    const float qx = std::fabs(_p.x) - _half.x + _radius, qy = std::fabs(_p.y) - _half.y + _radius;
    const float outside = Length(Vector2(std::max(qx, 0.0f), std::max(qy, 0.0f)));
    return outside + std::min(std::max(qx, qy), 0.0f) - _radius;
}

Vector2 Polar(float _degrees, float _radius) {
    const float a = _degrees * engine::Mathf::Deg2Rad;
    return {engine::Mathf::Cos(a) * _radius, engine::Mathf::Sin(a) * _radius};
}

// ---- Painting -----------------------------------------------------------------

// A shape gives, for a point, its colour and its signed distance (negative
// inside); `pixel` is one texel in those units, for the soft edge.
struct Sample {
    Color color = Color::white();
    float distance = 1.0f;
};
using ShapeFn = std::function<Sample(Vector2 _p, float _pixel)>;

std::shared_ptr<Texture> Paint(std::string _name, int _width, int _height, const ShapeFn& _shape) {
    auto tex = std::make_shared<Texture>(std::move(_name), _width, _height);
    tex->wrap = engine::TextureWrap::Clamp;
    tex->mipmaps = false;
    const float half = 0.5f * static_cast<float>(std::min(_width, _height));
    const float pixel = 1.0f / half;
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) {
            const Vector2 p{(x + 0.5f - 0.5f * _width) * pixel, (y + 0.5f - 0.5f * _height) * pixel};
            const Sample s = _shape(p, pixel);
            Color c = s.color;
            c.a *= engine::Mathf::Clamp01(0.5f - s.distance / pixel);
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

ShapeFn White(std::function<float(Vector2)> _distance) {
    return [d = std::move(_distance)](Vector2 _p, float) { return Sample{Color::white(), d(_p)}; };
}

// A ring with four ticks outside it and a dot in the middle.
float SightDistance(Vector2 _p) {
    float d = std::min(Ring(_p, 0.6f, 0.045f), Disc(_p, 0.06f));
    for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) d = std::min(d, Segment(_p, Polar(a, 0.74f), Polar(a, 0.96f), 0.04f));
    return d;
}

// A heavier ring, glowing from yellow inside to red outside, notched like a gauge.
Sample HotSight(Vector2 _p, float) {
    const float r = Length(_p);
    float d = std::min(Ring(_p, 0.62f, 0.1f), Disc(_p, 0.07f));
    for (int i = 0; i < 12; ++i) {
        const float a = 30.0f * static_cast<float>(i);
        d = std::max(d, -Segment(_p, Polar(a, 0.5f), Polar(a, 0.74f), 0.018f));
    }
    const float heat = engine::Mathf::Clamp01((r - 0.5f) / 0.25f);
    return {Color::Lerp(Color(1.0f, 0.85f, 0.3f, 1.0f), Color(1.0f, 0.22f, 0.1f, 1.0f), heat), d};
}

float HitmarkDistance(Vector2 _p) {
    float d = 1.0f;
    for (float a : {45.0f, 135.0f, 225.0f, 315.0f}) d = std::min(d, Segment(_p, Polar(a, 0.36f), Polar(a, 0.9f), 0.075f));
    return d;
}

// Four corner brackets of a square.
float EnemyDistance(Vector2 _p) {
    const Vector2 q{std::fabs(_p.x), std::fabs(_p.y)};
    const float arm = 0.38f, edge = 0.82f, half = 0.07f;
    return std::min(Segment(q, {edge, edge}, {edge - arm, edge}, half), Segment(q, {edge, edge}, {edge, edge - arm}, half));
}

// A diamond outline round a small chevron pointing up: the transport to guard.
float EscortDistance(Vector2 _p) {
    const float diamond = std::fabs((std::fabs(_p.x) + std::fabs(_p.y)) * 0.7071f - 0.56f) - 0.06f;
    const float chevron = std::min(Segment(_p, {-0.3f, -0.12f}, {0.0f, 0.18f}, 0.07f),
                                   Segment(_p, {0.3f, -0.12f}, {0.0f, 0.18f}, 0.07f));
    return std::min(diamond, chevron);
}

// A life ring: a thick ring whose four bands alternate between solid and faint.
Sample RescueRing(Vector2 _p, float) {
    const float angle = engine::Mathf::Atan2(_p.y, _p.x) * engine::Mathf::Rad2Deg + 405.0f;
    const bool band = static_cast<int>(angle / 45.0f) % 2 == 0;
    return {Color(1.0f, 1.0f, 1.0f, band ? 1.0f : 0.5f), Ring(_p, 0.6f, 0.2f)};
}

float CrossDistance(Vector2 _p) {
    return std::min(RoundBox(_p, {0.8f, 0.26f}, 0.08f), RoundBox(_p, {0.26f, 0.8f}, 0.08f));
}

// The scale (SCALE_HALF_HEIGHT above and below its centre): a long tick at every
// step, four short ones between, a spine on the right, fading out at both ends.
constexpr float SCALE_HALF_HEIGHT = 10.0f;
Sample ScaleTicks(Vector2 _p, float) {
    const float stepHeight = 2.0f * SCALE_HALF_HEIGHT / HudSprites::SCALE_STEPS;
    const float v = (_p.y + SCALE_HALF_HEIGHT) / stepHeight;
    const float phase = v - std::floor(v);
    const float minorPhase = phase * 5.0f - std::floor(phase * 5.0f);
    const float toMajor = std::min(phase, 1.0f - phase) * stepHeight;
    const float toMinor = std::min(minorPhase, 1.0f - minorPhase) * stepHeight / 5.0f;
    const float major = std::max(toMajor - 0.07f, std::fabs(_p.x) - 0.9f);
    const float minor = std::max(toMinor - 0.05f, std::fabs(_p.x - 0.45f) - 0.45f);
    const float spine = std::fabs(_p.x - 0.88f) - 0.06f;
    const float ends = engine::Mathf::Clamp01((SCALE_HALF_HEIGHT - std::fabs(_p.y)) / 3.0f);
    return {Color(1.0f, 1.0f, 1.0f, ends), std::min(std::min(major, minor), spine)};
}

// Eight dashes round the sight, clear of its ticks: the guns are on auto-fire.
float AutoFireRingDistance(Vector2 _p) {
    float gaps = 1.0f;
    for (int i = 0; i < 8; ++i) {
        const float a = 45.0f * static_cast<float>(i) + 22.5f;
        gaps = std::min(gaps, Segment(_p, Polar(a, 0.7f), Polar(a, 1.0f), 0.06f));
    }
    return std::max(Ring(_p, 0.86f, 0.05f), -gaps);
}

float PointerDistance(Vector2 _p) {
    // A triangle pointing right, its tip at the right edge.
    const float slope = std::fabs(_p.y) * 1.6f + _p.x * 0.8f - 0.7f;
    return std::max(slope, -(_p.x + 0.8f)) * 0.6f;
}

void MakeSprites(HudSprites& _s) {
    _s.crosshair = Paint("hud_crosshair", 128, 128, White(SightDistance));
    _s.crosshairHot = Paint("hud_crosshair_hot", 128, 128, HotSight);
    _s.hitmark = Paint("hud_hitmark", 96, 96, White(HitmarkDistance));
    _s.autoFireRing = Paint("hud_auto_fire_ring", 128, 128, White(AutoFireRingDistance));
    _s.bar = Paint("hud_bar", 256, 32, White([](Vector2 _p) { return RoundBox(_p, {7.8f, 0.8f}, 0.3f); }));
    _s.healthCross = Paint("hud_health_cross", 64, 64, White(CrossDistance));
    _s.altScale = Paint("hud_alt_scale", 48, static_cast<int>(48 * SCALE_HALF_HEIGHT), ScaleTicks);
    _s.altPointer = Paint("hud_alt_pointer", 48, 48, White(PointerDistance));
    _s.enemyMarker = Paint("hud_marker_enemy", 96, 96, White(EnemyDistance));
    _s.escortMarker = Paint("hud_marker_escort", 96, 96, White(EscortDistance));
    _s.rescueMarker = Paint("hud_marker_rescue", 96, 96, RescueRing);
}

}  // namespace

HudSprites& GetHudSprites(engine::Scene& _scene) {
    if (engine::GameObject* o = _scene.Find(HOLDER_NAME))
        if (auto* holder = o->GetComponent<HudSpritesHolder>()) return holder->sprites;
    auto* holder = _scene.CreateObject(HOLDER_NAME)->AddComponent<HudSpritesHolder>();
    MakeSprites(holder->sprites);
    return holder->sprites;
}

}  // namespace art
