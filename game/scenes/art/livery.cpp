/*
 * Converts model-space points to texture coordinates and paints the texture by the same conversion
 * run backwards. SideUv and WingUv turn metres into a place within an atlas region; PaintLivery
 * goes from each texel back to metres and asks the scheme's colour functions what belongs there.
 * Both directions rely on the same AtlasLayout and region bounds, so a change to one formula needs
 * the matching change in the other, or markings shift on the model. The remaining helpers keep no
 * state and serve the colour functions.
 */
#include "game/scenes/art/livery.h"

#include <cmath>

namespace art {

using engine::Color;
using engine::Mathf::Clamp;
using engine::Vector2;
using engine::Vector3;

namespace {

// Region bounds in UV space; coordinates are kept half a texel inside so that
// filtering never reads a neighbouring region.
constexpr float INSET = 1.0f / LIVERY_SIZE;
constexpr float SIDE_U0 = 0.125f;
constexpr float SIDE_V1 = 0.25f;
constexpr float BOTTOM_V1 = 0.5f;

// Values outside the range stick to its nearer end. The two bounds must differ, since their
// difference is the divisor.
float Fraction(float _v, float _lo, float _hi) { return Clamp((_v - _lo) / (_hi - _lo), 0.0f, 1.0f); }

// Works in unsigned arithmetic, where overflow wraps by definition, so negative lattice
// coordinates are fine too.
uint32_t Hash(int _x, int _y, uint32_t _seed) {
    uint32_t h = static_cast<uint32_t>(_x) * 374761393u + static_cast<uint32_t>(_y) * 668265263u + _seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Smooth(float _t) { return _t * _t * (3.0f - 2.0f * _t); }

}  // namespace

// Ignores x, so the left and right sides share the same texels and any marking appears on both.
Vector2 SideUv(const AtlasLayout& _l, Vector3 _p) {
    const float u = SIDE_U0 + (1.0f - SIDE_U0) * Fraction(_p.z, _l.bodyZMin, _l.bodyZMax);
    const float v = SIDE_V1 * Fraction(_p.y, _l.bodyYMin, _l.bodyYMax);
    // Keeps one texel of margin, 1/256, at the region's borders.
    return {Clamp(u, SIDE_U0 + INSET, 1.0f - INSET), Clamp(v, INSET, SIDE_V1 - INSET)};
}

// For the L2D layout, x = 10.2 gives u = 24.8 / 29.2 = 0.849, and z = -0.5 gives f = 1.7 / 5.2 =
// 0.327, so v is about 0.663 on top and 0.332 below.
Vector2 WingUv(const AtlasLayout& _l, Vector3 _p, bool _top) {
    const float u = Fraction(_p.x, -_l.wingHalfSpan, _l.wingHalfSpan);
    const float f = Fraction(_p.z, _l.wingZMin, _l.wingZMax);
    const float v0 = _top ? BOTTOM_V1 : SIDE_V1;
    const float v1 = _top ? 1.0f : BOTTOM_V1;
    return {Clamp(u, INSET, 1.0f - INSET), Clamp(v0 + (v1 - v0) * f, v0 + INSET, v1 - INSET)};
}

UvMap SideMap(const AtlasLayout& _layout) {
    // The layout is captured by value, so the map stays valid after the caller's layout is gone.
    return [_layout](Vector3 _p, Vector3) { return SideUv(_layout, _p); };
}

UvMap WingMap(const AtlasLayout& _layout, float _zShift) {
    return [_layout, _zShift](Vector3 _p, Vector3 _n) {
        // The shift affects only the lookup, not the vertex. A normal with no vertical part counts
        // as top.
        return WingUv(_layout, {_p.x, _p.y, _p.z + _zShift}, _n.y >= 0.0f);
    };
}

UvMap WhiteMap() {
    return [](Vector3, Vector3) { return WHITE_UV; };
}

std::shared_ptr<engine::Texture> PaintLivery(std::string _name, const AtlasLayout& _l, const Livery& _livery) {
    auto tex = std::make_shared<engine::Texture>(std::move(_name), LIVERY_SIZE, LIVERY_SIZE);
    for (int py = 0; py < LIVERY_SIZE; ++py)
        for (int px = 0; px < LIVERY_SIZE; ++px) {
            const float u = (static_cast<float>(px) + 0.5f) / LIVERY_SIZE;
            const float v = (static_cast<float>(py) + 0.5f) / LIVERY_SIZE;
            // Stays white for the block left of SIDE_U0, which WhiteMap points into.
            Color c = Color::white();
            if (v < SIDE_V1) {
                if (u >= SIDE_U0) {
                    // The inverse of SideUv, without its clamps.
                    const float z = _l.bodyZMin + (u - SIDE_U0) / (1.0f - SIDE_U0) * (_l.bodyZMax - _l.bodyZMin);
                    const float y = _l.bodyYMin + v / SIDE_V1 * (_l.bodyYMax - _l.bodyYMin);
                    c = _livery.side(z, y);
                }
            } else {
                const bool top = v >= BOTTOM_V1;
                const float f = top ? (v - BOTTOM_V1) / (1.0f - BOTTOM_V1) : (v - SIDE_V1) / (BOTTOM_V1 - SIDE_V1);
                const float x = -_l.wingHalfSpan + u * 2.0f * _l.wingHalfSpan;
                const float z = _l.wingZMin + f * (_l.wingZMax - _l.wingZMin);
                c = top ? _livery.top(x, z) : _livery.bottom(x, z);
            }
            // Whatever alpha a colour function returns is replaced, so the livery is opaque
            // throughout.
            c.a = 1.0f;
            tex->SetPixel(px, py, c);
        }
    tex->Apply();
    return tex;
}

bool InDisc(float _x, float _y, float _cx, float _cy, float _radius) {
    const float dx = _x - _cx, dy = _y - _cy;
    return dx * dx + dy * dy <= _radius * _radius;
}

bool InStar(float _x, float _y, float _cx, float _cy, float _radius) {
    // Fold the angle into one of the ten half-points, then test against the
    // edge from an outer tip to the neighbouring inner corner.
    const float dx = _x - _cx, dy = _y - _cy;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (r > _radius) return false;
    const float sector = 2.0f * engine::Mathf::PI / 5.0f;
    // The arguments are swapped from the usual order, which measures the angle from +y.
    float a = engine::Mathf::Atan2(dx, dy);  // 0 at the top point
    // The star is symmetric left to right and repeats every 72 degrees: 100 folds to 28, and 60
    // folds to 12 on the next line.
    a = std::fmod(std::fabs(a), sector);
    if (a > sector * 0.5f) a = sector - a;
    const float inner = _radius * 0.382f;
    const Vector2 tip(0.0f, _radius);
    const Vector2 corner(engine::Mathf::Sin(sector * 0.5f) * inner, engine::Mathf::Cos(sector * 0.5f) * inner);
    const Vector2 p(engine::Mathf::Sin(a) * r, engine::Mathf::Cos(a) * r);
    // Inside when p lies on the centre's side of the tip-corner edge.
    const Vector2 e = corner - tip;
    // A cross product tells the side of the edge; comparing its sign with the centre's makes the
    // edge's direction irrelevant.
    const float side = e.x * (p.y - tip.y) - e.y * (p.x - tip.x);
    const float centreSide = e.x * (0.0f - tip.y) - e.y * (0.0f - tip.x);
    return side * centreSide >= 0.0f;
}

float ValueNoise(float _x, float _y, float _scale, uint32_t _seed) {
    const float fx = _x / _scale, fy = _y / _scale;
    // Floor rather than a bare cast, so -0.3 belongs to cell -1 with 0.7 as its fraction and the
    // noise runs evenly through zero.
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = Smooth(fx - static_cast<float>(ix)), ty = Smooth(fy - static_cast<float>(iy));
    auto corner = [&](int _dx, int _dy) {
        return static_cast<float>(Hash(ix + _dx, iy + _dy, _seed) & 0xffffu) / 65535.0f;
    };
    const float a = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
    const float b = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
    return a + (b - a) * ty;
}

bool OnGridLine(float _v, float _spacing, float _offset, float _halfWidth) {
    const float d = std::fmod(std::fabs(_v - _offset), _spacing);
    // The remainder is the distance past one line, so the next line needs its own test: with
    // spacing 1.6, a remainder of 1.57 is only 0.03 short of it.
    return d < _halfWidth || _spacing - d < _halfWidth;
}

Color Shade(Color _c, float _factor) { return {_c.r * _factor, _c.g * _factor, _c.b * _factor, _c.a}; }

}  // namespace art
