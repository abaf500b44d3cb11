// Vectors, rotations, matrices and colours shared by the whole game.
//
// Conventions: x right, y up, z forward, in world and local frames alike.
// Euler angles are degrees, composed roll (about z) first, then pitch (about x),
// then yaw (about y); a positive pitch turns the nose (+z) down towards -y.
// Vector `==` means the squared distance is below 1e-10. Normalising a vector
// whose length is not above 1e-5 gives the zero vector. Quaternions are unit
// quaternions; `Quaternion::Lerp` is a normalised blend along the shorter arc.
// Matrices are column-major (OpenGL layout), applied to column vectors.
// Trigonometry goes through Mathf::Sin and its kin (trig.h), never the C
// library, so that a seeded run gives the same bits on every machine.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/trig.h"

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = INFINITY;

inline float Clamp(float _v, float _lo, float _hi) { return _v < _lo ? _lo : (_v > _hi ? _hi : _v); }
inline int Clamp(int _v, int _lo, int _hi) { return _v < _lo ? _lo : (_v > _hi ? _hi : _v); }
inline float Clamp01(float _v) { return Clamp(_v, 0.0f, 1.0f); }
inline float Lerp(float _a, float _b, float _t) { return _a + (_b - _a) * Clamp01(_t); }
inline float LerpUnclamped(float _a, float _b, float _t) { return _a + (_b - _a) * _t; }
inline float InverseLerp(float _a, float _b, float _v) { return _a == _b ? 0.0f : Clamp01((_v - _a) / (_b - _a)); }
inline float Sign(float _v) { return _v >= 0.0f ? 1.0f : -1.0f; }

// Steps towards the target by at most `_maxDelta`, landing on it when within reach.
inline float MoveTowards(float _current, float _target, float _maxDelta) {
    if (std::fabs(_target - _current) <= _maxDelta) return _target;
    return _current + Sign(_target - _current) * _maxDelta;
}

// Wraps into [0, _length).
inline float Repeat(float _t, float _length) {
    float r = _t - std::floor(_t / _length) * _length;
    return r >= _length ? 0.0f : r;
}

// Signed shortest difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float _from, float _to) {
    float d = Repeat(_to - _from, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

inline float SmoothStep(float _from, float _to, float _t) {
    float t = Clamp01(_t);
    t = t * t * (3.0f - 2.0f * t);
    return _from + (_to - _from) * t;
}
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float _x, float _y) : x(_x), y(_y) {}

    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector2 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }

    Vector2 operator+(Vector2 _o) const { return {x + _o.x, y + _o.y}; }
    Vector2 operator-(Vector2 _o) const { return {x - _o.x, y - _o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float _s) const { return {x * _s, y * _s}; }
    Vector2 operator/(float _s) const { return {x / _s, y / _s}; }
    Vector2& operator+=(Vector2 _o) { x += _o.x; y += _o.y; return *this; }
    Vector2& operator-=(Vector2 _o) { x -= _o.x; y -= _o.y; return *this; }
    Vector2& operator*=(float _s) { x *= _s; y *= _s; return *this; }
    bool operator==(Vector2 _o) const { return (*this - _o).SqrMagnitude() < 1e-10f; }
    bool operator!=(Vector2 _o) const { return !(*this == _o); }

    static float Dot(Vector2 _a, Vector2 _b) { return _a.x * _b.x + _a.y * _b.y; }
    static float Distance(Vector2 _a, Vector2 _b) { return (_a - _b).Magnitude(); }
    static Vector2 Lerp(Vector2 _a, Vector2 _b, float _t) { return _a + (_b - _a) * Mathf::Clamp01(_t); }
    static Vector2 Scale(Vector2 _a, Vector2 _b) { return {_a.x * _b.x, _a.y * _b.y}; }
    static Vector2 ClampMagnitude(Vector2 _v, float _max) {
        float m = _v.Magnitude();
        return m > _max && m > 0.0f ? _v * (_max / m) : _v;
    }
};
inline Vector2 operator*(float _s, Vector2 _v) { return _v * _s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float _x, float _y, float _z) : x(_x), y(_y), z(_z) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    float& operator[](int _i) { return (&x)[_i]; }
    float operator[](int _i) const { return (&x)[_i]; }

    Vector3 operator+(Vector3 _o) const { return {x + _o.x, y + _o.y, z + _o.z}; }
    Vector3 operator-(Vector3 _o) const { return {x - _o.x, y - _o.y, z - _o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float _s) const { return {x * _s, y * _s, z * _s}; }
    Vector3 operator/(float _s) const { return {x / _s, y / _s, z / _s}; }
    Vector3& operator+=(Vector3 _o) { x += _o.x; y += _o.y; z += _o.z; return *this; }
    Vector3& operator-=(Vector3 _o) { x -= _o.x; y -= _o.y; z -= _o.z; return *this; }
    Vector3& operator*=(float _s) { x *= _s; y *= _s; z *= _s; return *this; }
    Vector3& operator/=(float _s) { x /= _s; y /= _s; z /= _s; return *this; }
    bool operator==(Vector3 _o) const { return (*this - _o).SqrMagnitude() < 1e-10f; }
    bool operator!=(Vector3 _o) const { return !(*this == _o); }

    static float Dot(Vector3 _a, Vector3 _b) { return _a.x * _b.x + _a.y * _b.y + _a.z * _b.z; }
    static Vector3 Cross(Vector3 _a, Vector3 _b) {
        return {_a.y * _b.z - _a.z * _b.y, _a.z * _b.x - _a.x * _b.z, _a.x * _b.y - _a.y * _b.x};
    }
    static float Distance(Vector3 _a, Vector3 _b) { return (_a - _b).Magnitude(); }
    static Vector3 Lerp(Vector3 _a, Vector3 _b, float _t) { return _a + (_b - _a) * Mathf::Clamp01(_t); }
    static Vector3 LerpUnclamped(Vector3 _a, Vector3 _b, float _t) { return _a + (_b - _a) * _t; }
    static Vector3 Scale(Vector3 _a, Vector3 _b) { return {_a.x * _b.x, _a.y * _b.y, _a.z * _b.z}; }
    static Vector3 Min(Vector3 _a, Vector3 _b) { return {std::min(_a.x, _b.x), std::min(_a.y, _b.y), std::min(_a.z, _b.z)}; }
    static Vector3 Max(Vector3 _a, Vector3 _b) { return {std::max(_a.x, _b.x), std::max(_a.y, _b.y), std::max(_a.z, _b.z)}; }
    static Vector3 ClampMagnitude(Vector3 _v, float _max) {
        float m = _v.Magnitude();
        return m > _max && m > 0.0f ? _v * (_max / m) : _v;
    }
    static Vector3 MoveTowards(Vector3 _current, Vector3 _target, float _maxDelta) {
        Vector3 d = _target - _current;
        float m = d.Magnitude();
        if (m <= _maxDelta || m == 0.0f) return _target;
        return _current + d * (_maxDelta / m);
    }
    static Vector3 ProjectOnPlane(Vector3 _v, Vector3 _normal) {
        float n2 = _normal.SqrMagnitude();
        return n2 < 1e-12f ? _v : _v - _normal * (Dot(_v, _normal) / n2);
    }
};
inline Vector3 operator*(float _s, Vector3 _v) { return _v * _s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float _x, float _y, float _z, float _w) : x(_x), y(_y), z(_z), w(_w) {}
    Vector4 operator+(Vector4 _o) const { return {x + _o.x, y + _o.y, z + _o.z, w + _o.w}; }
    Vector4 operator-(Vector4 _o) const { return {x - _o.x, y - _o.y, z - _o.z, w - _o.w}; }
    Vector4 operator*(float _s) const { return {x * _s, y * _s, z * _s, w * _s}; }
    float& operator[](int _i) { return (&x)[_i]; }
    float operator[](int _i) const { return (&x)[_i]; }
    bool operator==(Vector4 _o) const {
        Vector4 d = *this - _o;
        return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < 1e-10f;
    }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float _x, float _y, float _z, float _w) : x(_x), y(_y), z(_z), w(_w) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    Quaternion operator*(Quaternion _o) const {
        return {w * _o.x + x * _o.w + y * _o.z - z * _o.y,
                w * _o.y - x * _o.z + y * _o.w + z * _o.x,
                w * _o.z + x * _o.y - y * _o.x + z * _o.w,
                w * _o.w - x * _o.x - y * _o.y - z * _o.z};
    }
    Vector3 operator*(Vector3 _v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vector3 q(x, y, z);
        Vector3 t = Vector3::Cross(q, _v) * 2.0f;
        return _v + t * w + Vector3::Cross(q, t);
    }
    // Exact component equality: rotations compare approximately with Angle().
    bool operator==(Quaternion _o) const { return x == _o.x && y == _o.y && z == _o.z && w == _o.w; }

    Quaternion Normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        return m > 1e-5f ? Quaternion(x / m, y / m, z / m, w / m) : identity();
    }
    Quaternion Inverse() const { return {-x, -y, -z, w}; }

    // Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const;

    static float Dot(Quaternion _a, Quaternion _b) { return _a.x * _b.x + _a.y * _b.y + _a.z * _b.z + _a.w * _b.w; }
    static Quaternion AngleAxis(float _degrees, Vector3 _axis);
    // Roll about z first, then pitch about x, then yaw about y.
    static Quaternion Euler(float _pitch, float _yaw, float _roll);
    static Quaternion Euler(Vector3 _e) { return Euler(_e.x, _e.y, _e.z); }
    // Rotation whose forward (+z) points along `_forward` and whose up leans to `_up`.
    // A zero forward gives the identity.
    static Quaternion LookRotation(Vector3 _forward, Vector3 _up = Vector3::up());
    // Normalised linear blend along the shorter arc, `_t` clamped to [0, 1].
    static Quaternion Lerp(Quaternion _a, Quaternion _b, float _t);
    static Quaternion Slerp(Quaternion _a, Quaternion _b, float _t);
    static Quaternion FromToRotation(Vector3 _from, Vector3 _to);
    static Quaternion RotateTowards(Quaternion _from, Quaternion _to, float _maxDegrees);
    // Angle in degrees between two rotations.
    static float Angle(Quaternion _a, Quaternion _b);
};

struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major

    static Matrix4x4 identity() { return {}; }
    float& At(int _row, int _col) { return m[_col * 4 + _row]; }
    float At(int _row, int _col) const { return m[_col * 4 + _row]; }

    Matrix4x4 operator*(const Matrix4x4& _o) const;
    Vector4 operator*(Vector4 _v) const;
    Vector3 MultiplyPoint(Vector3 _p) const;        // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 _p) const;     // affine
    Vector3 MultiplyVector(Vector3 _v) const;
    Matrix4x4 Inverse() const;
    Matrix4x4 Transposed() const;

    static Matrix4x4 TRS(Vector3 _pos, Quaternion _rot, Vector3 _scale);
    static Matrix4x4 Translate(Vector3 _pos);
    static Matrix4x4 Rotate(Quaternion _rot);
    static Matrix4x4 Scale(Vector3 _scale);
    // Right-handed clip space for a left-handed (z forward) view: the camera looks along +z.
    static Matrix4x4 Perspective(float _fovYDegrees, float _aspect, float _near, float _far);
    static Matrix4x4 Ortho(float _left, float _right, float _bottom, float _top, float _near, float _far);
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float _r, float _g, float _b, float _a = 1.0f) : r(_r), g(_g), b(_b), a(_a) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }

    Color operator*(Color _o) const { return {r * _o.r, g * _o.g, b * _o.b, a * _o.a}; }
    Color operator*(float _s) const { return {r * _s, g * _s, b * _s, a * _s}; }
    Color operator+(Color _o) const { return {r + _o.r, g + _o.g, b + _o.b, a + _o.a}; }
    bool operator==(Color _o) const { return r == _o.r && g == _o.g && b == _o.b && a == _o.a; }
    static Color Lerp(Color _a, Color _b, float _t) {
        float t = Mathf::Clamp01(_t);
        return {_a.r + (_b.r - _a.r) * t, _a.g + (_b.g - _a.g) * t, _a.b + (_b.b - _a.b) * t, _a.a + (_b.a - _a.a) * t};
    }
    // 0xRRGGBB or 0xRRGGBBAA written as a hex string without '#'.
    static bool TryParseHex(const char* _hex, int _len, Color& _out);
};

}  // namespace engine
