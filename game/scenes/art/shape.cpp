/*
 * Generates meshes from rings of points and merges them into models. Loft, Wing and Torus hand
 * quads to AddQuad together with a rough outward direction, and AddTriangle uses it to settle
 * winding and normal. Triangles share no vertices, so surfaces are flat shaded and each corner can
 * take its own texture coordinate. Sculpt then places a part, projects its coordinates in model
 * space and passes it to the builder.
 */
#include "game/scenes/art/shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace art {

using engine::Color;
using engine::Matrix4x4;
using engine::Mesh;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vertex;

namespace {

// Appends triangle a-b-c, turning it round when its winding faces away from
// `_outward`, so generated shapes never depend on the order points came in.
void AddTriangle(Mesh& _m, Vector3 _a, Vector3 _b, Vector3 _c, Vector3 _outward) {
    Vector3 n = Vector3::Cross(_b - _a, _c - _a);
    // A negative dot product means the triangle faces inward. Swapping two corners reverses the
    // winding, and the normal has to be negated with it to stay in agreement.
    if (Vector3::Dot(n, _outward) < 0.0f) {
        std::swap(_b, _c);
        n = n * -1.0f;
    }
    n = n.Normalized();
    // Read before the vertices are appended, so it is the index of the first new one.
    const uint32_t base = static_cast<uint32_t>(_m.Vertices().size());
    _m.Vertices().push_back({_a, n, {0, 0}});
    _m.Vertices().push_back({_b, n, {1, 0}});
    _m.Vertices().push_back({_c, n, {1, 1}});
    for (uint32_t k = 0; k < 3; ++k) _m.Indices().push_back(base + k);
}

// Corners go round the edge in order, and a-c is the split. Each half gets its own normal, so the
// four points need not lie in one plane.
void AddQuad(Mesh& _m, Vector3 _a, Vector3 _b, Vector3 _c, Vector3 _d, Vector3 _outward) {
    AddTriangle(_m, _a, _b, _c, _outward);
    AddTriangle(_m, _a, _c, _d, _outward);
}

// A closed fan over a ring, facing `_outward`; skipped when the ring is a point.
void AddCap(Mesh& _m, const std::vector<Vector3>& _ring, Vector3 _centre, Vector3 _outward) {
    const size_t n = _ring.size();
    // Only the first point is measured, and the distance is squared: the limit of 1e-8 corresponds
    // to 0.0001 units.
    if ((_ring[0] - _centre).SqrMagnitude() < 1e-8f) return;
    for (size_t k = 0; k < n; ++k) AddTriangle(_m, _centre, _ring[k], _ring[(k + 1) % n], _outward);
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> _m) {
    _m->Apply();
    return _m;
}

// Airfoil outline as (fraction of chord from the leading edge, height in thicknesses),
// going over the top from the leading edge and back under it.
constexpr Vector2 AIRFOIL[] = {{0.0f, 0.0f},   {0.12f, 0.42f}, {0.35f, 0.5f},  {0.75f, 0.22f},
                               {1.0f, 0.0f},   {0.75f, -0.12f}, {0.35f, -0.3f}, {0.12f, -0.26f}};
// Derived from the table, so points can be added without touching the loop in Wing.
constexpr int AIRFOIL_POINTS = sizeof(AIRFOIL) / sizeof(AIRFOIL[0]);

// The chord runs from the leading edge towards -z. With chord 4.3, thickness 0.75 and leading edge
// 2.8, the highest point lies 0.375 above the section's y at z = 2.8 - 0.35 * 4.3 = 1.295.
std::vector<Vector3> SectionRing(const WingSection& _s) {
    std::vector<Vector3> ring;
    for (const Vector2& p : AIRFOIL)
        ring.push_back({_s.x, _s.y + p.y * _s.thickness, _s.leadingEdgeZ - p.x * _s.chord});
    return ring;
}

// A point inside the outline, used both to tell outward from inward and as the middle of the end
// caps.
Vector3 SectionCentre(const WingSection& _s) { return {_s.x, _s.y, _s.leadingEdgeZ - 0.45f * _s.chord}; }

}  // namespace

// Joins one ring per station into a tube. The list must not be empty, and neighbouring stations
// need different z: the outward direction lies across z, so a wall between rings at equal z could
// not be oriented by it.
std::shared_ptr<Mesh> Loft(const std::vector<Station>& _stations, int _sides, float _roundness) {
    auto m = std::make_shared<Mesh>("Loft");
    _sides = std::max(3, _sides);
    std::vector<std::vector<Vector3>> rings;
    for (const Station& s : _stations) {
        std::vector<Vector3> ring;
        for (int k = 0; k < _sides; ++k) {
            // Start at the bottom so a flat-bottomed side count keeps a keel line.
            const float a = 2.0f * engine::Mathf::PI * (static_cast<float>(k) / static_cast<float>(_sides)) -
                            engine::Mathf::PI * 0.5f;
            const float c = engine::Mathf::Cos(a), sn = engine::Mathf::Sin(a);
            // The exponent shapes the section: 1 gives an ellipse, and smaller values push it
            // towards a box, as 0.707 becomes 0.841 at 0.5. The power is taken of the magnitude
            // and the sign restored, because a negative base with a fractional exponent yields
            // NaN.
            const float cx = std::copysign(std::pow(std::fabs(c), _roundness), c);
            const float sy = std::copysign(std::pow(std::fabs(sn), _roundness), sn);
            ring.push_back({s.x + cx * s.halfWidth, s.y + sy * s.halfHeight, s.z});
        }
        rings.push_back(std::move(ring));
    }
    // Written as i + 1 < size because size - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int k = 0; k < _sides; ++k) {
            const size_t k1 = static_cast<size_t>((k + 1) % _sides);
            const size_t k0 = static_cast<size_t>(k);
            const Vector3 a = rings[i][k0], b = rings[i][k1], c = rings[i + 1][k1], d = rings[i + 1][k0];
            const Station& s0 = _stations[i];
            const Station& s1 = _stations[i + 1];
            const Vector3 axis = (Vector3(s0.x, s0.y, s0.z) + Vector3(s1.x, s1.y, s1.z)) * 0.5f;
            const Vector3 centre = (a + b + c + d) * 0.25f;
            AddQuad(*m, a, b, c, d, centre - axis);
        }
    const Station& first = _stations.front();
    const Station& last = _stations.back();
    AddCap(*m, rings.front(), {first.x, first.y, first.z}, Vector3::back());
    AddCap(*m, rings.back(), {last.x, last.y, last.z}, Vector3::forward());
    return Finish(m);
}

std::shared_ptr<Mesh> Wing(const std::vector<WingSection>& _sections) {
    auto m = std::make_shared<Mesh>("Wing");
    std::vector<std::vector<Vector3>> rings;
    for (const WingSection& s : _sections) rings.push_back(SectionRing(s));
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const Vector3 axis = (SectionCentre(_sections[i]) + SectionCentre(_sections[i + 1])) * 0.5f;
        for (int k = 0; k < AIRFOIL_POINTS; ++k) {
            const size_t k0 = static_cast<size_t>(k), k1 = static_cast<size_t>((k + 1) % AIRFOIL_POINTS);
            const Vector3 a = rings[i][k0], b = rings[i][k1], c = rings[i + 1][k1], d = rings[i + 1][k0];
            Vector3 outward = (a + b + c + d) * 0.25f - axis;
            outward.x = 0.0f;  // the surface faces up, down, fore or aft, never along the span
            AddQuad(*m, a, b, c, d, outward);
        }
    }
    // The first cap faces -x and the last +x, so sections must be listed in order of rising x.
    AddCap(*m, rings.front(), SectionCentre(_sections.front()), Vector3::left());
    AddCap(*m, rings.back(), SectionCentre(_sections.back()), Vector3::right());
    return Finish(m);
}

// The ring lies flat in the xz plane around the y axis. Fewer than three segments or sides are
// raised to three.
std::shared_ptr<Mesh> Torus(float _major, float _minor, int _segments, int _sides) {
    auto m = std::make_shared<Mesh>("Torus");
    _segments = std::max(3, _segments);
    _sides = std::max(3, _sides);
    auto point = [&](int _i, int _j, Vector3* _centre) {
        const float a = 2.0f * engine::Mathf::PI * static_cast<float>(_i) / static_cast<float>(_segments);
        const float b = 2.0f * engine::Mathf::PI * static_cast<float>(_j) / static_cast<float>(_sides);
        const Vector3 out(engine::Mathf::Cos(a), 0.0f, engine::Mathf::Sin(a));
        if (_centre) *_centre = out * _major;
        // Steps out to the tube's centre line, then round the tube: with radii 2 and 0.5, point
        // (0, 0) is at x = 2.5.
        return out * (_major + engine::Mathf::Cos(b) * _minor) + Vector3(0, engine::Mathf::Sin(b) * _minor, 0);
    };
    for (int i = 0; i < _segments; ++i)
        for (int j = 0; j < _sides; ++j) {
            Vector3 c0, c1;
            const Vector3 a = point(i, j, &c0), b = point(i + 1, j, &c1);
            const Vector3 c = point(i + 1, j + 1, nullptr), d = point(i, j + 1, nullptr);
            // Outward is measured from the tube's own centre line; measuring from the torus centre
            // would turn the inner wall the wrong way.
            AddQuad(*m, a, b, c, d, (a + b + c + d) * 0.25f - (c0 + c1) * 0.5f);
        }
    return Finish(m);
}

std::shared_ptr<Mesh> MirroredX(const Mesh& _mesh) {
    auto m = std::make_shared<Mesh>(_mesh.GetName() + "_mirrored");
    for (Vertex v : _mesh.Vertices()) {
        v.position.x = -v.position.x;
        v.normal.x = -v.normal.x;
        m->Vertices().push_back(v);
    }
    const auto& idx = _mesh.Indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        m->Indices().push_back(idx[t]);
        // Mirroring reverses the winding, so the last two corners trade places to keep the
        // triangle facing the way its normal does.
        m->Indices().push_back(idx[t + 2]);
        m->Indices().push_back(idx[t + 1]);
    }
    return Finish(m);
}

// Adds up the signed tetrahedra between the origin and each triangle. For a closed mesh the total
// is its volume wherever the origin lies, and reversing the winding flips the sign.
float SignedVolume(const Mesh& _mesh) {
    const auto& v = _mesh.Vertices();
    const auto& idx = _mesh.Indices();
    double volume = 0.0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vector3 a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
        volume += static_cast<double>(Vector3::Dot(a, Vector3::Cross(b, c))) / 6.0;
    }
    return static_cast<float>(volume);
}

namespace {

// A copy of `_part` moved by `_placement`, normals included.
Mesh Placed(const Mesh& _part, const Matrix4x4& _placement) {
    Mesh placed;
    // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
    // turns the direction (1, 1, 0) into (0.5, 1, 0). The placement must therefore be invertible.
    const Matrix4x4 normalMatrix = _placement.Inverse().Transposed();
    for (Vertex v : _part.Vertices()) {
        v.position = _placement.MultiplyPoint3x4(v.position);
        v.normal = normalMatrix.MultiplyVector(v.normal).Normalized();
        placed.Vertices().push_back(v);
    }
    // Indices are copied as they are, so a placement that mirrors would leave the winding
    // reversed; AddMirrored goes through MirroredX for that reason.
    placed.Indices() = _part.Indices();
    return placed;
}

}  // namespace

Sculpt& Sculpt::Add(const Mesh& _part, const Matrix4x4& _placement, Color _color, const UvMap& _uv) {
    // Placed here rather than by the builder, so the projection sees model-space positions.
    Mesh placed = Placed(_part, _placement);
    // With an empty map the part keeps its own texture coordinates.
    if (_uv)
        for (Vertex& v : placed.Vertices()) v.uv = _uv(v.position, v.normal);
    builder_.Add(placed, Matrix4x4::identity(), _color);
    return *this;
}

Sculpt& Sculpt::Add(const Mesh& _part, Vector3 _position, Quaternion _rotation, Vector3 _scale, Color _color,
                    const UvMap& _uv) {
    return Add(_part, Matrix4x4::TRS(_position, _rotation, _scale), _color, _uv);
}

Sculpt& Sculpt::AddMirrored(const Mesh& _part, const Matrix4x4& _placement, Color _color, const UvMap& _uv) {
    Add(_part, _placement, _color, _uv);
    // Mirrors after placing, across the model's x = 0 plane, so a part placed at x = 5 gets its
    // twin at -5. The map runs again on the mirrored positions, giving the twin its own place on
    // the wing texture.
    return Add(*MirroredX(Placed(_part, _placement)), Matrix4x4::identity(), _color, _uv);
}

}  // namespace art
