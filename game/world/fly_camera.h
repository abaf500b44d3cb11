// FlyCamera: a free-flight camera for looking round a scene. It turns the
// scene's main camera by touch drags on the right half of a phone's screen, or
// by the mouse axes elsewhere, and flies it along its own axes with the
// movement axes, speeding up from 100 to 1000 units a second while the input
// is held past 0.75 and dropping back at once when it eases. It knows nothing
// of the chase camera; a scene should hold one or the other.
#pragma once

#include "engine/scene/object.h"

namespace engine {
class Camera;
}

class FlyCamera : public engine::Component {
public:
    static constexpr float TOUCH_LOOK_SCALE = 0.25f;
    static constexpr float MOUSE_LOOK_SCALE = 2.0f;
    static constexpr float BASE_SPEED = 100.0f;
    static constexpr float MAX_SPEED_FACTOR = 10.0f;
    static constexpr float SPEED_GAIN = 2.0f;
    static constexpr float HELD_INPUT = 0.75f;

    float GetLookX() const { return lookX; }
    float GetLookY() const { return lookY; }
    float GetSpeedTimer() const { return speedTimer; }

    void Start() override;
    void Update() override;

private:
    void Look();
    void Fly(engine::Camera& _camera, float _dt);
    void UpdateSpeedFactor(float _dt);

    engine::Ref<engine::Camera> mainCam;
    float inputX = 0.0f;
    float inputY = 0.0f;
    float lookX = 0.0f;
    float lookY = 0.0f;
    float speedTimer = 0.0f;
};
