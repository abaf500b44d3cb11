/*
 * Turns short trigger pulses into rounds, sound and heat. Fire only refreshes a hold timer; Update
 * counts it down, shoots from the gun points whose cooldown has run out, then updates sound and
 * heat. Full heat starts a lockout that makes Fire return early, so the hold lapses and the gun
 * cools.
 */
#include "game/flight/airplane_machine_gun.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/bullet.h"

using engine::Vector3;

void AirplaneMachineGun::Start() { myPlane = GetTransform().GetRoot().GetGameObject().GetComponent<Airplane>(); }

void AirplaneMachineGun::Fire() {
    if (overHeatTimeOut > 0.0f) return;
    isFiring = HOLD_TIME;
}

void AirplaneMachineGun::Update() {
    const float dt = engine::Time::DeltaTime();
    isFiring -= dt;
    for (GunPoint& gun : gunPoints) {
        gun.fireCooldown -= dt;
        if (isFiring > 0.0f && gun.fireCooldown < 0.0f) {
            // Set, not added to, so a gun point fires at most once a frame; a fireRate of 10 sets
            // a wait of 0.1 s.
            gun.fireCooldown = 1.0f / gun.fireRate;
            Shoot(gun);
        }
    }
    UpdateSound();
    // Without this sound the heat is not counted and the gun never locks.
    if (engine::AudioSource* heatSound = gunOverHeatSound.Get()) UpdateHeat(*heatSound, dt);
}

// The loop plays while the trigger is held; letting go swaps it for the tail, once.
void AirplaneMachineGun::UpdateSound() {
    engine::AudioSource* sound = machineGunSound.Get();
    if (!sound || machineGunClips.size() < 2) return;
    const engine::AudioClipPtr& loop = machineGunClips[0];
    const engine::AudioClipPtr& tail = machineGunClips[1];
    if (isFiring > 0.0f) {
        if (sound->GetClip() == tail && sound->IsPlaying()) {
            // The trigger was pressed again during the tail: stopping it lets the test below start
            // the loop.
            sound->SetClip(loop);
            sound->Stop();
        }
        if (!sound->IsPlaying()) {
            sound->SetClip(loop);
            sound->SetLoop(true);
            sound->Play();
        }
    } else if (sound->GetClip() == loop) {
        sound->SetClip(tail);
        sound->SetLoop(false);
        sound->Play();
    }
}

void AirplaneMachineGun::UpdateHeat(engine::AudioSource& _heatSound, float _dt) {
    gunOverheat = engine::Mathf::MoveTowards(gunOverheat, isFiring > 0.0f ? MAX_HEAT : 0.0f, _dt);
    // The exact comparison works because MoveTowards stops on its target without passing it.
    if (gunOverheat == MAX_HEAT) overHeatTimeOut = LOCK_TIME;
    overHeatTimeOut -= _dt;
    // Comes to 0 or less until the heat passes about 1.33; a heat of 4 gives 0.5, which lowers the
    // gun's pitch to 0.9 below.
    _heatSound.SetVolume(gunOverheat * 0.25f * 0.75f - 0.25f);
    if (machineGunSound) machineGunSound->SetPitch(1.0f + (_heatSound.GetVolume() - 0.25f) * 2.0f * -0.2f);
}

void AirplaneMachineGun::Shoot(GunPoint& _gun) {
    GameManager* gm = GameManager::Instance;
    Bullet* bullet = gm ? gm->GetBullet() : nullptr;
    const engine::Transform* muzzlePoint = _gun.muzzlePoint.Get();
    const Airplane* plane = myPlane.Get();
    if (!bullet || !muzzlePoint || !plane) return;
    const engine::Transform& self = GetTransform();
    const Vector3 muzzle = muzzlePoint->GetPosition();
    const Vector3 launch = muzzle + muzzlePoint->Forward() * engine::Random::Range(-1.0f, 2.0f);
    // Each muzzle aims at one point CONVERGENCE ahead of this object, so lines from separate
    // muzzles meet there.
    Vector3 aim = (self.GetPosition() + self.Forward() * CONVERGENCE) - muzzle;
    // The player's rounds lead against the aircraft's own drift and fly flatter.
    if (plane->isLocalPlayer) {
        const Vector3 n = self.TransformDirection(plane->relativeVel).Normalized();
        aim -= n * (plane->velocityMag * 0.1f);
        aim.y *= 0.25f;
    }
    bullet->StartBullet(launch, aim.Normalized(), plane->velocity, BULLET_SPEED, plane->isLocalPlayer);
    // Range only drops the flash and the shell; the round has already been launched.
    if (plane->distToPlayerLerp > EFFECTS_RANGE) return;
    if (_gun.muzzleFlash) _gun.muzzleFlash->Play();
    if (bulletShellEject) bulletShellEject->Emit(1);
}
