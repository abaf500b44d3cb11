// CameraControl: the battle's main camera controller (Instance).
//
// Late in each frame it chases the player's aircraft from behind and above:
// the camera slides against the aircraft's sideslip while its aim slides with
// it, the field of view widens with forward speed, the view rolls against the
// device's tilt, the rain on the lens follows the cloud band and the lens dirt
// sits at a depth tied to the field of view. Two routines can take the camera
// over (isCinematic): the match intro and the death shot; while either owns
// it, the chase pass leaves the camera, the rain and the dirt alone.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Camera;
class ParticleSystem;
}  // namespace engine

class Airplane;
class Player;
class CustomCamRainEffect;

class CameraControl : public engine::Component {
public:
    static constexpr float RAIN_HEIGHT = 500.0f;
    static constexpr float RAIN_RATE = 0.25f;

    static CameraControl* Instance;

    engine::Ref<Player> player;
    engine::Vector3 playerPosOffset;
    engine::Vector3 camPosOffset;
    engine::Ref<engine::Camera> cam;
    float counterRotate = 0.0f;
    engine::Ref<engine::ParticleSystem> lensDirtParticle;
    float lensDirtPosZ = 0.0f;
    engine::Ref<CustomCamRainEffect> rainEffect;
    bool isCinematic = false;

    bool IsCinematic() const { return isCinematic; }
    void SetCinematic(bool _cinematic) { isCinematic = _cinematic; }
    CustomCamRainEffect* GetRainEffect() const;

    engine::Vector3 GetCameraPos();
    engine::Quaternion GetCameraRot();
    float GetCameraFOV() const;
    engine::Routine ShowIntro();
    // The death shot: a fixed camera below and ahead of `_target`, watching it fall.
    engine::Routine LookAtPlane(Airplane* _target, float _duration);
    void PutDirtOnLens();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    const Airplane* PlayerPlane() const;
    void SetFieldOfView(float _fov);
    void UpdateRain(float _dt);
    engine::Vector3 IntroPoint() const;
    engine::Quaternion LookFromIntroPoint(float _ahead) const;
};
