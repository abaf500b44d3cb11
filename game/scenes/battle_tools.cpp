/*
 * Stands in for a pilot and forces a defeat, through two components that run once per frame. The
 * autopilot picks a goal position, turns the heading error to it into `inputX`, then decides
 * whether to fire. The timed loss watches the match clock and acts once. Both look up the shared
 * player and game manager afresh each frame and do nothing while the player has no aircraft.
 */
#include "game/scenes/battle_tools.h"

#include <cmath>

#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/enemy_plane.h"
#include "game/flight/player.h"

using engine::Vector3;

// A control scheme number outside the list leaves the pilot's input as given.
void BattleAutopilot::Update() {
    Player* player = Player::Instance;
    const Airplane* own = player ? player->GetMyPlane() : nullptr;
    if (!own) return;
    player->controlType = static_cast<Player::ControlType>(-1);
    const Vector3 position = own->GetTransform().GetPosition();
    const Airplane* enemy = NearestLivingEnemy(*own);
    Vector3 goal;
    if (enemy) goal = enemy->GetTransform().GetPosition();
    else if (!RaftToFind(goal)) {
        // The pilot keeps its last input, so without this reset an old turn would go on.
        player->inputX = 0.0f;
        return;
    }
    const Vector3 offset = goal - position;
    SteerTowards(*player, offset);
    const float cosCone = engine::Mathf::Cos(fireConeDegrees * engine::Mathf::Deg2Rad);
    // Measured in three dimensions, so a height difference can block firing even when the heading
    // is right.
    const bool inCone = Vector3::Dot(own->GetTransform().Forward(), offset.Normalized()) > cosCone;
    AirplaneMachineGun* gun = own->GetMachineGun();
    if (enemy && inCone && offset.Magnitude() < fireRange && gun) gun->Fire();
}

void BattleAutopilot::SteerTowards(Player& _player, Vector3 _offset) const {
    const float desired = engine::Mathf::Atan2(_offset.x, _offset.z) * engine::Mathf::Rad2Deg;
    const float error = engine::Mathf::DeltaAngle(_player.rotateTowards, desired);
    // With the default 30 degrees, an error of 15 gives 0.5 and one of 45 is clamped to 1.
    _player.inputX = engine::Mathf::Clamp(error / fullInputError, -1.0f, 1.0f);
}

// The raft of a running search, which the autopilot knows exactly.
bool BattleAutopilot::RaftToFind(Vector3& _raft) const {
    if (!GameManager::Instance) return false;
    const GameManager::LocateObjective& objective = GameManager::Instance->GetLocateObjective();
    // A zero `searchPos` counts as no search; `_raft` is then left untouched.
    if (objective.searchPos == Vector3::zero() || objective.spotted) return false;
    _raft = objective.locatePos;
    return true;
}

const Airplane* BattleAutopilot::NearestLivingEnemy(const Airplane& _own) const {
    if (!GameManager::Instance) return nullptr;
    const Airplane* nearest = nullptr;
    float best = 0.0f;
    for (const EnemyPlane* enemy : engine::Live(GameManager::Instance->GetEnemyAirplaneCache())) {
        const Airplane* plane = enemy->GetMyPlane();
        if (!plane || !enemy->GetGameObject().IsActiveSelf() || plane->health <= 0.0f) continue;
        const float d = (plane->GetTransform().GetPosition() - _own.GetTransform().GetPosition()).SqrMagnitude();
        // The first candidate is taken whatever `best` holds; on a tie the earlier one stays.
        if (!nearest || d < best) {
            nearest = plane;
            best = d;
        }
    }
    return nearest;
}

void BattleTimedLoss::Update() {
    if (dealt || !GameManager::Instance || GameManager::Instance->GetMatchTime() < endAfter) return;
    Airplane* own = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    // Returning before `dealt` is set lets a later frame try again.
    if (!own) return;
    dealt = true;
    own->ApplyDamage(Airplane::CRASH_DAMAGE);
}
