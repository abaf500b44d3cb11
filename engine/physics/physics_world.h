// The physics world: an engine system that steps every registered body and
// collider once per fixed step, after the components' FixedUpdate.
//
// Order of a step: take teleports from the transforms, apply forces and gravity,
// drag, clamp angular speed, integrate, sweep and collide, write the poses back,
// then deliver OnCollisionEnter for pairs that started touching. Contacts are
// found by swept tests, so nothing passes through a collider between two steps
// whatever its speed. A dynamic body that runs into a non-trigger collider stops
// where they met for the rest of the step (one that only slides along moves on),
// and the paths are swept again so that a body stopped short still blocks
// others; the approaching normal velocity is then removed (inelastic, no
// friction) and overlaps are pushed apart. Kinematic bodies and static colliders
// never give way. Contacts are reported only when at least one side is a
// dynamic body. Poses are read from the transforms at the start of every step,
// so whatever set them last (this world, or a teleport) is where the step starts.
// Callbacks go to every active, enabled component of the object holding each
// side's body (or a static collider's own object); they may deactivate objects
// or disable colliders: pairs whose colliders left the world meanwhile are
// skipped. Candidate pairs come from the broad phase (broad_phase.h), near
// n log n whatever the layout. Deterministic: lists keep registration order,
// pairs are swept and reported in the order of their slots, nothing iterates by
// pointer value. Steady-state steps allocate nothing: the lists are sized for
// every body and collider in the scene, enabled or not, as they join it, so a
// pooled one enabled in play finds its room already taken.
// One world at a time, reached through PhysicsWorld::Current(). Physics::* are
// the game-facing settings of the current world.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/broad_phase.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shapes.h"
#include "engine/scene/engine.h"

namespace engine {

class PhysicsWorld : public EngineSystem {
public:
    // Bodies within this distance count as touching.
    static constexpr float CONTACT_OFFSET = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* Current();

    void FixedStep(float _dt) override;
    void SceneUnloading(Scene& _scene) override;

    Vector3 GetGravity() const { return gravity_; }
    void SetGravity(Vector3 _g) { gravity_ = _g; }
    void IgnoreLayerCollision(int _a, int _b, bool _ignore);
    bool GetIgnoreLayerCollision(int _a, int _b) const;
    void IgnoreCollision(const Collider* _a, const Collider* _b, bool _ignore);
    bool GetIgnoreCollision(const Collider* _a, const Collider* _b) const;

    int GetBodyCount() const { return static_cast<int>(bodies_.size()); }
    int GetColliderCount() const { return static_cast<int>(colliders_.size()); }
    // Touching pairs found by the last step, triggers included.
    int GetTouchingPairCount() const { return static_cast<int>(touching_.size()); }
    // True when the last step found these two colliders touching.
    bool WereTouching(const Collider* _a, const Collider* _b) const;

    // Called by the components as they are enabled, disabled and destroyed.
    void AddBody(Rigidbody* _body);
    void RemoveBody(Rigidbody* _body, bool _destroyed);
    void AddCollider(Collider* _collider);
    void RemoveCollider(Collider* _collider, bool _destroyed);
    // Called as bodies and colliders join the scene (+1) and leave it (-1).
    void ExpectBodies(int _change);
    void ExpectColliders(int _change);

private:
    struct BodyStep {
        Vector3 startPosition;
        Quaternion startRotation;
        Vector3 endPosition;
        Quaternion endRotation;
        Vector3 velocity;  // for contacts; kinematic bodies report their motion
        float inverseMass = 0.0f;
        float hitTime = 1.0f;
        float reach = 0.0f;
        bool dynamic = false;
    };
    struct ColliderStep {
        WorldShape start;  // at the start pose, with the end rotation
        Vector3 motion;
        Bounds swept;
        int body = -1;     // slot in bodies_, -1 when static
        bool skip = false;
    };
    struct Hit {
        int a, b;          // slots in colliders_
        SweepHit sweep;
    };
    struct Pending {
        Collider* a;
        Collider* b;
        uint32_t idA, idB;
        Vector3 point, normal, velocityA, velocityB;
    };

    void RegisterExisting(Scene& _scene);
    void ReserveScratch();
    void PrepareBodies(float _dt);
    void RepairBody(Rigidbody& _body) const;
    void IntegrateBody(Rigidbody& _body, BodyStep& _s, float _dt) const;
    void PrepareColliders();
    void ResolveAttachment(Collider& _c);
    void FindCandidates();
    void SweepCandidates();
    void TestPair(int _i, int _j);
    bool IsSolid(const Hit& _h) const;
    bool StopAtFirstContacts();
    bool ShouldTest(int _i, int _j) const;
    void Respond();
    void WritePoses();
    void CollectEnters();
    void Deliver();
    void DeliverTo(Collider& _self, Collider& _other, const Pending& _p, bool _selfIsA);
    bool IsLive(const Collider* _c, uint32_t _id) const;

    Vector3 gravity_ = Vector3(0.0f, -9.81f, 0.0f);
    uint32_t layerMask_[32];  // bit b of entry a: layers a and b touch
    std::vector<std::pair<const Collider*, const Collider*>> ignoredPairs_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> colliders_;
    size_t expectedBodies_ = 0;
    size_t expectedColliders_ = 0;
    uint32_t nextColliderId_ = 1;
    bool attachmentsDirty_ = false;
    bool stepping_ = false;

    // Scratch reused every step.
    std::vector<BodyStep> bodySteps_;
    std::vector<ColliderStep> colliderSteps_;
    BroadPhase broadPhase_;
    std::vector<BroadPhase::Pair> candidates_;  // slots in colliders_, sorted
    std::vector<Hit> hits_;
    std::vector<uint64_t> touching_;
    std::vector<uint64_t> previousTouching_;
    std::vector<Pending> pending_;
};

class Physics {
public:
    static Vector3 GetGravity();
    static void SetGravity(Vector3 _g);
    static void IgnoreLayerCollision(int _a, int _b, bool _ignore = true);
    static bool GetIgnoreLayerCollision(int _a, int _b);
    static void IgnoreCollision(const Collider* _a, const Collider* _b, bool _ignore = true);
};

}  // namespace engine
