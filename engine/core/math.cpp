/*
 * Builds rotations and matrices, takes them apart again, and reads colours from hex text. Nothing
 * is stored between calls, so there is no call order to keep. Quaternion builders check for
 * directions too short to normalise and fall back to the identity; the blends flip one operand's
 * sign when needed and normalise their result. RotateTowards measures with Angle and moves with
 * Slerp, which hands close pairs to Lerp. Matrix builders start from the default identity and
 * write only the entries that differ, so that default must stay.
 */
#include "engine/core/math.h"

#include <cctype>

namespace engine {

namespace {

// Negative angles wrap upwards: -90 gives floor(-0.25) = -1 turn, so -90 + 360 = 270.
float WrapDegrees(float _deg) {
    float d = Mathf::Repeat(_deg, 360.0f);
    // Round-off just below 360 reads as 0, so callers see [0, 360).
    return d >= 359.9999f ? 0.0f : d;
}

// The three vectors must be unit length and mutually perpendicular, with Cross(_r, _u) equal to
// _f; otherwise the matrix is no rotation and the result is meaningless.
Quaternion FromBasis(Vector3 _r, Vector3 _u, Vector3 _f) {
    // Columns are right, up, forward.
    float m00 = _r.x, m01 = _u.x, m02 = _f.x;
    float m10 = _r.y, m11 = _u.y, m12 = _f.y;
    float m20 = _r.z, m21 = _u.z, m22 = _f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // The trace equals 4w² - 1, so a positive one means |w| is above 0.5 and is good to divide by.
    // The other branches solve for x, y or z first, whichever has the largest diagonal entry, so s
    // stays well away from zero. A half turn about y has diagonal (-1, 1, -1): the y branch gets s
    // = 4, y = 1 and w = 0.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

int HexDigit(char _c) {
    if (_c >= '0' && _c <= '9') return _c - '0';
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    _c = static_cast<char>(std::tolower(static_cast<unsigned char>(_c)));
    if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
    return -1;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float _degrees, Vector3 _axis) {
    Vector3 n = _axis.Normalized();
    // An axis too short to normalise has no direction, so the turn is dropped whatever the angle.
    if (n.SqrMagnitude() == 0.0f) return identity();
    float half = _degrees * Mathf::Deg2Rad * 0.5f;
    float s = Mathf::Sin(half);
    return {n.x * s, n.y * s, n.z * s, Mathf::Cos(half)};
}

Quaternion Quaternion::Euler(float _pitch, float _yaw, float _roll) {
    // Extrinsic z, then x, then y: q = qy * qx * qz.
    float hx = _pitch * Mathf::Deg2Rad * 0.5f;
    float hy = _yaw * Mathf::Deg2Rad * 0.5f;
    float hz = _roll * Mathf::Deg2Rad * 0.5f;
    Quaternion qx(Mathf::Sin(hx), 0, 0, Mathf::Cos(hx));
    Quaternion qy(0, Mathf::Sin(hy), 0, Mathf::Cos(hy));
    Quaternion qz(0, 0, Mathf::Sin(hz), Mathf::Cos(hz));
    // EulerAngles reads its matrix entries on the assumption of this product order; change one and
    // the other must follow.
    return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
    // For R = Ry * Rx * Rz: m12 = -sin(x), m02 = sin(y)cos(x), m22 = cos(y)cos(x),
    // m10 = cos(x)sin(z), m11 = cos(x)cos(z).
    float m02 = 2.0f * (x * z + w * y);
    float m12 = 2.0f * (y * z - w * x);
    float m22 = 1.0f - 2.0f * (x * x + y * y);
    float m10 = 2.0f * (x * y + w * z);
    float m11 = 1.0f - 2.0f * (x * x + z * z);
    // Round-off can push the sine slightly past 1, outside the domain of arcsine.
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float pitch = Mathf::Asin(sx);
    float yaw, roll;
    // Past this limit the pitch is within about 0.26 degrees of straight up or down. cos(x) is
    // then almost zero, so both arguments of each atan2 below would be mostly round-off.
    if (std::fabs(sx) < 0.99999f) {
        yaw = Mathf::Atan2(m02, m22);
        roll = Mathf::Atan2(m10, m11);
    } else {
        // Gimbal lock: put all of the remaining turn into yaw.
        float m00 = 1.0f - 2.0f * (y * y + z * z);
        float m20 = 2.0f * (x * z - w * y);
        // With roll taken as zero, the first column is (cos(y), 0, -sin(y)), which still gives a
        // well-defined yaw.
        yaw = Mathf::Atan2(-m20, m00);
        roll = 0.0f;
    }
    // Pitch comes from arcsine, so it lies within 90 degrees of level before wrapping: -30 reads
    // as 330. A pitch of 100 comes back as 80 with yaw and roll each turned by 180, the same
    // rotation in other numbers.
    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg), WrapDegrees(roll * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 _forward, Vector3 _up) {
    Vector3 f = _forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(_up, f).Normalized();
    // An up parallel to the forward gives no right vector, as when looking straight up with the
    // default up. The shortest turn from +z is used instead, and _up has no further say.
    if (r.SqrMagnitude() == 0.0f) return FromToRotation(Vector3::forward(), f);
    // Up is rebuilt from the other two, since _up need not be perpendicular to the forward and
    // FromBasis needs it to be.
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::Lerp(Quaternion _a, Quaternion _b, float _t) {
    float t = Mathf::Clamp01(_t);
    // q and -q are the same rotation. Without the flip the blend could take the long way round, or
    // pass near zero length, where Normalized gives the identity.
    if (Dot(_a, _b) < 0.0f) _b = {-_b.x, -_b.y, -_b.z, -_b.w};
    Quaternion q(_a.x + (_b.x - _a.x) * t, _a.y + (_b.y - _a.y) * t, _a.z + (_b.z - _a.z) * t,
                 _a.w + (_b.w - _a.w) * t);
    return q.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion _a, Quaternion _b, float _t) {
    float t = Mathf::Clamp01(_t);
    float d = Dot(_a, _b);
    if (d < 0.0f) {
        _b = {-_b.x, -_b.y, -_b.z, -_b.w};
        d = -d;
    }
    // Here theta is below about 1.8 degrees, so the division by its sine would lose precision;
    // over so small an arc the straight blend is practically the same.
    if (d > 0.9995f) return Lerp(_a, _b, t);
    float theta = Mathf::Acos(d);
    float s = Mathf::Sin(theta);
    // The weights keep the turning speed even. With theta at 60 degrees and t = 0.5, both are 0.5
    // / 0.866 = 0.577.
    float wa = Mathf::Sin((1.0f - t) * theta) / s;
    float wb = Mathf::Sin(t * theta) / s;
    return Quaternion(_a.x * wa + _b.x * wb, _a.y * wa + _b.y * wb, _a.z * wa + _b.z * wb, _a.w * wa + _b.w * wb)
        .Normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 _from, Vector3 _to) {
    Vector3 a = _from.Normalized(), b = _to.Normalized();
    if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return identity();
    float d = Vector3::Dot(a, b);
    // For opposite vectors the cross product and 1 + d both vanish, leaving no axis. Any
    // perpendicular one serves for a half turn: right x a, or up x a when a itself lies along x.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // With half angle h, the cross product has length 2 sin(h)cos(h) and 1 + d is 2cos²(h), so
    // normalising leaves sin(h) and cos(h) without any trigonometry. At 90 degrees both are 1 and
    // become 0.7071.
    return Quaternion(c.x, c.y, c.z, 1.0f + d).Normalized();
}

float Quaternion::Angle(Quaternion _a, Quaternion _b) {
    // atan2 of the relative rotation stays precise near zero, where acos does not.
    Quaternion r = _a.Inverse() * _b;
    float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // Taking |w| makes q and -q count as one rotation, so the result stays within 0 to 180.
    return 2.0f * Mathf::Atan2(s, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion _from, Quaternion _to, float _maxDegrees) {
    float angle = Angle(_from, _to);
    if (angle == 0.0f) return _to;
    // 90 degrees apart with a limit of 30 gives t = 1/3. The min stops overshoot, and a negative
    // limit is clamped to 0 by Slerp, so it stays at _from.
    return Slerp(_from, _to, std::min(1.0f, _maxDegrees / angle));
}

// The right-hand matrix acts first: (A * B) * v equals A * (B * v).
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& _o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += At(row, k) * _o.At(k, c);
            r.At(row, c) = s;
        }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 _v) const {
    Vector4 r;
    for (int row = 0; row < 4; ++row)
        r[row] = At(row, 0) * _v.x + At(row, 1) * _v.y + At(row, 2) * _v.z + At(row, 3) * _v.w;
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 _p) const {
    Vector4 r = *this * Vector4(_p.x, _p.y, _p.z, 1.0f);
    // Under Perspective, w is zero for a point at the camera's own depth; such a point is returned
    // undivided.
    float w = r.w != 0.0f ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

// Skips the bottom row, so it suits matrices like those of TRS or Ortho, but not Perspective.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 _p) const {
    return {At(0, 0) * _p.x + At(0, 1) * _p.y + At(0, 2) * _p.z + At(0, 3),
            At(1, 0) * _p.x + At(1, 1) * _p.y + At(1, 2) * _p.z + At(1, 3),
            At(2, 0) * _p.x + At(2, 1) * _p.y + At(2, 2) * _p.z + At(2, 3)};
}

// Leaves out the translation column, as directions have no position. Scale still applies, so a
// unit vector may not stay unit.
Vector3 Matrix4x4::MultiplyVector(Vector3 _v) const {
    return {At(0, 0) * _v.x + At(0, 1) * _v.y + At(0, 2) * _v.z, At(1, 0) * _v.x + At(1, 1) * _v.y + At(1, 2) * _v.z,
            At(2, 0) * _v.x + At(2, 1) * _v.y + At(2, 2) * _v.z};
}

Matrix4x4 Matrix4x4::Transposed() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.At(row, c) = At(c, row);
    return r;
}

// Cofactor method: inv is filled with the adjugate, already transposed, and then divided by the
// determinant.
Matrix4x4 Matrix4x4::Inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Row 0 of the adjugate times column 0 of the matrix, reusing cofactors computed above.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A singular matrix, such as Scale with a zero component, yields the identity, with no other
    // sign of failure.
    if (det == 0.0f) return r;
    float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
    return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 _p) {
    Matrix4x4 r;
    r.At(0, 3) = _p.x;
    r.At(1, 3) = _p.y;
    r.At(2, 3) = _p.z;
    return r;
}

// _q must be of unit length; it is not normalised here, and another length would distort the
// matrix.
Matrix4x4 Matrix4x4::Rotate(Quaternion _q) {
    Matrix4x4 r;
    float x = _q.x, y = _q.y, z = _q.z, w = _q.w;
    r.At(0, 0) = 1 - 2 * (y * y + z * z);
    r.At(0, 1) = 2 * (x * y - w * z);
    r.At(0, 2) = 2 * (x * z + w * y);
    r.At(1, 0) = 2 * (x * y + w * z);
    r.At(1, 1) = 1 - 2 * (x * x + z * z);
    r.At(1, 2) = 2 * (y * z - w * x);
    r.At(2, 0) = 2 * (x * z - w * y);
    r.At(2, 1) = 2 * (y * z + w * x);
    r.At(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 _s) {
    Matrix4x4 r;
    r.At(0, 0) = _s.x;
    r.At(1, 1) = _s.y;
    r.At(2, 2) = _s.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 _pos, Quaternion _rot, Vector3 _scale) {
    Matrix4x4 r = Rotate(_rot);
    for (int row = 0; row < 3; ++row) {
        // Scaling columns rather than rows applies the scale before the rotation, giving Translate
        // * Rotate * Scale without two full products.
        r.At(row, 0) *= _scale.x;
        r.At(row, 1) *= _scale.y;
        r.At(row, 2) *= _scale.z;
    }
    r.At(0, 3) = _pos.x;
    r.At(1, 3) = _pos.y;
    r.At(2, 3) = _pos.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float _fovYDegrees, float _aspect, float _near, float _far) {
    // View space looks along +z; clip w is the view depth.
    float f = 1.0f / Mathf::Tan(_fovYDegrees * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    r.At(0, 0) = f / _aspect;
    r.At(1, 1) = f;
    // After division by w, depth maps from near..far to -1..1. With near 1 and far 3 the two
    // entries are 2 and -3: depth 1 gives (2 - 3) / 1 = -1, depth 3 gives (6 - 3) / 3 = 1.
    r.At(2, 2) = (_far + _near) / (_far - _near);
    r.At(2, 3) = -2.0f * _far * _near / (_far - _near);
    r.At(3, 2) = 1.0f;
    // Clears the 1 left by the identity, which would otherwise be added to the depth in w.
    r.At(3, 3) = 0.0f;
    return r;
}

// Maps the box linearly to -1..1 on each axis: with _l = 0 and _r = 800, x = 800 gives 2 - 1 = 1.
// Opposite bounds must differ, as their differences are divisors.
Matrix4x4 Matrix4x4::Ortho(float _l, float _r, float _b, float _t, float _n, float _f) {
    Matrix4x4 m;
    m.At(0, 0) = 2.0f / (_r - _l);
    m.At(1, 1) = 2.0f / (_t - _b);
    m.At(2, 2) = 2.0f / (_f - _n);
    m.At(0, 3) = -(_r + _l) / (_r - _l);
    m.At(1, 3) = -(_t + _b) / (_t - _b);
    m.At(2, 3) = -(_f + _n) / (_f - _n);
    return m;
}

bool Color::TryParseHex(const char* _hex, int _len, Color& _out) {
    if (_len != 6 && _len != 8) return false;
    // Six digits leave alpha at 1, fully opaque.
    float c[4] = {0, 0, 0, 1};
    for (int i = 0; i < _len / 2; ++i) {
        int hi = HexDigit(_hex[i * 2]), lo = HexDigit(_hex[i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once every digit has parsed, so on failure the caller's colour is unchanged.
    _out = {c[0], c[1], c[2], c[3]};
    return true;
}

}  // namespace engine
