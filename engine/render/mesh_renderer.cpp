/*
 * Ties a renderer to its material, its object's mesh and the list of active renderers. Enabling
 * adds it to that list; disabling or destroying removes it. The material stays shared until
 * GetMaterial clones it, and ownsMaterial_ records that so later calls return the same copy.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/render_list.h"

namespace engine {

MeshRenderer::MeshRenderer(const MeshRenderer& _other) : Component(_other), material_(_other.material_) {
    // A clone of a renderer with its own material gets its own copy too.
    if (_other.ownsMaterial_ && material_) {
        material_ = material_->Clone();
        ownsMaterial_ = true;
    }
}

MeshRenderer::~MeshRenderer() {
    RenderList<MeshRenderer>::Remove(this);
    // Takes back the count announced in ReserveForPlay.
    if (IsReservedForPlay()) RenderList<MeshRenderer>::Expect(-1);
}

void MeshRenderer::ReserveForPlay() { RenderList<MeshRenderer>::Expect(1); }

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> _material) {
    material_ = std::move(_material);
    // The new material counts as shared again, so the next GetMaterial clones it.
    ownsMaterial_ = false;
}

Material* MeshRenderer::GetMaterial() {
    if (!ownsMaterial_ && material_) {
        material_ = material_->Clone();
        ownsMaterial_ = true;
    }
    return material_.get();
}

Mesh* MeshRenderer::GetMesh() const {
    const MeshFilter* f = GetComponent<MeshFilter>();
    return f ? f->GetSharedMesh().get() : nullptr;
}

RenderBounds MeshRenderer::GetWorldBounds() const {
    const Mesh* m = GetMesh();
    // Without a mesh, the bounds are a box of no size at the object's position.
    return m ? m->GetBounds().Transformed(GetTransform().GetLocalToWorld()) : RenderBounds{GetTransform().GetPosition(), {}};
}

void MeshRenderer::OnEnable() { RenderList<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { RenderList<MeshRenderer>::Remove(this); }

}  // namespace engine
