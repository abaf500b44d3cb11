// EscortAirplane: the pilot of the friendly supply transport.
//
// Flies along world forward from its first frame, at 80 % of the player's top
// speed while within 2000 units of the player and 50 % beyond, held at the
// match's flight height by the shared pilot rules (PilotPhysics), turning
// slowly. Takes no contact damage; bullets are its only danger.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/object.h"

class Airplane;

class EscortAirplane : public engine::Component {
public:
    static constexpr float NEAR_DISTANCE = 2000.0f;
    static constexpr float NEAR_SPEED = 0.8f;
    static constexpr float FAR_SPEED = 0.5f;
    static constexpr float THRUST = 0.5f;
    static constexpr float TURN_RATE = 0.5f;
    static constexpr float HEIGHT_ACCEL = 20.0f;

    engine::Ref<Airplane> myPlane;
    engine::Vector3 targetDir;

    Airplane* GetMyPlane() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};
