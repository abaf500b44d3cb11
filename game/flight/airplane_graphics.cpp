/*
 * Derives what is seen and heard of an aircraft from the motion values that Airplane caches.
 * OnEnable finds the aircraft at the hierarchy root and picks one of the two engine sounds;
 * without an aircraft, Update does nothing. Each frame Update turns drift into bank and pitch
 * angles and hands them to the drawing steps, then runs sound, death effects, trails and rotors. A
 * dead aircraft keeps its last attitude and aileron angles while those later steps go on. Speeds
 * are divided by topSpeed, so it must not be 0.
 */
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
    const Airplane* plane = myPlane.Get();
    if (!plane) return;
    if (engine::Animator* anim = myAnim.Get())
        anim->SetFloat("Speed", plane->airplaneType == AircraftType::Nakajima_L2D ? 0.2f : 1.0f);
    if (engineSound) engineSound->SetEnabled(plane->isLocalPlayer);
    if (distanceSound) distanceSound->SetEnabled(!plane->isLocalPlayer);
}

void AirplaneGraphics::Update() {
    const Airplane* plane = myPlane.Get();
    if (!plane) return;
    const float dt = engine::Time::DeltaTime();
    // At a topSpeed of 200, a sideways speed of 50 banks by 22.5 degrees and a climb of 40 pitches
    // by -9.
    const float bank = plane->relativeVel.x / plane->topSpeed * 90.0f;
    const float pitch = plane->relativeVel.y / plane->topSpeed * -45.0f;
    if (plane->health > 0.0f) {
        UpdateAttitude(dt, bank, pitch);
        UpdateControlSurfaces(bank);
    }
    UpdateEngineSound(*plane);
    UpdateDeathEffects(*plane);
    UpdateWingTrails(*plane);
    UpdateRotors(*plane, dt);
}

void AirplaneGraphics::UpdateAttitude(float _dt, float _bank, float _pitch) {
    engine::Transform* graphics = myGraphics.Get();
    if (!graphics) return;
    const Quaternion target = Quaternion::Euler(_pitch, 0.0f, _bank);
    // At 60 frames a second the blend is 0.1, a tenth of the remaining angle per frame.
    graphics->SetLocalRotation(Quaternion::Lerp(graphics->GetLocalRotation(), target, ATTITUDE_RATE * _dt));
}

// The ailerons and the rotor wire also follow the roll that the model's animation adds.
void AirplaneGraphics::UpdateControlSurfaces(float _bank) {
    const engine::Transform* graphics = myGraphics.Get();
    const engine::Transform* animated = graphics ? graphics->GetParent() : nullptr;
    const float roll = animated ? animated->GetLocalEulerAngles().z : 0.0f;
    engine::Transform* left = ailerons.size() >= 2 ? ailerons[0].Get() : nullptr;
    engine::Transform* right = ailerons.size() >= 2 ? ailerons[1].Get() : nullptr;
    if (left && right) {
        // Each aileron is first set outright and then offset, so nothing builds up over frames. A
        // bank of 22.5 and a roll of 2 give the left -11.25 - 10 = -21.25 degrees and the right
        // 21.25.
        left->SetLocalEulerAngles(Vector3(-_bank * 0.5f, 0.0f, 0.0f));
        Vector3 l = left->GetLocalEulerAngles();
        // A roll read as 358 instead of -2 gives the same angle, because the two products differ
        // by five whole turns.
        l.x += -5.0f * roll;
        left->SetLocalEulerAngles(l);
        right->SetLocalEulerAngles(Vector3(_bank * 0.5f, 0.0f, 0.0f));
        Vector3 r = right->GetLocalEulerAngles();
        r.x += 5.0f * roll;
        right->SetLocalEulerAngles(r);
    }
    if (rotorWire) rotorWire->SetLocalEulerAngles(Vector3(0.0f, 5.0f * roll, 0.0f));
}

void AirplaneGraphics::UpdateEngineSound(const Airplane& _plane) {
    const float forward = _plane.relativeVel.z / _plane.topSpeed;
    // Full forward speed gives a pitch of 1.2 for the player and 1.0 for the others.
    if (_plane.isLocalPlayer) KeepRunning(engineSound.Get(), forward + 0.2f);
    else KeepRunning(distanceSound.Get(), forward);
}

// Once per death: the whistle starts somewhere in its fall and the smoke trail with it;
// the whistle stops when the aircraft has come down in the sea.
void AirplaneGraphics::UpdateDeathEffects(const Airplane& _plane) {
    if (_plane.health > 0.0f) return;
    engine::AudioSource* whistle = whistleSound.Get();
    engine::ParticleSystem* smoke = smokeParticle.Get();
    const engine::Rigidbody* body = _plane.GetRigidbody();
    // Stands before the smoke test because smoke that is still playing at the splash would take
    // the return below and skip this stop.
    if (body && body->IsKinematic() && whistle && whistle->IsPlaying()) whistle->Stop();
    // Playing smoke is the marker that the death has been shown; without a smoke system the
    // whistle and the bursts do not start either.
    if (!smoke || smoke->IsPlaying()) return;
    if (whistle) {
        const float length = whistle->GetClip() ? whistle->GetClip()->GetLength() : 0.0f;
        whistle->SetTime(engine::Random::Range(0.1f * length, 0.5f * length));
        whistle->Play();
    }
    for (engine::ParticleSystem* burst : engine::Live(explosionParticles)) burst->Play();
    smoke->Play();
}

void AirplaneGraphics::UpdateWingTrails(const Airplane& _plane) {
    const bool inRange = _plane.distToPlayerLerp <= TRAIL_RANGE;
    // Saturates at half of topSpeed: at 200, a drift of 50 gives 0.5, and 100 or more gives 1.
    const float drift = engine::Mathf::Clamp01(std::fabs(_plane.relativeVel.x) / _plane.topSpeed * 2.0f);
    for (const engine::Ref<engine::TrailRenderer>& ref : wingTrails) {
        engine::TrailRenderer* trail = ref.Get();
        if (!trail) continue;
        trail->SetEnabled(inRange);
        if (!inRange) continue;
        // Curve time runs at a tenth of game time, so one unit of the curve lasts 10 s.
        const float c = drift - wingTrailAdd.Evaluate(engine::Time::GetTime() * 0.1f);
        trail->SetStartColor(engine::Color(c, c, c, c));
        trail->SetWidthMultiplier(_plane.isLocalPlayer ? 1.0f : 2.0f);
    }
}

// Odd parts spin with the accumulated angle; even ones turn with the sideways drift.
void AirplaneGraphics::UpdateRotors(const Airplane& _plane, float _dt) {
    if (_plane.distToPlayerLerp > ROTOR_RANGE) return;
    // Beyond ROTOR_RANGE this angle stands still, and the spin resumes from it. A topSpeed of 200
    // adds 100 degrees a second, whatever the actual speed.
    rotorSpin += _plane.topSpeed * 0.5f * _dt;
    for (size_t j = 0; j < myRotor.size(); ++j) {
        engine::Transform* rotor = myRotor[j].Get();
        if (!rotor) continue;
        if (j % 2 == 1) rotor->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, rotorSpin));
        else rotor->Rotate(Vector3::forward(), std::fabs(_plane.relativeVel.x) * _dt);
    }
}
