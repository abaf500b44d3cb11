/*
 * Records an object's recent positions in a ring and turns them into a strip mesh on request.
 * LateUpdate calls Sample, which drops expired points from the old end and appends the current
 * position once it has moved far enough. BuildMesh walks the ring from oldest to newest and ends
 * at the live position. now_ carries the sampling clock over to BuildMesh, so ages are measured
 * from the last sample.
 */
#include "engine/render/trail_renderer.h"

#include "engine/render/render_list.h"
#include "engine/scene/time.h"

namespace engine {

// Copies the settings and shares the material; the ring and mesh start out empty, so a copy never
// shows the original's path.
TrailRenderer::TrailRenderer(const TrailRenderer& _o)
    : Component(_o), time(_o.time), startColor(_o.startColor), endColor(_o.endColor), startWidth(_o.startWidth),
      endWidth(_o.endWidth), widthMultiplier(_o.widthMultiplier), minVertexDistance(_o.minVertexDistance),
      maxPoints(_o.maxPoints), material(_o.material) {}

TrailRenderer::~TrailRenderer() {
    RenderList<TrailRenderer>::Remove(this);
    // Takes back the Expect(1) made in ReserveForPlay.
    if (IsReservedForPlay()) RenderList<TrailRenderer>::Expect(-1);
}

void TrailRenderer::Reserve() {
    const size_t n = static_cast<size_t>(std::max(2, maxPoints));
    // A changed maxPoints takes effect here, at the price of dropping the recorded points.
    if (ring_.size() != n) {
        ring_.assign(n, Point{});
        head_ = count_ = 0;
    }
    if (!mesh_) {
        mesh_ = std::make_unique<Mesh>("Trail");
        mesh_->dynamic = true;
    }
    // Room for n recorded points plus the live one, two vertices each, and n segments of six
    // indices: 130 and 384 for n = 64.
    mesh_->Vertices().reserve(n * 2 + 2);
    mesh_->Indices().reserve(n * 6);
}

// Pooled trails take their ring and mesh when the pool is built, not when they
// first wake in play; Awake covers one added to a live scene.
void TrailRenderer::ReserveForPlay() {
    Reserve();
    RenderList<TrailRenderer>::Expect(1);
}

void TrailRenderer::Awake() { Reserve(); }

void TrailRenderer::OnEnable() {
    Clear();
    RenderList<TrailRenderer>::Add(this);
}

void TrailRenderer::OnDisable() { RenderList<TrailRenderer>::Remove(this); }

// Counts from the oldest point and wraps: in a ring of 4 with head_ 3, index 2 is slot 1. The ring
// must not be empty.
const TrailRenderer::Point& TrailRenderer::At(int _index) const {
    return ring_[static_cast<size_t>((head_ + _index) % static_cast<int>(ring_.size()))];
}

Vector3 TrailRenderer::GetPosition(int _index) const {
    return _index >= 0 && _index < count_ ? At(_index).position : Vector3();
}

void TrailRenderer::Sample(float _now) {
    Reserve();
    now_ = _now;
    const int size = static_cast<int>(ring_.size());
    // Points are stored in time order, so the loop can stop at the first one young enough. It runs
    // before the distance test, so a trail at rest still shrinks.
    while (count_ > 0 && _now - At(0).time > time) {
        head_ = (head_ + 1) % size;
        --count_;
    }
    const Vector3 p = GetTransform().GetPosition();
    if (count_ > 0 && Vector3::Distance(At(count_ - 1).position, p) < minVertexDistance) return;
    if (count_ == size) {
        // Full ring: the oldest point gives way.
        head_ = (head_ + 1) % size;
        --count_;
    }
    ring_[static_cast<size_t>((head_ + count_) % size)] = {p, _now};
    ++count_;
}

void TrailRenderer::LateUpdate() { Sample(Time::GetTime()); }

Mesh* TrailRenderer::BuildMesh() {
    if (!mesh_) Reserve();
    // Further calls in a frame reuse the mesh; the second test rejects the initial -1.
    if (builtFrame_ == Time::FrameCount() && builtFrame_ >= 0) return mesh_.get();
    builtFrame_ = Time::FrameCount();
    auto& v = mesh_->Vertices();
    auto& idx = mesh_->Indices();
    v.clear();
    idx.clear();
    // The live head follows the object between recorded points.
    const int points = count_ + 1;
    if (count_ == 0 || !IsActiveAndEnabled()) {
        mesh_->SetBounds({});
        mesh_->MarkChanged();
        return mesh_.get();
    }
    Vector3 lo = GetTransform().GetPosition(), hi = lo;
    float maxWidth = 0.0f;
    for (int i = 0; i < points; ++i) {
        const Vector3 p = i < count_ ? At(i).position : GetTransform().GetPosition();
        // The direction at a point runs from its previous to its next neighbour; the two ends use
        // themselves for the side they lack.
        const Vector3 prev = i > 0 ? (i - 1 < count_ ? At(i - 1).position : p) : p;
        const Vector3 next = i + 1 < count_ ? At(i + 1).position : GetTransform().GetPosition();
        Vector3 along = (next - prev).Normalized();
        if (along == Vector3::zero()) along = GetTransform().Forward();
        // 0 at the object, 1 at the tail.
        const float age = i < count_ ? Mathf::Clamp01((now_ - At(i).time) / std::max(time, 1e-4f)) : 0.0f;
        // With widths 1 to 0 and a time of 1, a point 0.25 s old gets 0.75.
        const float width = Mathf::LerpUnclamped(startWidth, endWidth, age) * widthMultiplier;
        const Color c = Color::Lerp(startColor, endColor, age);
        // count_ is at least 1 here, so points - 1 is never zero.
        const float u = static_cast<float>(i) / static_cast<float>(points - 1);
        // Both vertices sit on the centre line and differ only in the second texture coordinate;
        // the direction scaled by width goes along for widening the strip later.
        v.push_back({p, along * width, {u, 0.0f}, c});
        v.push_back({p, along * width, {u, 1.0f}, c});
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
        maxWidth = std::max(maxWidth, std::fabs(width));
    }
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(points); ++i) {
        const uint32_t a = i * 2;
        // Two triangles per segment: for a = 0 they are 0, 1, 3 and 0, 3, 2.
        for (uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) idx.push_back(k);
    }
    RenderBounds b = RenderBounds::FromMinMax(lo, hi);
    // The box so far covers only the centre line, so it grows by the largest width on each axis.
    b.extents += Vector3(maxWidth, maxWidth, maxWidth);
    mesh_->SetBounds(b);
    mesh_->MarkChanged();
    return mesh_.get();
}

}  // namespace engine
