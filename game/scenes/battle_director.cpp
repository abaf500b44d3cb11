/*
 * Drives two per-frame components that act on the battle through the GameManager and Player
 * singletons, looked up anew each frame. The wave side runs its timer down only while the player's
 * aircraft lives and no air enemies are counted, then asks the manager for a wave. The autopilot
 * turns the bearing to the nearest living enemy into steering input and fires the aircraft's own
 * gun.
 */
#include "game/scenes/battle_director.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/enemy_plane.h"
#include "game/flight/player.h"

using engine::Vector3;

void BattleWaves::Start() { waveTimer = firstWaveDelay; }

void BattleWaves::Update() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // Has to follow the null check, because it dereferences GameManager::Instance unchecked.
    EndMatchWhenAsked();
    const Airplane* own = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    if (!own || own->health <= 0.0f) return;
    if (gm->GetAirEnemyCount(false) > 0) {
        // Refilled on each frame with enemies up, so the full delay starts once the last is gone.
        waveTimer = nextWaveDelay;
        return;
    }
    waveTimer -= engine::Time::DeltaTime();
    if (waveTimer > 0.0f) return;
    waveTimer = nextWaveDelay;
    gm->SummonAirEnemy(waveSize);
    ++wavesSummoned;
    engine::Log::Info("Battle", "enemy wave " + std::to_string(wavesSummoned));
}

void BattleWaves::EndMatchWhenAsked() {
    // A negative endAfter, the default, turns the timed end off.
    if (endAfter < 0.0f || endDealt || GameManager::Instance->GetMatchTime() < endAfter) return;
    Airplane* own = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    if (!own) return;
    // Set only once an aircraft exists, so a missing one postpones the damage instead of using it
    // up.
    endDealt = true;
    own->ApplyDamage(Airplane::CRASH_DAMAGE);
}

// A control scheme number outside the list leaves the pilot's input as given.
void BattleAutopilot::Update() {
    Player* player = Player::Instance;
    const Airplane* own = player ? player->GetMyPlane() : nullptr;
    if (!own) return;
    player->controlType = static_cast<Player::ControlType>(-1);
    const Airplane* enemy = NearestLivingEnemy(*own);
    if (!enemy) {
        player->inputX = 0.0f;
        return;
    }
    const Vector3 offset = enemy->GetTransform().GetPosition() - own->GetTransform().GetPosition();
    // With x first, heading is 0 along +z and 90 along +x; height plays no part.
    const float desired = std::atan2(offset.x, offset.z) * engine::Mathf::Rad2Deg;
    const float error = engine::Mathf::DeltaAngle(player->rotateTowards, desired);
    // At the default 30, an error of 15 steers 0.5 and -45 clamps to -1.
    player->inputX = engine::Mathf::Clamp(error / fullInputError, -1.0f, 1.0f);
    const float cosCone = std::cos(fireConeDegrees * engine::Mathf::Deg2Rad);
    // Cosine falls as the angle grows, so fireConeDegrees is a half-angle: 6 needs a dot above
    // about 0.995.
    const bool inCone = Vector3::Dot(own->GetTransform().Forward(), offset.Normalized()) > cosCone;
    AirplaneMachineGun* gun = own->GetMachineGun();
    if (inCone && offset.Magnitude() < fireRange && gun) gun->Fire();
}

const Airplane* BattleAutopilot::NearestLivingEnemy(const Airplane& _own) const {
    if (!GameManager::Instance) return nullptr;
    const Airplane* nearest = nullptr;
    float best = 0.0f;
    for (const EnemyPlane* enemy : GameManager::Instance->GetEnemyAirplaneCache()) {
        const Airplane* plane = enemy->GetMyPlane();
        if (!plane || !enemy->GetGameObject().IsActiveSelf() || plane->health <= 0.0f) continue;
        const float d = (plane->GetTransform().GetPosition() - _own.GetTransform().GetPosition()).SqrMagnitude();
        // The null test accepts the first candidate, so the initial best of 0 is never compared.
        if (!nearest || d < best) {
            nearest = plane;
            best = d;
        }
    }
    return nearest;
}
