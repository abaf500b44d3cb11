#include "game/world/fly_camera.h"

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"

using engine::Input;
using engine::Vector3;

void FlyCamera::Start() { mainCam = engine::Camera::GetMain(); }

void FlyCamera::Update() {
    const float dt = engine::Time::DeltaTime();
    if (engine::Camera* camera = mainCam.Get()) {
        Look();
        inputX = Input::GetAxis("Horizontal");
        inputY = Input::GetAxis("Vertical");
        Fly(*camera, dt);
    }
    UpdateSpeedFactor(dt);
}

// On a phone only drags on the right half turn the view; the left is for the stick.
void FlyCamera::Look() {
    if (!engine::Application::IsMobilePlatform()) {
        lookX -= Input::GetAxis("Mouse Y") * MOUSE_LOOK_SCALE;
        lookY += Input::GetAxis("Mouse X") * MOUSE_LOOK_SCALE;
        return;
    }
    const int half = engine::Screen::GetWidth() / 2;
    for (const engine::Touch& touch : Input::GetTouches()) {
        if (touch.position.x <= static_cast<float>(half)) continue;
        lookX -= touch.deltaPosition.y * TOUCH_LOOK_SCALE;
        lookY += touch.deltaPosition.x * TOUCH_LOOK_SCALE;
    }
}

void FlyCamera::Fly(engine::Camera& _camera, float _dt) {
    engine::Transform& t = _camera.GetTransform();
    t.SetRotation(engine::Quaternion::Euler(lookX, lookY, 0.0f));
    const Vector3 move = Vector3(inputX, 0.0f, inputY) * (speedTimer * BASE_SPEED * _dt);
    t.SetPosition(t.GetPosition() + t.TransformDirection(move));
}

// The first frame does not move: the factor starts at 0 and is set after the move.
void FlyCamera::UpdateSpeedFactor(float _dt) {
    if (Vector3(inputX, 0.0f, inputY).Magnitude() > HELD_INPUT)
        speedTimer = engine::Mathf::MoveTowards(speedTimer, MAX_SPEED_FACTOR, SPEED_GAIN * _dt);
    else speedTimer = 1.0f;
}
