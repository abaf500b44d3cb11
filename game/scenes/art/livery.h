// Aircraft liveries: how a model's surfaces map onto its texture, and the
// painting of that texture from colour functions given in model space (so a
// roundel is drawn where it sits on the wing, in metres, whatever the atlas).
//
// Atlas regions, v rising from the bottom of the texture:
//   v in [0.5, 1]     wing and tailplane tops, seen from above (u across the span)
//   v in [0.25, 0.5)  the same surfaces from below
//   v in [0, 0.25)    fuselage and fin, seen from the side (u along the length, from 0.125)
//   u < 0.125, v < 0.25  plain white: parts coloured by their vertex colours alone
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "game/scenes/art/shape.h"

namespace art {

struct AtlasLayout {
    float wingHalfSpan = 6.0f;
    float wingZMin = -2.0f, wingZMax = 2.0f;
    float bodyZMin = -5.0f, bodyZMax = 5.0f;
    float bodyYMin = -1.0f, bodyYMax = 2.0f;
};

inline constexpr int LIVERY_SIZE = 256;
inline constexpr engine::Vector2 WHITE_UV = {0.0625f, 0.125f};

engine::Vector2 SideUv(const AtlasLayout& _layout, engine::Vector3 _p);
engine::Vector2 WingUv(const AtlasLayout& _layout, engine::Vector3 _p, bool _top);

// Side view for the fuselage and fin.
UvMap SideMap(const AtlasLayout& _layout);
// Top or bottom view by the normal's side; `_zShift` moves a tailplane onto a
// plain stretch of the wing area.
UvMap WingMap(const AtlasLayout& _layout, float _zShift = 0.0f);
// Every vertex on the white block.
UvMap WhiteMap();

// Colours of a scheme, as functions of model-space coordinates.
struct Livery {
    std::function<engine::Color(float _x, float _z)> top;
    std::function<engine::Color(float _x, float _z)> bottom;
    std::function<engine::Color(float _z, float _y)> side;
};

std::shared_ptr<engine::Texture> PaintLivery(std::string _name, const AtlasLayout& _layout, const Livery& _livery);

// Marking helpers in model units.
bool InDisc(float _x, float _y, float _cx, float _cy, float _radius);
// A five-pointed star, one point up (towards +_y).
bool InStar(float _x, float _y, float _cx, float _cy, float _radius);
// Smooth value noise in [0, 1] with features about `_scale` units across.
float ValueNoise(float _x, float _y, float _scale, uint32_t _seed);
// True within `_halfWidth` of any multiple of `_spacing` (offset by `_offset`).
bool OnGridLine(float _v, float _spacing, float _offset, float _halfWidth);
engine::Color Shade(engine::Color _c, float _factor);

}  // namespace art
