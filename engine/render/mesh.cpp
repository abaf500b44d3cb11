/*
 * Builds triangle meshes on the CPU and keeps the version count that marks their data as changed.
 * The shape functions clamp their counts, push vertices and indices directly or through AddQuad,
 * Lathe and AddCap, then end in Finish, whose Apply measures the bounds and raises the version.
 * MeshBuilder gathers transformed, tinted copies of parts, can split them into facets, and gives
 * out a copy through Build. Code that edits a mesh through its accessors has to call Apply or
 * MarkChanged afterwards, since the accessors leave the version alone. Destroying a mesh goes
 * through the current Services, so these must still exist then.
 */
#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/render/gpu_device.h"
#include "engine/scene/services.h"

namespace engine {

// Absolute values give the farthest reach along each axis, whichever corner supplies it, and keep
// extents from going negative when the matrix mirrors. With extents (1, 1, 1) turned 45 degrees
// about y, the x extent becomes 0.707 + 0.707 = 1.414.
RenderBounds RenderBounds::Transformed(const Matrix4x4& _m) const {
    Vector3 c = _m.MultiplyPoint3x4(center);
    Vector3 e;
    for (int r = 0; r < 3; ++r)
        e[r] = std::fabs(_m.At(r, 0)) * extents.x + std::fabs(_m.At(r, 1)) * extents.y +
               std::fabs(_m.At(r, 2)) * extents.z;
    return {c, e};
}

Mesh::~Mesh() { Services::Current().Gpu().ReleaseMesh(*this); }

// Leaves the GPU handles and the version at their defaults, so two meshes don't hold the same
// buffers and release them twice.
Mesh::Mesh(const Mesh& _o)
    : dynamic(_o.dynamic), name_(_o.name_), vertices_(_o.vertices_), indices_(_o.indices_), bounds_(_o.bounds_) {}

Mesh& Mesh::operator=(const Mesh& _o) {
    if (this == &_o) return *this;
    dynamic = _o.dynamic;
    name_ = _o.name_;
    vertices_ = _o.vertices_;
    indices_ = _o.indices_;
    bounds_ = _o.bounds_;
    // The GPU handles stay with this mesh, so its own version moves on; taking over the other's
    // number could match gpuVersion and hide the change.
    ++version_;
    return *this;
}

void Mesh::Apply() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        // Starting from a real vertex, not from zero, keeps the origin out of a box that lies away
        // from it.
        Vector3 lo = vertices_[0].position, hi = lo;
        for (const Vertex& v : vertices_) {
            lo = Vector3::Min(lo, v.position);
            hi = Vector3::Max(hi, v.position);
        }
        bounds_ = RenderBounds::FromMinMax(lo, hi);
    }
    ++version_;
}

void Mesh::Clear() {
    vertices_.clear();
    indices_.clear();
    ++version_;
}

namespace {

// Appends a quad a-b-c-d (in the front-face winding) with one normal.
void AddQuad(Mesh& _m, Vector3 _a, Vector3 _b, Vector3 _c, Vector3 _d, Vector3 _n) {
    auto& v = _m.Vertices();
    auto& i = _m.Indices();
    // Read before the pushes, so the pattern lands on this quad's own vertices: with 8 already
    // stored, the indices are 8, 9, 10, 8, 10, 11.
    uint32_t base = static_cast<uint32_t>(v.size());
    v.push_back({_a, _n, {0, 0}});
    v.push_back({_b, _n, {0, 1}});
    v.push_back({_c, _n, {1, 1}});
    v.push_back({_d, _n, {1, 0}});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) i.push_back(base + k);
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> _m) {
    _m->Apply();
    return _m;
}

// A surface of revolution about y: `_profile` gives (radius, height) from bottom
// to top; smooth normals from the profile's slope, UVs wrap around.
std::shared_ptr<Mesh> Lathe(const char* _name, const std::vector<Vector2>& _profile, int _segments) {
    auto m = std::make_shared<Mesh>(_name);
    const int rows = static_cast<int>(_profile.size());
    for (int r = 0; r < rows; ++r) {
        // A row's slope comes from the rows on both sides of it; the first and last row stand in
        // for their absent neighbour.
        Vector2 prev = _profile[static_cast<size_t>(std::max(0, r - 1))];
        Vector2 next = _profile[static_cast<size_t>(std::min(rows - 1, r + 1))];
        Vector2 tangent = (next - prev).Normalized();
        // Runs one past the last segment: the seam repeats the first position with u = 1, so the
        // texture doesn't run backwards across the last strip.
        for (int s = 0; s <= _segments; ++s) {
            float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(_segments);
            Vector3 dir(Mathf::Cos(a), 0.0f, Mathf::Sin(a));
            // Turns the profile's tangent a quarter turn outwards. For a cone of radius 0.5 and
            // height 1 the tangent is (-0.447, 0.894), so the normal points 0.894 outwards and
            // 0.447 up.
            Vector3 n = Vector3(dir.x * tangent.y, -tangent.x, dir.z * tangent.y).Normalized();
            if (n == Vector3::zero()) n = Vector3(0, tangent.x >= 0 ? -1.0f : 1.0f, 0);
            Vector3 p(dir.x * _profile[static_cast<size_t>(r)].x, _profile[static_cast<size_t>(r)].y,
                      dir.z * _profile[static_cast<size_t>(r)].x);
            // Dividing by rows - 1 means that a profile needs at least two points.
            m->Vertices().push_back({p, n, {static_cast<float>(s) / static_cast<float>(_segments),
                                            static_cast<float>(r) / static_cast<float>(rows - 1)}});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(_segments + 1);
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < _segments; ++s) {
            // With 12 segments the stride is 13, so r = 1, s = 2 gives a = 15, b = 16, c = 28, d =
            // 29. The triangles face outwards because the rows climb; a profile listed from top to
            // bottom would turn them inside out.
            uint32_t a = static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            uint32_t b = a + 1, c = a + stride, d = c + 1;
            // Degenerate rings (radius 0 at a pole) still give valid, zero-area triangles.
            for (uint32_t k : {a, c, d, a, d, b}) m->Indices().push_back(k);
        }
    return m;
}

// A flat disc at height `_y` facing up or down.
void AddCap(Mesh& _m, float _radius, float _y, int _segments, bool _up) {
    // The rim gets vertices of its own, because the side's carry sideways normals; this keeps the
    // edge sharp.
    auto& v = _m.Vertices();
    uint32_t centre = static_cast<uint32_t>(v.size());
    Vector3 n(0, _up ? 1.0f : -1.0f, 0);
    v.push_back({{0, _y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= _segments; ++s) {
        float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(_segments);
        v.push_back({{Mathf::Cos(a) * _radius, _y, Mathf::Sin(a) * _radius}, n,
                     {0.5f + 0.5f * Mathf::Cos(a), 0.5f + 0.5f * Mathf::Sin(a)}});
    }
    for (int s = 0; s < _segments; ++s) {
        uint32_t a = centre + 1 + static_cast<uint32_t>(s), b = a + 1;
        // Angles run from +x towards +z, so centre, a, b faces down, and the upper cap swaps the
        // last two.
        if (_up) {
            for (uint32_t k : {centre, b, a}) _m.Indices().push_back(k);
        } else {
            for (uint32_t k : {centre, a, b}) _m.Indices().push_back(k);
        }
    }
}

}  // namespace

namespace Primitives {

std::shared_ptr<Mesh> Box(Vector3 _size) {
    auto m = std::make_shared<Mesh>("Box");
    Vector3 h = _size * 0.5f;
    // Corners 0 to 3 lie at -z and 4 to 7 repeat them at +z. Faces share positions but not
    // vertices, 24 in all, so each keeps its flat normal.
    Vector3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                    {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    AddQuad(*m, p[0], p[3], p[2], p[1], Vector3::back());
    AddQuad(*m, p[5], p[6], p[7], p[4], Vector3::forward());
    AddQuad(*m, p[4], p[7], p[3], p[0], Vector3::left());
    AddQuad(*m, p[1], p[2], p[6], p[5], Vector3::right());
    AddQuad(*m, p[3], p[7], p[6], p[2], Vector3::up());
    AddQuad(*m, p[4], p[0], p[1], p[5], Vector3::down());
    return Finish(m);
}

std::shared_ptr<Mesh> Sphere(float _radius, int _segments, int _rings) {
    _segments = std::max(3, _segments);
    // A single ring would give just the two poles and no surface; two is the least that has an
    // equator.
    _rings = std::max(2, _rings);
    std::vector<Vector2> profile;
    for (int r = 0; r <= _rings; ++r) {
        float a = Mathf::PI * (static_cast<float>(r) / static_cast<float>(_rings) - 0.5f);
        profile.push_back({Mathf::Cos(a) * _radius, Mathf::Sin(a) * _radius});
    }
    auto m = Lathe("Sphere", profile, _segments);
    // The profile's slope at the poles is horizontal: point the normals straight out.
    for (Vertex& v : m->Vertices()) v.normal = v.position.Normalized();
    return Finish(m);
}

std::shared_ptr<Mesh> Cylinder(float _radius, float _height, int _segments) {
    _segments = std::max(3, _segments);
    float h = _height * 0.5f;
    auto m = Lathe("Cylinder", {{_radius, -h}, {_radius, h}}, _segments);
    AddCap(*m, _radius, h, _segments, true);
    AddCap(*m, _radius, -h, _segments, false);
    return Finish(m);
}

std::shared_ptr<Mesh> Cone(float _radius, float _height, int _segments) {
    _segments = std::max(3, _segments);
    float h = _height * 0.5f;
    // The apex row has radius 0 but still holds one vertex per column, so each keeps the sloped
    // normal of its own direction.
    auto m = Lathe("Cone", {{_radius, -h}, {0.0f, h}}, _segments);
    AddCap(*m, _radius, -h, _segments, false);
    return Finish(m);
}

std::shared_ptr<Mesh> Capsule(float _radius, float _height, int _segments, int _capRings) {
    _segments = std::max(3, _segments);
    _capRings = std::max(1, _capRings);
    // Half the straight part. Height 2 and radius 0.5 give 0.5, so the caps end at -1 and 1; a
    // height below the diameter gives 0, and the shape becomes a sphere of the full radius.
    float half = std::max(0.0f, _height * 0.5f - _radius);
    std::vector<Vector2> profile;
    for (int r = 0; r <= _capRings; ++r) {
        float a = Mathf::PI * 0.5f * (static_cast<float>(r) / static_cast<float>(_capRings) - 1.0f);
        profile.push_back({Mathf::Cos(a) * _radius, Mathf::Sin(a) * _radius - half});
    }
    for (int r = 0; r <= _capRings; ++r) {
        float a = Mathf::PI * 0.5f * static_cast<float>(r) / static_cast<float>(_capRings);
        profile.push_back({Mathf::Cos(a) * _radius, Mathf::Sin(a) * _radius + half});
    }
    auto m = Lathe("Capsule", profile, _segments);
    for (Vertex& v : m->Vertices()) {
        // The nearest point on the straight part's axis: normals come out level along the side and
        // radial on the caps.
        Vector3 c(0, Mathf::Clamp(v.position.y, -half, half), 0);
        v.normal = (v.position - c).Normalized();
        if (v.normal == Vector3::zero()) v.normal = Vector3(0, Mathf::Sign(v.position.y), 0);
    }
    return Finish(m);
}

std::shared_ptr<Mesh> GridPlane(float _size, int _cells, float _uvRepeat) {
    _cells = std::max(1, _cells);
    auto m = std::make_shared<Mesh>("GridPlane");
    // Size 10 with 10 cells gives a step of 1 from -5 to 5, and 11 x 11 = 121 vertices.
    const float step = _size / static_cast<float>(_cells);
    const float origin = -_size * 0.5f;
    for (int z = 0; z <= _cells; ++z)
        for (int x = 0; x <= _cells; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(_cells);
            float v = static_cast<float>(z) / static_cast<float>(_cells);
            m->Vertices().push_back({{origin + step * static_cast<float>(x), 0.0f, origin + step * static_cast<float>(z)},
                                     Vector3::up(),
                                     {u * _uvRepeat, v * _uvRepeat}});
        }
    const uint32_t stride = static_cast<uint32_t>(_cells + 1);
    for (int z = 0; z < _cells; ++z)
        for (int x = 0; x < _cells; ++x) {
            uint32_t a = static_cast<uint32_t>(z) * stride + static_cast<uint32_t>(x);
            uint32_t b = a + 1, c = a + stride, d = c + 1;
            for (uint32_t k : {a, c, d, a, d, b}) m->Indices().push_back(k);
        }
    return Finish(m);
}

}  // namespace Primitives

MeshBuilder& MeshBuilder::Add(const Mesh& _part, const Matrix4x4& _transform, Color _color) {
    // The part's indices count from 0, so they are shifted past the vertices gathered so far.
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    // Directions under non-uniform scale need the inverse transpose.
    const Matrix4x4 normalMatrix = _transform.Inverse().Transposed();
    for (Vertex v : _part.Vertices()) {
        v.position = _transform.MultiplyPoint3x4(v.position);
        v.normal = normalMatrix.MultiplyVector(v.normal).Normalized();
        v.color = v.color * _color;
        vertices_.push_back(v);
    }
    for (uint32_t i : _part.Indices()) indices_.push_back(base + i);
    return *this;
}

MeshBuilder& MeshBuilder::Add(const Mesh& _part, Vector3 _position, Quaternion _rotation, Vector3 _scale, Color _color) {
    return Add(_part, Matrix4x4::TRS(_position, _rotation, _scale), _color);
}

MeshBuilder& MeshBuilder::Flatten() {
    std::vector<Vertex> flat;
    flat.reserve(indices_.size());
    // Reads through the old indices, so both arrays stay untouched until the loop ends. One or two
    // leftover indices at the end are dropped.
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        Vertex a = vertices_[indices_[t]], b = vertices_[indices_[t + 1]], c = vertices_[indices_[t + 2]];
        Vector3 n = Vector3::Cross(b.position - a.position, c.position - a.position).Normalized();
        // A triangle without area has no face normal, so it keeps that of its first corner.
        if (n == Vector3::zero()) n = a.normal;
        a.normal = b.normal = c.normal = n;
        flat.push_back(a);
        flat.push_back(b);
        flat.push_back(c);
    }
    vertices_ = std::move(flat);
    indices_.resize(vertices_.size());
    for (size_t i = 0; i < indices_.size(); ++i) indices_[i] = static_cast<uint32_t>(i);
    return *this;
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string _name) const {
    auto m = std::make_shared<Mesh>(std::move(_name));
    // Copies the arrays, so the builder can go on adding parts without changing this mesh.
    m->Vertices() = vertices_;
    m->Indices() = indices_;
    m->Apply();
    return m;
}

}  // namespace engine
