// A ribbon along the recent path of an object: a ring of at most `maxPoints`
// positions (reserved up front), each kept for `time` seconds of the scaled
// clock, drawn as a camera-facing strip in one draw call. Width runs from
// `startWidth` at the object to `endWidth` at the tail, times
// `widthMultiplier`; colour from `startColor` to `endColor`. Re-enabling a trail
// starts it empty, so a pooled object never draws a streak from its old place.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/object.h"

namespace engine {

class TrailRenderer : public Component {
public:
    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& _other);
    ~TrailRenderer() override;

    float time = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color(1, 1, 1, 0);
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    float widthMultiplier = 1.0f;
    float minVertexDistance = 0.5f;
    int maxPoints = 64;
    std::shared_ptr<Material> material;

    Color GetStartColor() const { return startColor; }
    void SetStartColor(Color _c) { startColor = _c; }
    float GetWidthMultiplier() const { return widthMultiplier; }
    void SetWidthMultiplier(float _w) { widthMultiplier = _w; }

    void Clear() { count_ = 0; }
    int GetPositionCount() const { return count_; }
    // Oldest first.
    Vector3 GetPosition(int _index) const;

    // Records the current position (LateUpdate does this each frame).
    void Sample(float _now);

    // Renderer side: the ribbon, rebuilt once a frame.
    Mesh* BuildMesh();

    void ReserveForPlay() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Point {
        Vector3 position;
        float time;
    };
    void Reserve();
    const Point& At(int _index) const;

    std::vector<Point> ring_;
    int head_ = 0;  // index of the oldest point
    int count_ = 0;
    float now_ = 0.0f;
    std::unique_ptr<Mesh> mesh_;
    int builtFrame_ = -1;
};

}  // namespace engine
