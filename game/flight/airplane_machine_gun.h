// AirplaneMachineGun: the guns of one aircraft model, on the model's root.
//
// A trigger grants 0.1 s of hold time (Fire); while it lasts each barrel fires
// pooled bullets at its own rate, all converging 200 units ahead. Owns the
// firing loop and its tail sound, muzzle flashes, shell ejection and, on guns
// with an overheat sound, the heat that locks the gun for 4 s after 4 s of
// unbroken fire. Takes bullets only from GameManager::GetBullet: no allocation.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/object.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

class Airplane;

class AirplaneMachineGun : public engine::Component {
public:
    struct GunPoint {
        float fireRate = 3.0f;
        float fireCooldown = 0.0f;
        engine::Ref<engine::Transform> muzzlePoint;
        engine::Ref<engine::ParticleSystem> muzzleFlash;
    };

    static constexpr float HOLD_TIME = 0.1f;
    static constexpr float MAX_HEAT = 4.0f;
    static constexpr float LOCK_TIME = 4.0f;
    static constexpr float BULLET_SPEED = 800.0f;
    static constexpr float CONVERGENCE = 200.0f;
    static constexpr float EFFECTS_RANGE = 300.0f;

    engine::Ref<Airplane> myPlane;
    float isFiring = 0.0f;
    engine::Ref<engine::ParticleSystem> bulletShellEject;
    std::vector<GunPoint> gunPoints;
    engine::Ref<engine::AudioSource> machineGunSound;
    std::vector<engine::AudioClipPtr> machineGunClips;
    engine::Ref<engine::AudioSource> gunOverHeatSound;
    float gunOverheat = 0.0f;
    float overHeatTimeOut = 0.0f;

    // The trigger: 0.1 s of hold time, unless the gun is locked.
    void Fire();
    float GetOverHeatTimeout() const { return overHeatTimeOut; }

    void Start() override;
    void Update() override;

private:
    void Shoot(GunPoint& _gun);
    void UpdateSound();
    void UpdateHeat(engine::AudioSource& _heatSound, float _dt);
};
