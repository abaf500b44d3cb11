// One battle-sized frame of the engine, and our physics world against Bullet's.
//
// The scene: 500 objects with two components each; 300 of them are fast spheres
// (800 units/s in random directions from a fixed seed), 30 are heavy thin boxes,
// the rest carry light per-frame components (one of them keeps the bodies inside
// a cube by wrapping them round and relaunches spheres that a hit slowed down).
// Measured: the average cost of Engine::RunFrame(1/60) and the heap allocations
// a frame in steady state. The same bodies are then stepped in Bullet with
// continuous collision detection on, and both worlds are checked for spheres
// whose step crossed a box while no contact was reported for that pair.
// The last line: engine: frame_ms=<ms> allocs_per_frame=<n> vs_bullet=<ratio> tunnelled=<ours>/<Bullet's>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"

#if VELMORA_HAS_BULLET
#include <btBulletDynamicsCommon.h>
#endif

// ---- Allocation counting ---------------------------------------------------

namespace {
uint64_t g_allocations = 0;
}

// All kept out of line: once inlined, the compiler would pair the replaced new
// and delete with malloc and free and warn about a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t _size) {
    ++g_allocations;
    if (void* p = std::malloc(_size ? _size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t _size) { return operator new(_size); }
[[gnu::noinline]] void* operator new(std::size_t _size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(_size ? _size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t _size, const std::nothrow_t& _t) noexcept { return operator new(_size, _t); }
[[gnu::noinline]] void operator delete(void* _p) noexcept { std::free(_p); }
[[gnu::noinline]] void operator delete[](void* _p) noexcept { std::free(_p); }
[[gnu::noinline]] void operator delete(void* _p, std::size_t) noexcept { std::free(_p); }
[[gnu::noinline]] void operator delete[](void* _p, std::size_t) noexcept { std::free(_p); }

namespace {

using namespace engine;

constexpr int SPHERES = 300;
constexpr int BOXES = 30;
constexpr int OBJECTS = 500;
constexpr float SPEED = 800.0f;
constexpr float RELAUNCH_BELOW = 400.0f;
constexpr float SPHERE_RADIUS = 0.25f;
constexpr float SPHERE_MASS = 1.0f;
constexpr float BOX_MASS = 1000.0f;
const Vector3 BOX_SIZE(20.0f, 20.0f, 0.2f);
constexpr float ARENA = 400.0f;  // side of the cube the bodies live in
constexpr uint64_t SEED = 20260104;
constexpr int WARMUP_FRAMES = 120;
constexpr int MEASURED_FRAMES = 6000;
constexpr double FRAME = 1.0 / 60.0;

// A small deterministic generator of our own, so both worlds draw the same numbers.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t _seed) : state(_seed * 2862933555777941757ull + 3037000493ull) {}
    float Next01() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<float>(state >> 40) / static_cast<float>(1 << 24);
    }
    float Range(float _a, float _b) { return _a + (_b - _a) * Next01(); }
    Vector3 Direction() {
        for (;;) {
            Vector3 v(Range(-1, 1), Range(-1, 1), Range(-1, 1));
            float m = v.SqrMagnitude();
            if (m > 0.01f && m <= 1.0f) return v / std::sqrt(m);
        }
    }
};

struct Setup {
    std::vector<Vector3> spherePositions, sphereVelocities, boxPositions;
    std::vector<Quaternion> boxRotations;
};

Setup MakeSetup() {
    Rng rng(SEED);
    Setup s;
    float h = ARENA * 0.5f;
    for (int i = 0; i < SPHERES; ++i) {
        s.spherePositions.emplace_back(rng.Range(-h, h), rng.Range(-h, h), rng.Range(-h, h));
        s.sphereVelocities.push_back(rng.Direction() * SPEED);
    }
    for (int i = 0; i < BOXES; ++i) {
        s.boxPositions.emplace_back(rng.Range(-h, h), rng.Range(-h, h), rng.Range(-h, h));
        s.boxRotations.push_back(Quaternion::Euler(rng.Range(0, 360), rng.Range(0, 360), rng.Range(0, 360)));
    }
    return s;
}

float Wrap(float _v) {
    float h = ARENA * 0.5f;
    if (_v > h) return _v - ARENA;
    if (_v < -h) return _v + ARENA;
    return _v;
}

bool Outside(Vector3 _p) {
    float h = ARENA * 0.5f;
    return std::fabs(_p.x) > h || std::fabs(_p.y) > h || std::fabs(_p.z) > h;
}

// Counts a sphere's step that crossed a box while no contact was reported for the pair.
struct TunnelCheck {
    int tunnelled = 0;
    int contacts = 0;
    void Check(Vector3 _from, Vector3 _to, const WorldShape& _box, bool _contact) {
        if (_contact) ++contacts;
        else if (SegmentCrossesBox(_from, _to, _box)) ++tunnelled;
    }
};

// ---- Our world -------------------------------------------------------------

class Ticker : public Component {
public:
    void Update() override { phase_ += Time::DeltaTime(); }

private:
    float phase_ = 0.0f;
};

// Keeps the bodies in the arena and the spheres fast; notes where each sphere
// ended its step before wrapping it, for the tunnelling check.
class Arena : public Component {
public:
    void Update() override {
        Rng& rng = *relaunch;
        for (size_t i = 0; i < spheres.size(); ++i) {
            Rigidbody* rb = spheres[i];
            Vector3 p = rb->GetPosition();
            afterStep[i] = p;
            if (Outside(p)) rb->SetPosition(Vector3(Wrap(p.x), Wrap(p.y), Wrap(p.z)));
            if (rb->GetVelocity().SqrMagnitude() < RELAUNCH_BELOW * RELAUNCH_BELOW) rb->SetVelocity(rng.Direction() * SPEED);
        }
        for (Rigidbody* rb : boxes) {
            Vector3 p = rb->GetPosition();
            if (Outside(p)) rb->SetPosition(Vector3(Wrap(p.x), Wrap(p.y), Wrap(p.z)));
        }
    }
    std::vector<Rigidbody*> spheres, boxes;
    std::vector<Vector3> afterStep;
    Rng* relaunch = nullptr;
};

struct OurResult {
    double frameMs = 0.0;
    double allocsPerFrame = 0.0;
    TunnelCheck check;
};

OurResult RunOurs(const Setup& _setup) {
    Engine engine;
    PhysicsWorld world;
    engine.AddSystem(&world);
    Rng relaunch(SEED + 1);
    Arena* arena = nullptr;
    std::vector<Collider*> sphereColliders, boxColliders;
    engine.RegisterScene(0, [&](Scene& s) {
        GameObject* a = s.CreateObject("arena");
        arena = a->AddComponent<Arena>();
        a->AddComponent<Ticker>();
        arena->relaunch = &relaunch;
        for (int i = 0; i < SPHERES; ++i) {
            GameObject* o = s.CreateObject("sphere");
            o->GetTransform().SetPosition(_setup.spherePositions[static_cast<size_t>(i)]);
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetUseGravity(false);
            rb->SetMass(SPHERE_MASS);
            rb->SetVelocity(_setup.sphereVelocities[static_cast<size_t>(i)]);
            auto* c = o->AddComponent<SphereCollider>();
            c->SetRadius(SPHERE_RADIUS);
            arena->spheres.push_back(rb);
            sphereColliders.push_back(c);
        }
        for (int i = 0; i < BOXES; ++i) {
            GameObject* o = s.CreateObject("box");
            o->GetTransform().SetPositionAndRotation(_setup.boxPositions[static_cast<size_t>(i)],
                                                     _setup.boxRotations[static_cast<size_t>(i)]);
            auto* rb = o->AddComponent<Rigidbody>();
            rb->SetUseGravity(false);
            rb->SetMass(BOX_MASS);
            auto* c = o->AddComponent<BoxCollider>();
            c->SetSize(BOX_SIZE);
            arena->boxes.push_back(rb);
            boxColliders.push_back(c);
        }
        for (int i = 1 + SPHERES + BOXES; i < OBJECTS; ++i) {
            GameObject* o = s.CreateObject("scenery");
            o->AddComponent<Ticker>();
            o->AddComponent<Ticker>();
        }
        arena->afterStep.resize(SPHERES);
    });
    engine.LoadScene(0);
    for (int i = 0; i < WARMUP_FRAMES; ++i) engine.RunFrame(FRAME);

    OurResult out;
    std::vector<Vector3> before(SPHERES);
    double seconds = 0.0;
    uint64_t allocations = 0;
    for (int f = 0; f < MEASURED_FRAMES; ++f) {
        for (int i = 0; i < SPHERES; ++i) before[static_cast<size_t>(i)] = arena->spheres[static_cast<size_t>(i)]->GetPosition();
        uint64_t allocStart = g_allocations;
        auto t0 = std::chrono::steady_clock::now();
        engine.RunFrame(FRAME);
        auto t1 = std::chrono::steady_clock::now();
        allocations += g_allocations - allocStart;
        seconds += std::chrono::duration<double>(t1 - t0).count();
        if (engine.GetFixedStepsLastFrame() == 0) continue;
        for (int k = 0; k < BOXES; ++k) {
            WorldShape box = boxColliders[static_cast<size_t>(k)]->ComputeWorldShape();
            for (int i = 0; i < SPHERES; ++i)
                out.check.Check(before[static_cast<size_t>(i)], arena->afterStep[static_cast<size_t>(i)], box,
                                world.WereTouching(sphereColliders[static_cast<size_t>(i)], boxColliders[static_cast<size_t>(k)]));
        }
    }
    out.frameMs = seconds * 1000.0 / MEASURED_FRAMES;
    out.allocsPerFrame = static_cast<double>(allocations) / MEASURED_FRAMES;
    return out;
}

// ---- Bullet ----------------------------------------------------------------

#if VELMORA_HAS_BULLET
struct BulletResult {
    double frameMs = 0.0;
    TunnelCheck check;
};

btVector3 ToBt(Vector3 _v) { return {_v.x, _v.y, _v.z}; }
Vector3 FromBt(const btVector3& _v) { return {_v.x(), _v.y(), _v.z()}; }

btRigidBody* MakeBtBody(btDiscreteDynamicsWorld& _world, btCollisionShape* _shape, float _mass, Vector3 _pos,
                        Quaternion _rot) {
    btVector3 inertia(0, 0, 0);
    _shape->calculateLocalInertia(_mass, inertia);
    btTransform t(btQuaternion(_rot.x, _rot.y, _rot.z, _rot.w), ToBt(_pos));
    btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, _shape, inertia);
    info.m_startWorldTransform = t;
    info.m_friction = 0.0f;
    info.m_restitution = 0.0f;
    auto* body = new btRigidBody(info);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setGravity(btVector3(0, 0, 0));
    _world.addRigidBody(body);
    body->setGravity(btVector3(0, 0, 0));
    return body;
}

BulletResult RunBullet(const Setup& _setup) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));
    btSphereShape sphereShape(SPHERE_RADIUS);
    btBoxShape boxShape(ToBt(BOX_SIZE * 0.5f));
    std::vector<btRigidBody*> spheres, boxes;
    for (int i = 0; i < SPHERES; ++i) {
        btRigidBody* b = MakeBtBody(world, &sphereShape, SPHERE_MASS, _setup.spherePositions[static_cast<size_t>(i)],
                                    Quaternion::identity());
        b->setLinearVelocity(ToBt(_setup.sphereVelocities[static_cast<size_t>(i)]));
        b->setCcdMotionThreshold(SPHERE_RADIUS);
        b->setCcdSweptSphereRadius(SPHERE_RADIUS * 0.9f);
        b->setUserIndex(i);
        spheres.push_back(b);
    }
    for (int i = 0; i < BOXES; ++i) {
        btRigidBody* b = MakeBtBody(world, &boxShape, BOX_MASS, _setup.boxPositions[static_cast<size_t>(i)],
                                    _setup.boxRotations[static_cast<size_t>(i)]);
        b->setUserIndex(SPHERES + i);
        boxes.push_back(b);
    }
    Rng relaunch(SEED + 1);
    auto wrapAndRelaunch = [&] {
        for (btRigidBody* b : spheres) {
            Vector3 p = FromBt(b->getWorldTransform().getOrigin());
            if (Outside(p)) b->getWorldTransform().setOrigin(ToBt(Vector3(Wrap(p.x), Wrap(p.y), Wrap(p.z))));
            if (b->getLinearVelocity().length2() < RELAUNCH_BELOW * RELAUNCH_BELOW)
                b->setLinearVelocity(ToBt(relaunch.Direction() * SPEED));
        }
        for (btRigidBody* b : boxes) {
            Vector3 p = FromBt(b->getWorldTransform().getOrigin());
            if (Outside(p)) b->getWorldTransform().setOrigin(ToBt(Vector3(Wrap(p.x), Wrap(p.y), Wrap(p.z))));
        }
    };

    // The same clock as the engine's: 1/60 s frames feeding 0.02 s steps.
    double accumulator = 0.0;
    auto runFrame = [&] {
        accumulator += FRAME;
        bool stepped = false;
        while (accumulator + 1e-9 >= Time::FIXED_DELTA_TIME) {
            accumulator -= Time::FIXED_DELTA_TIME;
            world.stepSimulation(Time::FIXED_DELTA_TIME, 0);
            stepped = true;
        }
        return stepped;
    };
    for (int i = 0; i < WARMUP_FRAMES; ++i) {
        runFrame();
        wrapAndRelaunch();
    }

    BulletResult out;
    std::vector<Vector3> before(SPHERES), after(SPHERES);
    std::vector<char> touched(static_cast<size_t>(SPHERES * BOXES));
    double seconds = 0.0;
    for (int f = 0; f < MEASURED_FRAMES; ++f) {
        for (int i = 0; i < SPHERES; ++i)
            before[static_cast<size_t>(i)] = FromBt(spheres[static_cast<size_t>(i)]->getWorldTransform().getOrigin());
        auto t0 = std::chrono::steady_clock::now();
        bool stepped = runFrame();
        auto t1 = std::chrono::steady_clock::now();
        if (stepped) {
            for (int i = 0; i < SPHERES; ++i)
                after[static_cast<size_t>(i)] = FromBt(spheres[static_cast<size_t>(i)]->getWorldTransform().getOrigin());
            std::fill(touched.begin(), touched.end(), 0);
            for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
                btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
                if (man->getNumContacts() == 0) continue;
                int a = man->getBody0()->getUserIndex(), b = man->getBody1()->getUserIndex();
                if (a > b) std::swap(a, b);
                if (a < SPHERES && b >= SPHERES) touched[static_cast<size_t>(a * BOXES + (b - SPHERES))] = 1;
            }
            for (int k = 0; k < BOXES; ++k) {
                const btTransform& t = boxes[static_cast<size_t>(k)]->getWorldTransform();
                btQuaternion q = t.getRotation();
                WorldShape box = WorldShape::MakeBox(FromBt(t.getOrigin()), Quaternion(q.x(), q.y(), q.z(), q.w()),
                                                     BOX_SIZE * 0.5f);
                for (int i = 0; i < SPHERES; ++i)
                    out.check.Check(before[static_cast<size_t>(i)], after[static_cast<size_t>(i)], box,
                                    touched[static_cast<size_t>(i * BOXES + k)] != 0);
            }
        }
        auto t2 = std::chrono::steady_clock::now();
        wrapAndRelaunch();
        auto t3 = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
    }
    out.frameMs = seconds * 1000.0 / MEASURED_FRAMES;
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
        btCollisionObject* o = world.getCollisionObjectArray()[i];
        world.removeCollisionObject(o);
        delete o;
    }
    return out;
}
#endif

}  // namespace

int main() {
    Log::SetEcho(false);
    Setup setup = MakeSetup();
    OurResult ours = RunOurs(setup);
    std::printf("ours:   frame_ms=%.4f allocs_per_frame=%.3f box_contacts=%d tunnelled=%d (%d frames)\n", ours.frameMs,
                ours.allocsPerFrame, ours.check.contacts, ours.check.tunnelled, MEASURED_FRAMES);
#if VELMORA_HAS_BULLET
    BulletResult bullet = RunBullet(setup);
    std::printf("bullet: frame_ms=%.4f box_contacts=%d tunnelled=%d\n", bullet.frameMs, bullet.check.contacts,
                bullet.check.tunnelled);
    std::printf("engine: frame_ms=%.4f allocs_per_frame=%.3g vs_bullet=%.3f tunnelled=%d/%d\n", ours.frameMs,
                ours.allocsPerFrame, ours.frameMs / bullet.frameMs, ours.check.tunnelled, bullet.check.tunnelled);
#else
    std::printf("engine: frame_ms=%.4f allocs_per_frame=%.3g vs_bullet=nan tunnelled=%d/-1\n", ours.frameMs,
                ours.allocsPerFrame, ours.check.tunnelled);
#endif
    return 0;
}
