/*
 * Keeps a ship within reach of the player by measuring now and then and moving it once it is too
 * far off. Update just runs the timer; SlowUpdate measures, calls Reposition if needed and then
 * decides on the lens effect. Reposition can also be called from outside, as it relies on no
 * earlier measurement.
 */
#include "game/flight/warship.h"

#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "engine/scene/time.h"
#include "game/core/game_utility.h"
#include "game/flight/player.h"
#include "game/view/camera_control.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// Without a player the world origin stands in, so ships are then placed around it.
Vector3 PlayerPosition() { return Player::Instance ? Player::Instance->GetTransform().GetPosition() : Vector3::zero(); }

}  // namespace

void Warship::Update() {
    slowUpdateTimer -= engine::Time::DeltaTime();
    if (slowUpdateTimer >= 0.0f) return;
    // Set, not added to, so a long frame causes one measurement rather than several. The timer
    // starts at zero, which makes the first one come at once.
    slowUpdateTimer = SLOW_UPDATE_PERIOD;
    SlowUpdate();
}

// The lens test uses the distance measured before any jump, so a ship that has
// just jumped never dirties the lens in the same measurement.
void Warship::SlowUpdate() {
    const Vector3 player = PlayerPosition();
    const Vector3 self = GetTransform().GetPosition();
    dirToPlayer = Vector3(player.x - self.x, 0.0f, player.z - self.z);
    distToPlayer = dirToPlayer.Magnitude();
    if (distToPlayer > JUMP_DISTANCE) Reposition();
    const bool smoking = smokeParticle && smokeParticle->GetGameObject().IsActiveSelf();
    if (distToPlayer < SMOKE_DIRT_DISTANCE && smoking && CameraControl::Instance) CameraControl::Instance->PutDirtOnLens();
}

void Warship::Reposition() {
    Vector3 position = GameUtility::GetRandomPosEdge(PlayerPosition(), PLACE_RADIUS);
    position.y = 0.0f;
    const float yaw = static_cast<float>(engine::Random::Range(-180, 180));
    GetTransform().SetPositionAndRotation(position, Quaternion::Euler(0.0f, yaw, 0.0f));
    // Drawn again at each move, so a ship can gain or lose its smoke.
    const bool smoke = engine::Random::Range(0, 6) == 3;
    if (smokeParticle) smokeParticle->GetGameObject().SetActive(smoke);
}
