// Cameras. A camera looks along its transform's +z with +y up; its projection
// is a perspective of `fieldOfView` degrees (vertical) over the rendering
// resolution's aspect. Screen points are pixels of the rendering resolution
// (Screen::GetWidth/GetHeight) from the bottom-left; a screen point's z is the
// depth in front of the camera, negative behind it (the divide by a negative
// depth mirrors such points, which callers that fold them back rely on).
// Cameras draw in ascending `depth`; the main camera is the first enabled one
// tagged "MainCamera". All of this works headless; only the GL backend draws.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float _distance) const { return origin + direction * _distance; }
};

enum class CameraClear : uint8_t {
    Skybox,      // the scene's sky material, or the background colour when there is none
    SolidColor,  // the background colour
    DepthOnly,   // keeps what earlier cameras drew
    Nothing,
};

class Camera : public Component {
public:
    float GetFieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float _degrees) { fieldOfView_ = _degrees; }
    float GetNearClipPlane() const { return near_; }
    void SetNearClipPlane(float _near) { near_ = _near; }
    float GetFarClipPlane() const { return far_; }
    void SetFarClipPlane(float _far) { far_ = _far; }
    Color GetBackgroundColor() const { return background_; }
    void SetBackgroundColor(Color _c) { background_ = _c; }
    CameraClear GetClearFlags() const { return clear_; }
    void SetClearFlags(CameraClear _c) { clear_ = _c; }
    float GetDepth() const { return depth_; }
    void SetDepth(float _depth) { depth_ = _depth; }
    // Bit n set: objects on layer n are drawn.
    uint32_t GetCullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t _mask) { cullingMask_ = _mask; }

    float GetAspect() const;
    Matrix4x4 GetWorldToCameraMatrix() const;
    Matrix4x4 GetProjectionMatrix() const;
    Matrix4x4 GetViewProjectionMatrix() const { return GetProjectionMatrix() * GetWorldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(Vector3 _world) const;
    // A ray from the camera through a screen point (z ignored).
    Ray ScreenPointToRay(Vector3 _screen) const;

    // The main camera, or nullptr.
    static Camera* GetMain();
    // Enabled cameras, in the order they were enabled.
    static const std::vector<Camera*>& GetAllCameras();

    void ReserveForPlay() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

private:
    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    Color background_ = {0.19f, 0.3f, 0.47f, 1.0f};
    CameraClear clear_ = CameraClear::Skybox;
    float depth_ = 0.0f;
    uint32_t cullingMask_ = 0xffffffffu;
};

// The six planes of a view-projection matrix, for culling by bounds.
struct Frustum {
    Vector4 planes[6];
    static Frustum FromMatrix(const Matrix4x4& _viewProj);
    bool Intersects(Vector3 _center, Vector3 _extents) const;
};

}  // namespace engine
