// Sine, cosine, tangent and their inverses, our own, so that a seeded run gives
// the same bits on every machine: the C libraries' versions differ in their
// last bits between libcs, and the simulation and the engine's math feed on
// them. These use only +, -, *, / and sqrt on doubles (each correctly rounded
// by IEEE 754 everywhere) and round once to float at the end, which keeps them
// within one ulp of the true value.
//
// Angles are radians. Accuracy holds for |x| below about 8e8 radians; larger
// arguments still give the same bits everywhere, only less accurate ones.
// NaN in gives NaN out; the special values (signed zeros, infinities,
// atan2's quadrants) follow the C standard's rules.
#pragma once

namespace engine::Mathf {

float Sin(float _radians);
float Cos(float _radians);
float Tan(float _radians);
// Asin and Acos give NaN outside [-1, 1].
float Asin(float _x);
float Acos(float _x);
float Atan(float _x);
// The angle of the point (_x, _y) in (-pi, pi].
float Atan2(float _y, float _x);

}  // namespace engine::Mathf
