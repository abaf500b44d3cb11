/*
 * Turns a camera's transform and lens settings into view and projection matrices and converts
 * between world points and screen pixels with them. Enabled cameras register in a shared render
 * list, which the main camera search walks. The frustum part takes six planes from a combined
 * matrix and tests boxes against them.
 */
#include "engine/render/camera.h"

#include "engine/input/input.h"
#include "engine/render/render_list.h"

namespace engine {

float Camera::GetAspect() const {
    return static_cast<float>(Screen::GetWidth()) / static_cast<float>(std::max(1, Screen::GetHeight()));
}

Matrix4x4 Camera::GetWorldToCameraMatrix() const {
    // The inverse of the camera's pose without scale: scale never stretches the view.
    const Transform& t = GetTransform();
    Matrix4x4 inverseRotation = Matrix4x4::Rotate(t.GetRotation().Inverse());
    // The translation applies first: the point is made relative to the camera, then turned into
    // its axes.
    return inverseRotation * Matrix4x4::Translate(-t.GetPosition());
}

Matrix4x4 Camera::GetProjectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView_, GetAspect(), near_, far_);
}

Vector3 Camera::WorldToScreenPoint(Vector3 _world) const {
    const Vector3 view = GetWorldToCameraMatrix().MultiplyPoint3x4(_world);
    const Vector4 clip = GetProjectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    // A point in the camera's own plane has no projection; nudge it off the plane.
    float w = clip.w;
    if (std::fabs(w) < 1e-6f) w = w < 0.0f ? -1e-6f : 1e-6f;
    // Maps -1..1 to pixels: 0.5 after the divide on an 800 pixel wide screen becomes 0.75 * 800 =
    // 600.
    const float sx = (clip.x / w * 0.5f + 0.5f) * static_cast<float>(Screen::GetWidth());
    const float sy = (clip.y / w * 0.5f + 0.5f) * static_cast<float>(Screen::GetHeight());
    return {sx, sy, view.z};
}

Ray Camera::ScreenPointToRay(Vector3 _screen) const {
    const float nx = _screen.x / static_cast<float>(Screen::GetWidth()) * 2.0f - 1.0f;
    const float ny = _screen.y / static_cast<float>(Screen::GetHeight()) * 2.0f - 1.0f;
    const float tanHalf = Mathf::Tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f);
    // At depth 1 half the view's height is tan(fov / 2), about 0.577 for 60 degrees.
    const Vector3 local(nx * tanHalf * GetAspect(), ny * tanHalf, 1.0f);
    const Transform& t = GetTransform();
    return {t.GetPosition(), (t.GetRotation() * local).Normalized()};
}

Camera* Camera::GetMain() {
    for (Camera* c : RenderList<Camera>::Items())
        if (c->GetGameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::GetAllCameras() { return RenderList<Camera>::Items(); }

void Camera::OnEnable() { RenderList<Camera>::Add(this); }
void Camera::OnDisable() { RenderList<Camera>::Remove(this); }
Camera::~Camera() {
    RenderList<Camera>::Remove(this);
    // Takes back the one camera that ReserveForPlay announced.
    if (IsReservedForPlay()) RenderList<Camera>::Expect(-1);
}

void Camera::ReserveForPlay() { RenderList<Camera>::Expect(1); }

Frustum Frustum::FromMatrix(const Matrix4x4& _m) {
    Frustum f;
    auto row = [&](int _r) { return Vector4(_m.At(_r, 0), _m.At(_r, 1), _m.At(_r, 2), _m.At(_r, 3)); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x, y, z <= w, so row 3 plus row 0 gives w + x >= 0.
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    return f;
}

bool Frustum::Intersects(Vector3 _c, Vector3 _e) const {
    for (const Vector4& p : planes) {
        const float distance = p.x * _c.x + p.y * _c.y + p.z * _c.z + p.w;
        // The box's reach along the normal. Planes aren't normalized, but distance and radius
        // scale alike. With normal (1,0,0) and p.w 5, a centre at x = -7 gives -2: extent 1 is
        // outside, extent 3 is kept.
        const float radius = std::fabs(p.x) * _e.x + std::fabs(p.y) * _e.y + std::fabs(p.z) * _e.z;
        if (distance + radius < 0.0f) return false;
    }
    return true;
}

}  // namespace engine
