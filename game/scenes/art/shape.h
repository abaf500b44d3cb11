// Low-poly shapes for the battle's models: lofts (elliptic sections along z, for
// fuselages, cowlings, nacelles and hulls), wing panels (an airfoil swept along
// x), and a sculpting helper that merges placed parts into one mesh through
// MeshBuilder while giving each part texture coordinates from a projection.
//
// Every shape winds its faces outwards (cross(b - a, c - a) along the outward
// normal) so that back-face culling keeps the outside. Model space: x right,
// y up, z forward (nose), one unit about one metre.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace art {

// Texture coordinate of a model-space point with its outward normal.
using UvMap = std::function<engine::Vector2(engine::Vector3 _position, engine::Vector3 _normal)>;

// One cross-section of a loft: an ellipse at `z`, centred on (x, y).
struct Station {
    float z = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float y = 0.0f;
    float x = 0.0f;
};

// Rings of `_sides` points through the stations (ordered by rising z), closed
// by flat caps at both ends. `_roundness` 1 gives ellipses; below 1 the rings
// square off (superellipses), for hulls with flat sides and decks.
std::shared_ptr<engine::Mesh> Loft(const std::vector<Station>& _stations, int _sides, float _roundness = 1.0f);

// One section of a wing panel at span position `x` (the root first, rising x).
struct WingSection {
    float x = 0.0f;
    float leadingEdgeZ = 0.0f;
    float chord = 1.0f;
    float thickness = 0.1f;  // absolute, in units
    float y = 0.0f;          // height of the chord line (dihedral)
};

// A right-hand wing panel through the sections, closed at root and tip.
std::shared_ptr<engine::Mesh> Wing(const std::vector<WingSection>& _sections);

// A ring lying in the xz plane round the y axis: `_major` to the tube's centre,
// `_minor` the tube's radius.
std::shared_ptr<engine::Mesh> Torus(float _major, float _minor, int _segments, int _sides);

// The mirror image across the x = 0 plane, still wound outwards.
std::shared_ptr<engine::Mesh> MirroredX(const engine::Mesh& _mesh);

// Signed volume of a closed mesh: positive when its faces wind outwards.
float SignedVolume(const engine::Mesh& _mesh);

// Merges placed parts into one mesh. Each part is moved by its matrix, tinted by
// its colour and, when a projection is given, gets UVs from its placed
// positions and normals.
class Sculpt {
public:
    Sculpt& Add(const engine::Mesh& _part, const engine::Matrix4x4& _placement, engine::Color _color,
                const UvMap& _uv = {});
    Sculpt& Add(const engine::Mesh& _part, engine::Vector3 _position, engine::Quaternion _rotation,
                engine::Vector3 _scale, engine::Color _color, const UvMap& _uv = {});
    // The part and its mirror image across x = 0.
    Sculpt& AddMirrored(const engine::Mesh& _part, const engine::Matrix4x4& _placement, engine::Color _color,
                        const UvMap& _uv = {});
    bool IsEmpty() const { return builder_.GetVertexCount() == 0; }
    std::shared_ptr<engine::Mesh> Build(std::string _name) const { return builder_.Build(std::move(_name)); }

private:
    engine::MeshBuilder builder_;
};

}  // namespace art
