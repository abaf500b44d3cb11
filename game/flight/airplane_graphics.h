// AirplaneGraphics: makes one aircraft model look and sound like it flies.
//
// Sits on the root of the cloned model. The physics keeps aircraft level, so
// the banking and pitching seen on screen are drawn here from the aircraft's
// sideways and vertical drift; it also moves ailerons, rotor wire and rotors,
// fades the wing-tip trails with drift, keeps the engine sound's pitch on the
// forward speed and starts the falling whistle and smoke once per death, with
// a burst of fire and debris where the aircraft was hit.
// Distant aircraft skip the costly parts: trails beyond 1000 units from the
// player, rotors beyond 300 (smoothed distance). Reads Airplane, never writes it.
#pragma once

#include <vector>

#include "engine/scene/animation.h"
#include "engine/scene/object.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class TrailRenderer;
}  // namespace engine

class Airplane;

class AirplaneGraphics : public engine::Component {
public:
    static constexpr float TRAIL_RANGE = 1000.0f;
    static constexpr float ROTOR_RANGE = 300.0f;
    static constexpr float ATTITUDE_RATE = 6.0f;

    engine::Ref<Airplane> myPlane;
    engine::Ref<engine::Transform> myGraphics;
    engine::Ref<engine::Animator> myAnim;
    std::vector<engine::Ref<engine::Transform>> ailerons;
    engine::Ref<engine::Transform> rotorWire;
    std::vector<engine::Ref<engine::Transform>> myRotor;
    float rotorSpin = 0.0f;
    engine::AnimationCurve wingTrailAdd;
    std::vector<engine::Ref<engine::TrailRenderer>> wingTrails;
    engine::Ref<engine::AudioSource> engineSound;
    engine::Ref<engine::AudioSource> distanceSound;
    engine::Ref<engine::AudioSource> whistleSound;
    engine::Ref<engine::ParticleSystem> smokeParticle;
    // The burst of a kill (fire and debris), played once when the smoke starts.
    std::vector<engine::Ref<engine::ParticleSystem>> explosionParticles;

    engine::Animator* GetAnimator() const { return myAnim.Get(); }

    void OnEnable() override;
    void Update() override;

private:
    void UpdateAttitude(float _dt, float _bank, float _pitch);
    void UpdateControlSurfaces(float _bank);
    void UpdateEngineSound(const Airplane& _plane);
    void UpdateDeathEffects(const Airplane& _plane);
    void UpdateWingTrails(const Airplane& _plane);
    void UpdateRotors(const Airplane& _plane, float _dt);
};
