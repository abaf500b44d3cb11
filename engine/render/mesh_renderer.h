// MeshFilter holds the mesh of an object; MeshRenderer draws it with a
// material. Renderers sharing a mesh and a material are drawn together in one
// instanced draw call. `GetMaterial` gives the renderer its own copy on first
// use (for per-object colours); `GetSharedMaterial` the one it shares.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/object.h"

namespace engine {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> _mesh) : mesh_(std::move(_mesh)) {}
    const std::shared_ptr<Mesh>& GetSharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> _mesh) { mesh_ = std::move(_mesh); }

private:
    std::shared_ptr<Mesh> mesh_;
};

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Material> _material) : material_(std::move(_material)) {}
    MeshRenderer(const MeshRenderer& _other);
    ~MeshRenderer() override;

    Material* GetSharedMaterial() const { return material_.get(); }
    const std::shared_ptr<Material>& GetSharedMaterialPtr() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> _material);
    // This renderer's own copy of its material, made on the first call.
    Material* GetMaterial();

    // The mesh of the MeshFilter on the same object, or nullptr.
    Mesh* GetMesh() const;
    // World-space bounds of the mesh.
    RenderBounds GetWorldBounds() const;

    void ReserveForPlay() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
};

}  // namespace engine
