/*
 * Makes the camera follow the player's aircraft and lends it to scripted shots. LateUpdate sets
 * position, rotation and field of view, then drives the rain from the aircraft's height and the
 * lens dirt from the view angle. The position step stores a sideways offset that the rotation step
 * reads, so their order matters. ShowIntro and LookAtPlane take over by raising isCinematic, which
 * makes LateUpdate return early; the intro ends by blending into the same chase calculations and
 * lowering the flag.
 */
#include "game/view/camera_control.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/core/game_utility.h"
#include "game/flight/airplane.h"
#include "game/flight/player.h"
#include "game/view/custom_cam_rain_effect.h"
#include "game/view/game_hud.h"

using engine::Quaternion;
using engine::Vector3;

CameraControl* CameraControl::Instance = nullptr;

void CameraControl::Awake() { Instance = this; }

void CameraControl::OnDestroy() {
    // Another camera may have taken Instance since, so only the current holder clears it.
    if (Instance == this) Instance = nullptr;
}

void CameraControl::Start() {
    player = Player::Instance;
    cam = GetComponent<engine::Camera>();
    rainEffect = GetComponent<CustomCamRainEffect>();
    // The resting depth is read once and LateUpdate scales from it each frame, so the shifts never
    // build up.
    if (lensDirtParticle) lensDirtPosZ = lensDirtParticle->GetTransform().GetLocalPosition().z;
    if (GameManager::Instance && GameManager::Instance->startWithIntro) StartRoutine(ShowIntro());
}

CustomCamRainEffect* CameraControl::GetRainEffect() const { return rainEffect.Get(); }

const Airplane* CameraControl::PlayerPlane() const { return player ? player->GetMyPlane() : nullptr; }

void CameraControl::SetFieldOfView(float _fov) {
    if (cam) cam->SetFieldOfView(_fov);
}

void CameraControl::LateUpdate() {
    if (isCinematic || !PlayerPlane()) return;
    GetTransform().SetPosition(GetCameraPos());
    GetTransform().SetRotation(GetCameraRot());
    const float fov = GetCameraFOV();
    SetFieldOfView(fov);
    UpdateRain(engine::Time::DeltaTime());
    // The dirt moves in as the view widens: at 20 degrees it sits at 0.8 of its resting depth, at
    // 50 degrees at half.
    if (lensDirtParticle)
        lensDirtParticle->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, lensDirtPosZ - 0.01f * lensDirtPosZ * fov));
}

// Rain only inside the cloud band, strictly between heights 400 and 600.
void CameraControl::UpdateRain(float _dt) {
    if (!rainEffect) return;
    const float h = player->GetTransform().GetPosition().y;
    // At height 450 the ratio is 0.1 and rain builds up; at 600 it is 0.2, no longer below the
    // limit, and rain fades.
    const float target = std::fabs(h - RAIN_HEIGHT) / RAIN_HEIGHT < 0.2f ? 1.0f : 0.0f;
    rainEffect->strength = engine::Mathf::MoveTowards(rainEffect->strength, target, RAIN_RATE * _dt);
    // The effect stays enabled through the fade and goes off only at zero strength.
    rainEffect->SetEnabled(rainEffect->strength > 0.0f);
}

// The camera slides against a sideslip while the point it aims from slides with it.
Vector3 CameraControl::GetCameraPos() {
    const Airplane* plane = PlayerPlane();
    if (!plane) return GetTransform().GetPosition();
    // Sideways speed at a tenth of topSpeed gives s = 0.1, so the camera offset becomes -0.6 and
    // the aim offset 0.6.
    const float s = plane->relativeVel.x / plane->topSpeed;
    playerPosOffset.x = -6.0f * s;
    camPosOffset.x = 6.0f * s;
    const engine::Transform& p = player->GetTransform();
    return p.GetPosition() + p.TransformDirection(playerPosOffset);
}

Quaternion CameraControl::GetCameraRot() {
    if (!player) return GetTransform().GetRotation();
    const float a = GameUtility::GetAccelerometer(false).x;
    // The roll eases towards -10 times the tilt: a frame of 1/60 s covers a tenth of the gap. The
    // clamp keeps a frame longer than 1/6 s from overshooting.
    counterRotate += (-10.0f * a - counterRotate) * engine::Mathf::Clamp01(6.0f * engine::Time::DeltaTime());
    const engine::Transform& p = player->GetTransform();
    const Vector3 aimOrigin = GetTransform().GetPosition() + p.TransformDirection(camPosOffset);
    const Quaternion q = Quaternion::LookRotation(p.GetPosition() - aimOrigin, Vector3::up());
    return q * Quaternion::AngleAxis(counterRotate, Vector3::forward());
}

// 20 degrees at rest, 50 at top speed; deliberately unclamped.
float CameraControl::GetCameraFOV() const {
    const Airplane* plane = PlayerPlane();
    return plane ? 20.0f + 30.0f * (plane->relativeVel.z / plane->topSpeed) : 20.0f;
}

void CameraControl::PutDirtOnLens() {
    if (lensDirtParticle) lensDirtParticle->Play();
}

Vector3 CameraControl::IntroPoint() const {
    const engine::Transform& p = player->GetTransform();
    return p.GetPosition() + p.Right() * 15.0f + p.Forward() * 4.0f + Vector3::up() * 2.0f;
}

Quaternion CameraControl::LookFromIntroPoint(float _ahead) const {
    const engine::Transform& p = player->GetTransform();
    const Vector3 aim = p.GetPosition() + p.Forward() * _ahead + Vector3::up();
    return Quaternion::LookRotation(aim - IntroPoint(), Vector3::up());
}

// Two close shots beside the aircraft, then a blend into the chase camera; the
// HUD types the battle's title meanwhile.
engine::Routine CameraControl::ShowIntro() {
    isCinematic = true;
    if (GameHUD::Instance) StartRoutine(GameHUD::Instance->AnimateIntroText());
    if (!player) {
        isCinematic = false;
        co_return;
    }
    for (float scene1Timer = 0.0f; scene1Timer <= 4.0f;) {
        const float t = scene1Timer;
        scene1Timer += engine::Time::DeltaTime();
        GetTransform().SetPositionAndRotation(IntroPoint(), LookFromIntroPoint(4.0f));
        SetFieldOfView(10.0f + 5.0f * engine::Mathf::Clamp01(t / 4.0f));
        co_await engine::NextFrame{};
    }
    // Starts where the first shot stopped, at 15 degrees and aiming 4 ahead, and ends at 20
    // degrees and 2 ahead, where the blend begins.
    for (float scene2Timer = 0.0f; scene2Timer <= 7.0f;) {
        const float u = scene2Timer / 7.0f;
        scene2Timer += engine::Time::DeltaTime();
        GetTransform().SetPositionAndRotation(IntroPoint(), LookFromIntroPoint(4.0f - 2.0f * u));
        SetFieldOfView(15.0f + 5.0f * engine::Mathf::Clamp01(u));
        co_await engine::NextFrame{};
    }
    // At 0.8 per second the blend lasts about 1.25 s. The timer grows before w is taken, so the
    // last frame reaches w = 1 and LateUpdate takes over without a jump.
    for (float lerpTimer = 0.0f; lerpTimer <= 1.0f;) {
        lerpTimer += 0.8f * engine::Time::DeltaTime();
        const float w = engine::Mathf::Clamp01(lerpTimer);
        const Vector3 start = IntroPoint();
        const Quaternion from = LookFromIntroPoint(2.0f);
        GetTransform().SetPosition(start + (GetCameraPos() - start) * w);
        GetTransform().SetRotation(Quaternion::Lerp(from, GetCameraRot(), w));
        SetFieldOfView(20.0f + (GetCameraFOV() - 20.0f) * w);
        co_await engine::NextFrame{};
    }
    isCinematic = false;
}

// Films the target from a fixed point, scattered around 90 below and 200 ahead of where it was at
// the start; only the rotation follows it.
engine::Routine CameraControl::LookAtPlane(Airplane* _target, float _duration) {
    isCinematic = true;
    SetFieldOfView(10.0f);
    if (!_target) co_return;
    const float rx = static_cast<float>(engine::Random::Range(-100, 100));
    const float rz = static_cast<float>(engine::Random::Range(-100, 100));
    const engine::Transform& target = _target->GetTransform();
    const Vector3 shotPoint = target.GetPosition() + Vector3::down() * 90.0f + target.Forward() * 200.0f +
                              GameUtility::GetVector3Jitter(Vector3(rx, 0.0f, rz));
    GetTransform().SetPosition(shotPoint);
    float fov = 10.0f;
    for (float timeElapsed = 0.0f; timeElapsed < _duration;) {
        const float dt = engine::Time::DeltaTime();
        timeElapsed += dt;
        GetTransform().SetRotation(Quaternion::LookRotation(target.GetPosition() - shotPoint, Vector3::up()));
        // Widening from 10 degrees at 3 per second takes about 8.3 s to reach 35; a shorter
        // _duration ends before that.
        fov = engine::Mathf::MoveTowards(cam ? cam->GetFieldOfView() : fov, 35.0f, 3.0f * dt);
        SetFieldOfView(fov);
        co_await engine::NextFrame{};
    }
}
