/*
 * Turns input into flight in two stages. Update reads the control scheme into inputX, adds it up
 * into the heading rotateTowards and may hold the trigger; FixedUpdate then flies the aircraft
 * towards that heading. Start has to find the aircraft first: without one the heading is not
 * steered and the physics step does nothing. When health runs out, Logic starts the death sequence
 * once and FixedUpdate leaves the aircraft to its spin.
 */
#include "game/flight/player.h"

#include <cmath>
#include <string>

#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "game/core/game_manager.h"
#include "game/core/game_utility.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/view/camera_control.h"
#include "game/view/game_hud.h"

using engine::Input;
using engine::PlayerPrefs;
using engine::Quaternion;
using engine::Vector3;

Player* Player::Instance = nullptr;

Airplane* Player::GetMyPlane() const { return myPlane.Get(); }

void Player::Awake() { Instance = this; }

void Player::OnDestroy() {
    // A player that has already been replaced as Instance must not clear its successor's entry.
    if (Instance == this) Instance = nullptr;
}

void Player::Start() {
    comfort = ComfortSettings::Load();
    myPlane = GetComponent<Airplane>();
    if (myPlane) myPlane->isLocalPlayer = true;
    // A missing key keeps the field's default, which is auto-fire on and tilt control. For
    // auto-fire, a stored value other than 1 means off.
    if (PlayerPrefs::HasKey(GameUtility::AUTO_FIRE_KEY)) autoFire = PlayerPrefs::GetInt(GameUtility::AUTO_FIRE_KEY) == 1;
    if (PlayerPrefs::HasKey(GameUtility::CONTROL_TYPE))
        controlType = static_cast<ControlType>(PlayerPrefs::GetInt(GameUtility::CONTROL_TYPE));
    if (GameHUD::Instance && GameHUD::Instance->joystick)
        GameHUD::Instance->joystick->SetActive(controlType == ControlType::joystick);
    ApplyPaint();
}

// The last texture whose name matches the stored one wins.
void Player::ApplyPaint() {
    if (!paintMaterial || !PlayerPrefs::HasKey(GameUtility::EQUIPPED_PAINT)) return;
    const std::string equipped = PlayerPrefs::GetString(GameUtility::EQUIPPED_PAINT);
    for (const auto& texture : paintTextures)
        if (texture && texture->GetName() == equipped) paintMaterial->SetMainTexture(texture.get());
}

void Player::RecenterTilt() {
    // Uses the same accelerometer reading that Steer passes to TiltInput, so the neutral point and
    // the input stay comparable.
    comfort.Recenter(GameUtility::GetAccelerometer(false).x);
}

void Player::OnDisable() {
    // The material is shared and may outlive this component, so the first texture in the list is
    // put back as the default paint.
    if (paintMaterial && !paintTextures.empty()) paintMaterial->SetMainTexture(paintTextures.front().get());
}

void Player::Update() {
    Logic();
    Controls();
}

void Player::Logic() {
    // isDead works as a latch: health stays at or below zero on later frames, and without it a new
    // camera routine would start on each of them.
    if (!myPlane || myPlane->health > 0.0f || isDead) return;
    isDead = true;
    if (CameraControl::Instance) StartRoutine(CameraControl::Instance->LookAtPlane(myPlane.Get(), DEATH_SHOT_TIME));
    engine::Transform& self = GetTransform();
    // The child is picked by position, so the order of the model's children matters: the second
    // one is hidden, and a model with fewer than two is left alone.
    if (self.GetChildCount() > 1) self.GetChild(1)->GetGameObject().SetActive(false);
}

void Player::Controls() {
    // inputX and rotateTowards keep their values here, so the physics step goes on flying the last
    // heading during a cinematic.
    if (CameraControl::Instance && CameraControl::Instance->IsCinematic()) return;
    const float dt = engine::Time::DeltaTime();
    Steer(dt);
    if (myPlane) {
        // Sideways drift weakens the turn: with a top speed of 100 and 25 sideways, drift is 0.25
        // and full input turns 120 * 0.75 = 90 degrees per second. topSpeed must not be zero.
        const float drift = std::fabs(myPlane->relativeVel.x) / myPlane->topSpeed;
        rotateTowards += dt * inputX * (1.0f - drift) * TURN_RATE;
    }
    // The overshoot is dropped, not carried.
    if (rotateTowards < 0.0f) rotateTowards = 360.0f;
    else if (rotateTowards > 360.0f) rotateTowards = 0.0f;
    if (autoFire || !IsTriggered()) return;
    AirplaneMachineGun* gun = myPlane ? myPlane->GetMachineGun() : nullptr;
    if (gun && gun->overHeatTimeOut <= 0.0f) gun->isFiring = AirplaneMachineGun::HOLD_TIME;
}

void Player::Steer(float _dt) {
    switch (controlType) {
        case ControlType::tap: {
            const float width = static_cast<float>(engine::Screen::GetWidth());
            float target = 0.0f;
            for (const engine::Touch& touch : Input::GetTouches()) {
                if (touch.position.x < TAP_BAND * width) target = -1.0f;
                else if (touch.position.x > TAP_BAND_RIGHT * width) target = 1.0f;
            }
            // The last touch in an edge band decides, and touches in the middle leave the target
            // alone. At 2.5 per second, inputX needs 0.4 s from centre to full and 0.8 s from side
            // to side; letting go returns it at the same rate.
            inputX = engine::Mathf::MoveTowards(inputX, target, TAP_RETURN_RATE * _dt);
            break;
        }
        case ControlType::tilt:
            inputX = comfort.TiltInput(GameUtility::GetAccelerometer(false).x);
            break;
        case ControlType::joystick: {
            // Half rate over most of the stick, full rate only at its rim.
            const float h = Input::GetAxis("Horizontal");
            // A stick at 0.8 gives 0.4, while 1.0 gives 1.0, so the rate jumps at the rim.
            inputX = std::fabs(h) < 0.99f ? 0.5f * h : h;
            break;
        }
        // A stored number outside the three schemes ends here: inputX keeps its value, and
        // IsTriggered answers false.
        default:
            break;
    }
}

bool Player::IsTriggered() const {
    const int width = engine::Screen::GetWidth();
    switch (controlType) {
        case ControlType::tap:
            // The middle band, from 150 to 850 on a screen 1000 wide. The strict comparisons
            // mirror those in Steer, so one touch cannot both steer and fire.
            for (const engine::Touch& touch : Input::GetTouches())
                if (touch.position.x > TAP_BAND * width && touch.position.x < TAP_BAND_RIGHT * width) return true;
            return false;
        case ControlType::tilt:
            return Input::GetMouseButton(0);
        case ControlType::joystick:
            // The fire half is the one away from the stick.
            for (const engine::Touch& touch : Input::GetTouches()) {
                const float half = static_cast<float>(width / 2);
                if (comfort.leftHanded ? touch.position.x < half : touch.position.x > half) return true;
            }
            return false;
        default:
            return false;
    }
}

void Player::FixedUpdate() {
    Airplane* plane = myPlane.Get();
    if (!plane) return;
    if (plane->health <= 0.0f) {
        PilotPhysics::DeathSpin(*plane);
        return;
    }
    PilotPhysics::Thrust(*plane, 1.0f);
    // Pitch and roll are zero in the goal rotation, which is what keeps the flight level.
    PilotPhysics::TurnTowards(*plane, Quaternion::Euler(0.0f, rotateTowards, 0.0f),
                              HEADING_RATE * engine::Time::FixedDeltaTime());
    const float height = GetTransform().GetPosition().y;
    // Strictly between 400 and 600 the height correction is 50, elsewhere 20; at exactly 400 it is
    // 20.
    const float accel = height > 400.0f && height < 600.0f ? 50.0f : 20.0f;
    PilotPhysics::KeepHeight(*plane, GameManager::Instance ? GameManager::Instance->flightHeight : 0.0f, accel);
    PilotPhysics::CapSpeed(*plane);
}
