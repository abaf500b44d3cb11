#include "game/flight/airplane_graphics.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/time.h"
#include "game/flight/airplane.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// Starts a looping engine sound after a random delay, so engines never run in step.
void KeepRunning(engine::AudioSource* _source, float _pitch) {
    if (!_source) return;
    if (!_source->IsPlaying()) _source->PlayDelayed(engine::Random::Range(0.0f, 2.0f));
    _source->SetPitch(_pitch);
}

}  // namespace

void AirplaneGraphics::OnEnable() {
    if (!myPlane) {
        myPlane = GetTransform().GetRoot().GetGameObject().GetComponent<Airplane>();
        engine::Transform* parent = GetTransform().GetParent();
        myAnim = parent ? parent->GetGameObject().GetComponent<engine::Animator>() : nullptr;
    }
    if (!myPlane) return;
    if (myAnim) myAnim->SetFloat("Speed", myPlane->airplaneType == AircraftType::Nakajima_L2D ? 0.2f : 1.0f);
    if (engineSound) engineSound->SetEnabled(myPlane->isLocalPlayer);
    if (distanceSound) distanceSound->SetEnabled(!myPlane->isLocalPlayer);
}

void AirplaneGraphics::Update() {
    if (!myPlane) return;
    const float dt = engine::Time::DeltaTime();
    const float bank = myPlane->relativeVel.x / myPlane->topSpeed * 90.0f;
    const float pitch = myPlane->relativeVel.y / myPlane->topSpeed * -45.0f;
    if (myPlane->health > 0.0f) {
        UpdateAttitude(dt, bank, pitch);
        UpdateControlSurfaces(bank);
    }
    UpdateEngineSound();
    UpdateDeathEffects();
    UpdateWingTrails();
    UpdateRotors(dt);
}

void AirplaneGraphics::UpdateAttitude(float _dt, float _bank, float _pitch) {
    if (!myGraphics) return;
    const Quaternion target = Quaternion::Euler(_pitch, 0.0f, _bank);
    myGraphics->SetLocalRotation(Quaternion::Lerp(myGraphics->GetLocalRotation(), target, ATTITUDE_RATE * _dt));
}

// The ailerons and the rotor wire also follow the roll that the model's animation adds.
void AirplaneGraphics::UpdateControlSurfaces(float _bank) {
    const engine::Transform* animated = myGraphics ? myGraphics->GetParent() : nullptr;
    const float roll = animated ? animated->GetLocalEulerAngles().z : 0.0f;
    if (ailerons.size() >= 2 && ailerons[0] && ailerons[1]) {
        ailerons[0]->SetLocalEulerAngles(Vector3(-_bank * 0.5f, 0.0f, 0.0f));
        Vector3 left = ailerons[0]->GetLocalEulerAngles();
        left.x += -5.0f * roll;
        ailerons[0]->SetLocalEulerAngles(left);
        ailerons[1]->SetLocalEulerAngles(Vector3(_bank * 0.5f, 0.0f, 0.0f));
        Vector3 right = ailerons[1]->GetLocalEulerAngles();
        right.x += 5.0f * roll;
        ailerons[1]->SetLocalEulerAngles(right);
    }
    if (rotorWire) rotorWire->SetLocalEulerAngles(Vector3(0.0f, 5.0f * roll, 0.0f));
}

void AirplaneGraphics::UpdateEngineSound() {
    const float forward = myPlane->relativeVel.z / myPlane->topSpeed;
    if (myPlane->isLocalPlayer) KeepRunning(engineSound, forward + 0.2f);
    else KeepRunning(distanceSound, forward);
}

// Once per death: the whistle starts somewhere in its fall and the smoke trail with it;
// the whistle stops when the aircraft has come down in the sea.
void AirplaneGraphics::UpdateDeathEffects() {
    if (myPlane->health > 0.0f) return;
    const engine::Rigidbody* body = myPlane->GetRigidbody();
    if (body && body->IsKinematic() && whistleSound && whistleSound->IsPlaying()) whistleSound->Stop();
    if (!smokeParticle || smokeParticle->IsPlaying()) return;
    if (whistleSound) {
        const float length = whistleSound->GetClip() ? whistleSound->GetClip()->GetLength() : 0.0f;
        whistleSound->SetTime(engine::Random::Range(0.1f * length, 0.5f * length));
        whistleSound->Play();
    }
    smokeParticle->Play();
}

void AirplaneGraphics::UpdateWingTrails() {
    const bool inRange = myPlane->distToPlayerLerp <= TRAIL_RANGE;
    const float drift = engine::Mathf::Clamp01(std::fabs(myPlane->relativeVel.x) / myPlane->topSpeed * 2.0f);
    for (engine::TrailRenderer* trail : wingTrails) {
        if (!trail) continue;
        trail->SetEnabled(inRange);
        if (!inRange) continue;
        const float c = drift - wingTrailAdd.Evaluate(engine::Time::GetTime() * 0.1f);
        trail->SetStartColor(engine::Color(c, c, c, c));
        trail->SetWidthMultiplier(myPlane->isLocalPlayer ? 1.0f : 2.0f);
    }
}

// Odd parts spin with the accumulated angle; even ones turn with the sideways drift.
void AirplaneGraphics::UpdateRotors(float _dt) {
    if (myPlane->distToPlayerLerp > ROTOR_RANGE) return;
    rotorSpin += myPlane->topSpeed * 0.5f * _dt;
    for (size_t j = 0; j < myRotor.size(); ++j) {
        if (!myRotor[j]) continue;
        if (j % 2 == 1) myRotor[j]->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, rotorSpin));
        else myRotor[j]->Rotate(Vector3::forward(), std::fabs(myPlane->relativeVel.x) * _dt);
    }
}

void AirplaneGraphics::RemapReferences(const engine::CloneMap& _map) {
    myGraphics = _map.Remap(myGraphics);
    _map.RemapAll(ailerons);
    rotorWire = _map.Remap(rotorWire);
    _map.RemapAll(myRotor);
    _map.RemapAll(wingTrails);
    engineSound = _map.Remap(engineSound);
    distanceSound = _map.Remap(distanceSound);
    whistleSound = _map.Remap(whistleSound);
    smokeParticle = _map.Remap(smokeParticle);
}
