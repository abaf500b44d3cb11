// Bullet: one pooled round of the match manager's ring.
//
// Launched by StartBullet (also on a bullet still in flight: it is relaunched
// from scratch), it grows with age, cannot touch anything in its first 0.02 s,
// deals 25 damage to the aircraft at the root of whatever it touches, flags the
// HUD's hit mark when it is the player's, and leaves play after 4 s, on any
// contact, or below the sea after 0.1 s. Never created or destroyed in play.
// The bullet's object bears the tag "Bullet"; its physics layer is set per shot
// from the shooter (see the layer fields), so a gun's rounds never touch its own
// aircraft or other rounds.
#pragma once

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/object.h"

class Bullet : public engine::Component {
public:
    static constexpr int DAMAGE = 25;
    static constexpr float COLLIDER_GRACE = 0.02f;
    static constexpr float LIFE_TIME = 4.0f;
    static constexpr float SEA_CHECK_AFTER = 0.1f;
    static constexpr float HIT_MARK_TIME = 0.25f;

    bool isLocalPlayer = false;
    engine::Ref<engine::Rigidbody> bulletRigid;
    engine::Ref<engine::Collider> bulletCollider;
    engine::Ref<engine::Transform> bulletGraphics;
    float lifeTimer = 0.0f;

    // Physics layers of the player's and everybody else's rounds (scene set-up).
    int playerLayer = 0;
    int enemyLayer = 0;

    void StartBullet(engine::Vector3 _pos, engine::Vector3 _dir, engine::Vector3 _vel, float _speed, bool _isPlayer);

    void Update() override;
    void OnCollisionEnter(const engine::Collision& _collision) override;

private:
    void DestroyMe();
};
