/*
 * Carries one round from launch to retirement. StartBullet resets pose, motion and age; Update
 * then ages the round, and either Update or a contact ends the flight through DestroyMe, which
 * switches the object off so that the same instance can be launched again. lifeTimer is the common
 * clock: collider grace, size, sea check and expiry are all read from it.
 */
#include "game/flight/bullet.h"

#include "engine/physics/collision.h"
#include "engine/scene/time.h"
#include "game/core/game_utility.h"
#include "game/flight/airplane.h"
#include "game/view/game_hud.h"

using engine::Quaternion;
using engine::Vector3;

// A round handed out again while still flying keeps its collider off until its
// own grace time has passed, so it cannot hit the shooter at the muzzle.
void Bullet::StartBullet(Vector3 _pos, Vector3 _dir, Vector3 _vel, float _speed, bool _isPlayer) {
    isLocalPlayer = _isPlayer;
    GetGameObject().SetLayer(_isPlayer ? playerLayer : enemyLayer);
    if (bulletCollider) bulletCollider->SetEnabled(false);
    GetGameObject().SetActive(true);
    if (bulletGraphics) bulletGraphics->SetLocalScale(Vector3::one());
    // Rotation comes before the impulse, because a relative force acts along the body's own axes.
    // Setting both velocities first wipes what an earlier flight left, and the impulse then adds
    // to _vel.
    if (engine::Rigidbody* body = bulletRigid.Get()) {
        const Vector3 jitter = GameUtility::GetVector3Jitter(Vector3(0.01f, 0.01f, 0.01f));
        body->SetPosition(_pos);
        body->SetRotation(Quaternion::LookRotation(_dir + jitter, Vector3::up()));
        body->SetVelocity(_vel);
        body->SetAngularVelocity(Vector3::zero());
        body->AddRelativeForce(Vector3(0.0f, 0.0f, _speed), engine::ForceMode::Impulse);
    }
    lifeTimer = 0.0f;
}

void Bullet::Update() {
    lifeTimer += engine::Time::DeltaTime();
    if (bulletCollider) bulletCollider->SetEnabled(lifeTimer > COLLIDER_GRACE);
    // Linear growth: at 1 s the player's round has scale 4 and any other 2; at 3 s they have 8 and
    // 4.
    const float size = (lifeTimer + 1.0f) * (isLocalPlayer ? 2.0f : 1.0f);
    GetTransform().SetLocalScale(Vector3(size, size, size));
    const bool belowSea = lifeTimer > SEA_CHECK_AFTER && GetTransform().GetPosition().y < 0.0f;
    if (lifeTimer > LIFE_TIME || belowSea) DestroyMe();
}

void Bullet::OnCollisionEnter(const engine::Collision& _collision) {
    // DestroyMe has made the object inactive, so a further contact reported for the same round
    // deals no second damage.
    if (!GetGameObject().IsActiveInHierarchy()) return;
    Airplane* plane = _collision.transform ? _collision.transform->GetRoot().GetGameObject().GetComponent<Airplane>()
                                           : nullptr;
    if (plane) {
        plane->ApplyDamage(DAMAGE);
        if (isLocalPlayer && GameHUD::Instance) GameHUD::Instance->hitMarkTimer = HIT_MARK_TIME;
    }
    DestroyMe();
}

void Bullet::DestroyMe() {
    GetGameObject().SetActive(false);
    if (bulletCollider) bulletCollider->SetEnabled(false);
}
