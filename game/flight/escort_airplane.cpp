#include "game/flight/escort_airplane.h"

#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/player.h"

using engine::Quaternion;
using engine::Vector3;

// The aircraft is taken at creation: enemies look for it through GetMyPlane from
// the frame the escort is summoned, which may come before this pilot's own first frame.
Airplane* EscortAirplane::GetMyPlane() const { return myPlane.Get(); }

void EscortAirplane::Awake() { myPlane = GetComponent<Airplane>(); }

void EscortAirplane::Start() { targetDir = Vector3::zero(); }

void EscortAirplane::Update() {
    if (!myPlane) return;
    // The course is set once, on the first frame after the first activation.
    if (targetDir == Vector3::zero()) {
        targetDir = Vector3::forward();
        if (engine::Rigidbody* rb = myPlane->GetRigidbody()) {
            rb->SetVelocity(targetDir * myPlane->topSpeed);
            rb->SetRotation(Quaternion::LookRotation(targetDir, Vector3::up()));
        }
    }
    const Airplane* player = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    if (!player) return;
    const float distance = Vector3::Distance(GetTransform().GetPosition(), player->GetTransform().GetPosition());
    myPlane->topSpeed = player->topSpeed * (distance > NEAR_DISTANCE ? FAR_SPEED : NEAR_SPEED);
}

void EscortAirplane::FixedUpdate() {
    Airplane* plane = myPlane.Get();
    if (!plane) return;
    if (plane->health <= 0.0f) {
        PilotPhysics::DeathSpin(*plane);
        return;
    }
    PilotPhysics::Thrust(*plane, THRUST);
    if (targetDir != Vector3::zero())
        PilotPhysics::TurnTowards(*plane, Quaternion::LookRotation(targetDir, Vector3::up()),
                                  TURN_RATE * engine::Time::FixedDeltaTime());
    const float reference = GameManager::Instance ? GameManager::Instance->flightHeight : 0.0f;
    PilotPhysics::KeepHeight(*plane, reference, HEIGHT_ACCEL);
    PilotPhysics::CapSpeed(*plane);
}
