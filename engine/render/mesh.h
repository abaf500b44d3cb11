// Triangle meshes built in code: vertex arrays on the CPU, uploaded lazily by
// the GL backend when their version changes (so meshes are made, merged and
// measured headless). Primitives are centred on the origin with unit size
// unless told otherwise; outward faces wind so that cross(b - a, c - a) points
// along the face normal (the backend treats that as the front face).
// MeshBuilder merges parts with their own transforms and vertex colours into one
// mesh, which is how the low-poly models are made: one draw call per model part.
// Nothing here calls GL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color color = Color::white();
};

struct RenderBounds {
    Vector3 center;
    Vector3 extents;  // half sizes

    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    // The axis-aligned box around this one after `_m`.
    RenderBounds Transformed(const Matrix4x4& _m) const;
    static RenderBounds FromMinMax(Vector3 _min, Vector3 _max) { return {(_min + _max) * 0.5f, (_max - _min) * 0.5f}; }
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string _name) : name_(std::move(_name)) {}
    ~Mesh();
    // Copies the CPU data only; the copy makes its own GPU buffers when drawn.
    Mesh(const Mesh& _other);
    Mesh& operator=(const Mesh& _other);

    const std::string& GetName() const { return name_; }
    void SetName(std::string _name) { name_ = std::move(_name); }

    std::vector<Vertex>& Vertices() { return vertices_; }
    const std::vector<Vertex>& Vertices() const { return vertices_; }
    std::vector<uint32_t>& Indices() { return indices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
    int GetTriangleCount() const { return static_cast<int>(indices_.size() / 3); }

    // Recomputes the bounds and marks the data changed for the next upload.
    void Apply();
    // Marks the data changed without recomputing bounds (dynamic meshes keep their own).
    void MarkChanged() { ++version_; }
    const RenderBounds& GetBounds() const { return bounds_; }
    void SetBounds(const RenderBounds& _b) { bounds_ = _b; }
    uint32_t GetVersion() const { return version_; }
    void Clear();

    // Rebuilt every frame (particles, trails): the backend streams it.
    bool dynamic = false;

    // Backend side.
    uint32_t gpuVao = 0, gpuVbo = 0, gpuIbo = 0;
    uint32_t gpuVersion = 0;
    size_t gpuVertexCapacity = 0, gpuIndexCapacity = 0;

private:
    std::string name_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    RenderBounds bounds_;
    uint32_t version_ = 1;
};

// Primitive shapes with normals and UVs. Segment counts are clamped to usable minimums.
namespace Primitives {
std::shared_ptr<Mesh> Box(Vector3 _size = Vector3::one());
std::shared_ptr<Mesh> Sphere(float _radius = 0.5f, int _segments = 12, int _rings = 8);
// Along y, from -height/2 to +height/2.
std::shared_ptr<Mesh> Cylinder(float _radius = 0.5f, float _height = 1.0f, int _segments = 12);
// Base at -height/2, apex at +height/2 (along y).
std::shared_ptr<Mesh> Cone(float _radius = 0.5f, float _height = 1.0f, int _segments = 12);
// Along y, total height including the caps.
std::shared_ptr<Mesh> Capsule(float _radius = 0.5f, float _height = 2.0f, int _segments = 12, int _capRings = 4);
// In the xz plane facing +y, `_cells` squares a side; UVs repeat `_uvRepeat` times across.
std::shared_ptr<Mesh> GridPlane(float _size = 10.0f, int _cells = 10, float _uvRepeat = 1.0f);
}  // namespace Primitives

// Merges parts into one mesh. Each part is placed by a matrix and tinted by a
// vertex colour (multiplied into the part's own vertex colours).
class MeshBuilder {
public:
    MeshBuilder& Add(const Mesh& _part, const Matrix4x4& _transform = Matrix4x4::identity(),
                     Color _color = Color::white());
    MeshBuilder& Add(const Mesh& _part, Vector3 _position, Quaternion _rotation, Vector3 _scale,
                     Color _color = Color::white());
    // Gives every triangle its own vertices with the face normal, for the faceted look.
    MeshBuilder& Flatten();
    int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
    std::shared_ptr<Mesh> Build(std::string _name) const;

private:
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
