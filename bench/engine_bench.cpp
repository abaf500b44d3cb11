// One battle-sized frame of the engine, and our physics world against Bullet's,
// in three layouts.
//
// The main scene: 500 objects with two components each; 300 of them are fast
// spheres (800 units/s in random directions from a fixed seed), 30 are heavy thin
// boxes, the rest carry light per-frame components (one of them keeps the bodies
// inside the arena by wrapping them round and relaunches spheres that a hit
// slowed down). Two larger layouts, each with 4000 objects:
//   8x    8 times as many of everything in a cube of twice the side, so at the
//         same density;
//   slab  2400 spheres in a slab 2 units thin across x and 800 units square,
//         every one streaming along +z, so that all bodies share one x range
//         (a sphere knocked out of the stream is fired again upstream); its 30
//         boxes are static walls across the slab (moving ones, wrapped round so
//         thin a slab, would keep landing inside one another).
// Measured: the average cost of Engine::RunFrame(1/60) and the heap allocations
// a frame in steady state. The same bodies are then stepped in Bullet with
// continuous collision detection on, and both worlds are checked for spheres
// whose step crossed a box while no contact was reported for that pair.
// One line per larger layout:
//   engine-<layout>: frame_ms=<ms> vs_bullet=<ratio> tunnelled=<ours>/<Bullet's>
// and, for the main scene, the last line:
//   engine: frame_ms=<ms> allocs_per_frame=<n> vs_bullet=<ratio> tunnelled=<ours>/<Bullet's>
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

constexpr float SPEED = 800.0f;
constexpr float RELAUNCH_BELOW = 400.0f;
constexpr float SPHERE_RADIUS = 0.25f;
constexpr float SPHERE_MASS = 1.0f;
constexpr float BOX_MASS = 1000.0f;
const Vector3 BOX_SIZE(20.0f, 20.0f, 0.2f);
constexpr uint64_t SEED = 20260104;
constexpr int WARMUP_FRAMES = 120;
constexpr double FRAME = 1.0 / 60.0;
// A sphere of a stream knocked below this share of its speed along +z leaves it.
constexpr float STREAM_KEEP = 0.95f;

struct Layout {
    const char* name;
    int spheres, boxes, objects;
    Vector3 arena;  // sides of the box the bodies live in, wrapped round
    bool stream;       // spheres fly along +z instead of every way
    bool staticBoxes;  // boxes are walls without a body
    int frames;        // measured
};

const Layout MAIN{"main", 300, 30, 500, Vector3(400, 400, 400), false, false, 6000};
const Layout DENSE{"8x", 2400, 240, 4000, Vector3(800, 800, 800), false, false, 600};
const Layout SLAB{"slab", 2400, 30, 4000, Vector3(2, 800, 800), true, true, 600};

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
    Vector3 Heading(const Layout& _layout) { return _layout.stream ? Vector3::forward() : Direction(); }
    Vector3 Inside(const Layout& _layout) {
        Vector3 h = _layout.arena * 0.5f;
        return {Range(-h.x, h.x), Range(-h.y, h.y), Range(-h.z, h.z)};
    }
};

// A sphere that a hit slowed down flies on at full speed in a new direction
// where it is. One knocked out of a stream is fired again from the upstream
// side, as a gun fires a new round (sent along +z where it stands, it would
// only press on the wall it hit, or ride along with one it ran into).
struct Launch {
    Vector3 position, velocity;
};

bool NeedsRelaunch(Vector3 _velocity, const Layout& _layout) {
    if (_layout.stream) return _velocity.z < STREAM_KEEP * SPEED;
    return _velocity.SqrMagnitude() < RELAUNCH_BELOW * RELAUNCH_BELOW;
}

Launch Relaunch(Vector3 _position, const Layout& _layout, Rng& _rng) {
    Launch out{_position, _rng.Heading(_layout) * SPEED};
    if (_layout.stream) {
        Vector3 h = _layout.arena * 0.5f;
        out.position = Vector3(_rng.Range(-h.x, h.x), _rng.Range(-h.y, h.y), -h.z);
    }
    return out;
}

struct Setup {
    std::vector<Vector3> spherePositions, sphereVelocities, boxPositions;
    std::vector<Quaternion> boxRotations;
};

Setup MakeSetup(const Layout& _layout) {
    Rng rng(SEED);
    Setup s;
    for (int i = 0; i < _layout.spheres; ++i) {
        s.spherePositions.push_back(rng.Inside(_layout));
        s.sphereVelocities.push_back(rng.Heading(_layout) * SPEED);
    }
    for (int i = 0; i < _layout.boxes; ++i) {
        s.boxPositions.push_back(rng.Inside(_layout));
        s.boxRotations.push_back(Quaternion::Euler(rng.Range(0, 360), rng.Range(0, 360), rng.Range(0, 360)));
    }
    return s;
}

// Brings a body that left the arena back in on the opposite side.
Vector3 Wrap(Vector3 _p, Vector3 _arena) {
    for (int i = 0; i < 3; ++i) {
        float h = _arena[i] * 0.5f;
        if (_p[i] > h) _p[i] -= _arena[i];
        else if (_p[i] < -h) _p[i] += _arena[i];
    }
    return _p;
}

bool Outside(Vector3 _p, Vector3 _arena) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(_p[i]) > _arena[i] * 0.5f) return true;
    return false;
}

// Where `_p` lies in the box's own frame.
Vector3 ToBoxFrame(Vector3 _p, const WorldShape& _box) {
    Vector3 d = _p - _box.center;
    return {Vector3::Dot(d, _box.axes[0]), Vector3::Dot(d, _box.axes[1]), Vector3::Dot(d, _box.axes[2])};
}

// Counts a sphere's step that crossed a box while no contact was reported for
// the pair. The boxes move too, so the sphere's path is taken relative to the
// box: from the box's pose before the step to its pose after it. Only a step
// whose bounds come near the box can cross it or touch it.
struct TunnelCheck {
    int tunnelled = 0;
    int contacts = 0;
    // `_near` bounds the box over the whole step.
    template <class Touching>
    void Check(Vector3 _from, Vector3 _to, const WorldShape& _boxBefore, const WorldShape& _boxAfter,
               const Bounds& _near, Touching _touching) {
        const Vector3 reach(2.0f * SPHERE_RADIUS, 2.0f * SPHERE_RADIUS, 2.0f * SPHERE_RADIUS);
        Bounds path{Vector3::Min(_from, _to) - reach, Vector3::Max(_from, _to) + reach};
        if (!path.Intersects(_near)) return;
        if (_touching()) {
            ++contacts;
            return;
        }
        WorldShape still = WorldShape::MakeBox(Vector3::zero(), Quaternion::identity(), _boxAfter.halfExtents);
        if (SegmentCrossesBox(ToBoxFrame(_from, _boxBefore), ToBoxFrame(_to, _boxAfter), still)) ++tunnelled;
    }
};

struct Result {
    double frameMs = 0.0;
    double allocsPerFrame = 0.0;
    TunnelCheck check;
};

// ---- Our world -------------------------------------------------------------

class Ticker : public Component {
public:
    void Update() override { phase_ += Time::DeltaTime(); }

private:
    float phase_ = 0.0f;
};

// Keeps the bodies in the arena and the spheres fast; notes where each sphere
// ended its step, and where each box was, before wrapping them, for the
// tunnelling check.
class Arena : public Component {
public:
    void Update() override {
        Rng& rng = *relaunch;
        for (size_t i = 0; i < spheres.size(); ++i) {
            Rigidbody* rb = spheres[i];
            Vector3 p = rb->GetPosition();
            afterStep[i] = p;
            if (Outside(p, layout->arena)) rb->SetPosition(Wrap(p, layout->arena));
            if (NeedsRelaunch(rb->GetVelocity(), *layout)) {
                Launch l = Relaunch(rb->GetPosition(), *layout, rng);
                if (layout->stream) rb->SetPosition(l.position);
                rb->SetVelocity(l.velocity);
            }
        }
        for (size_t i = 0; i < boxColliders.size(); ++i) {
            boxAfterStep[i] = boxColliders[i]->ComputeWorldShape();
            Rigidbody* rb = boxColliders[i]->GetAttachedRigidbody();
            if (rb && Outside(rb->GetPosition(), layout->arena)) rb->SetPosition(Wrap(rb->GetPosition(), layout->arena));
        }
    }
    std::vector<Rigidbody*> spheres;
    std::vector<Collider*> boxColliders;
    std::vector<Vector3> afterStep;
    std::vector<WorldShape> boxAfterStep;
    Rng* relaunch = nullptr;
    const Layout* layout = nullptr;
};

Rigidbody* AddBody(GameObject& _o, float _mass) {
    auto* rb = _o.AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetMass(_mass);
    return rb;
}

Result RunOurs(const Layout& _layout, const Setup& _setup) {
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
        arena->layout = &_layout;
        for (size_t i = 0; i < _setup.spherePositions.size(); ++i) {
            GameObject* o = s.CreateObject("sphere");
            o->GetTransform().SetPosition(_setup.spherePositions[i]);
            Rigidbody* rb = AddBody(*o, SPHERE_MASS);
            rb->SetVelocity(_setup.sphereVelocities[i]);
            auto* c = o->AddComponent<SphereCollider>();
            c->SetRadius(SPHERE_RADIUS);
            arena->spheres.push_back(rb);
            sphereColliders.push_back(c);
        }
        for (size_t i = 0; i < _setup.boxPositions.size(); ++i) {
            GameObject* o = s.CreateObject("box");
            o->GetTransform().SetPositionAndRotation(_setup.boxPositions[i], _setup.boxRotations[i]);
            if (!_layout.staticBoxes) AddBody(*o, BOX_MASS);
            auto* c = o->AddComponent<BoxCollider>();
            c->SetSize(BOX_SIZE);
            arena->boxColliders.push_back(c);
            boxColliders.push_back(c);
        }
        for (int i = 1 + _layout.spheres + _layout.boxes; i < _layout.objects; ++i) {
            GameObject* o = s.CreateObject("scenery");
            o->AddComponent<Ticker>();
            o->AddComponent<Ticker>();
        }
        arena->afterStep.resize(arena->spheres.size());
        arena->boxAfterStep.resize(boxColliders.size());
    });
    engine.LoadScene(0);
    for (int i = 0; i < WARMUP_FRAMES; ++i) engine.RunFrame(FRAME);

    Result out;
    const size_t spheres = arena->spheres.size();
    std::vector<Vector3> before(spheres);
    std::vector<WorldShape> boxesBefore(boxColliders.size());
    double seconds = 0.0;
    uint64_t allocations = 0;
    for (int f = 0; f < _layout.frames; ++f) {
        for (size_t i = 0; i < spheres; ++i) before[i] = arena->spheres[i]->GetPosition();
        for (size_t k = 0; k < boxColliders.size(); ++k) boxesBefore[k] = boxColliders[k]->ComputeWorldShape();
        uint64_t allocStart = g_allocations;
        auto t0 = std::chrono::steady_clock::now();
        engine.RunFrame(FRAME);
        auto t1 = std::chrono::steady_clock::now();
        allocations += g_allocations - allocStart;
        seconds += std::chrono::duration<double>(t1 - t0).count();
        if (engine.GetFixedStepsLastFrame() == 0) continue;
        for (size_t k = 0; k < boxColliders.size(); ++k) {
            Bounds near = GetShapeBounds(boxesBefore[k]);
            near.Encapsulate(GetShapeBounds(arena->boxAfterStep[k]));
            for (size_t i = 0; i < spheres; ++i)
                out.check.Check(before[i], arena->afterStep[i], boxesBefore[k], arena->boxAfterStep[k], near,
                                [&] { return world.WereTouching(sphereColliders[i], boxColliders[k]); });
        }
    }
    out.frameMs = seconds * 1000.0 / _layout.frames;
    out.allocsPerFrame = static_cast<double>(allocations) / _layout.frames;
    return out;
}

// ---- Bullet ----------------------------------------------------------------

#if VELMORA_HAS_BULLET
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

Result RunBullet(const Layout& _layout, const Setup& _setup) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));
    btSphereShape sphereShape(SPHERE_RADIUS);
    btBoxShape boxShape(ToBt(BOX_SIZE * 0.5f));
    const int sphereCount = _layout.spheres, boxCount = _layout.boxes;
    std::vector<btRigidBody*> spheres, boxes;
    for (int i = 0; i < sphereCount; ++i) {
        btRigidBody* b = MakeBtBody(world, &sphereShape, SPHERE_MASS, _setup.spherePositions[static_cast<size_t>(i)],
                                    Quaternion::identity());
        b->setLinearVelocity(ToBt(_setup.sphereVelocities[static_cast<size_t>(i)]));
        b->setCcdMotionThreshold(SPHERE_RADIUS);
        b->setCcdSweptSphereRadius(SPHERE_RADIUS * 0.9f);
        b->setUserIndex(i);
        spheres.push_back(b);
    }
    for (int i = 0; i < boxCount; ++i) {
        const float mass = _layout.staticBoxes ? 0.0f : BOX_MASS;
        btRigidBody* b = MakeBtBody(world, &boxShape, mass, _setup.boxPositions[static_cast<size_t>(i)],
                                    _setup.boxRotations[static_cast<size_t>(i)]);
        b->setUserIndex(sphereCount + i);
        boxes.push_back(b);
    }
    Rng relaunch(SEED + 1);
    auto wrapAndRelaunch = [&] {
        for (btRigidBody* b : spheres) {
            Vector3 p = FromBt(b->getWorldTransform().getOrigin());
            if (Outside(p, _layout.arena)) b->getWorldTransform().setOrigin(ToBt(Wrap(p, _layout.arena)));
            if (NeedsRelaunch(FromBt(b->getLinearVelocity()), _layout)) {
                Launch l = Relaunch(FromBt(b->getWorldTransform().getOrigin()), _layout, relaunch);
                b->getWorldTransform().setOrigin(ToBt(l.position));
                b->setLinearVelocity(ToBt(l.velocity));
            }
        }
        for (btRigidBody* b : boxes) {
            Vector3 p = FromBt(b->getWorldTransform().getOrigin());
            if (Outside(p, _layout.arena)) b->getWorldTransform().setOrigin(ToBt(Wrap(p, _layout.arena)));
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

    Result out;
    std::vector<Vector3> before(spheres.size()), after(spheres.size());
    std::vector<WorldShape> boxesBefore(boxes.size());
    std::vector<char> touched(spheres.size() * boxes.size());
    auto boxPose = [&](int _k) {
        const btTransform& t = boxes[static_cast<size_t>(_k)]->getWorldTransform();
        btQuaternion q = t.getRotation();
        return WorldShape::MakeBox(FromBt(t.getOrigin()), Quaternion(q.x(), q.y(), q.z(), q.w()), BOX_SIZE * 0.5f);
    };
    double seconds = 0.0;
    for (int f = 0; f < _layout.frames; ++f) {
        for (int i = 0; i < sphereCount; ++i)
            before[static_cast<size_t>(i)] = FromBt(spheres[static_cast<size_t>(i)]->getWorldTransform().getOrigin());
        for (int k = 0; k < boxCount; ++k) boxesBefore[static_cast<size_t>(k)] = boxPose(k);
        auto t0 = std::chrono::steady_clock::now();
        bool stepped = runFrame();
        auto t1 = std::chrono::steady_clock::now();
        if (stepped) {
            for (int i = 0; i < sphereCount; ++i)
                after[static_cast<size_t>(i)] = FromBt(spheres[static_cast<size_t>(i)]->getWorldTransform().getOrigin());
            std::fill(touched.begin(), touched.end(), 0);
            for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
                btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
                if (man->getNumContacts() == 0) continue;
                int a = man->getBody0()->getUserIndex(), b = man->getBody1()->getUserIndex();
                if (a > b) std::swap(a, b);
                if (a < sphereCount && b >= sphereCount)
                    touched[static_cast<size_t>(a * boxCount + (b - sphereCount))] = 1;
            }
            for (int k = 0; k < boxCount; ++k) {
                const WorldShape box = boxPose(k);
                Bounds near = GetShapeBounds(boxesBefore[static_cast<size_t>(k)]);
                near.Encapsulate(GetShapeBounds(box));
                for (int i = 0; i < sphereCount; ++i)
                    out.check.Check(before[static_cast<size_t>(i)], after[static_cast<size_t>(i)],
                                    boxesBefore[static_cast<size_t>(k)], box, near,
                                    [&] { return touched[static_cast<size_t>(i * boxCount + k)] != 0; });
            }
        }
        auto t2 = std::chrono::steady_clock::now();
        wrapAndRelaunch();
        auto t3 = std::chrono::steady_clock::now();
        seconds += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
    }
    out.frameMs = seconds * 1000.0 / _layout.frames;
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
        btCollisionObject* o = world.getCollisionObjectArray()[i];
        world.removeCollisionObject(o);
        delete o;
    }
    return out;
}
#else
// Without Bullet the ratios read nan and its tunnel count -1.
Result RunBullet(const Layout&, const Setup&) {
    Result out;
    out.frameMs = std::nan("");
    out.check.tunnelled = -1;
    return out;
}
#endif

struct Comparison {
    Result ours, bullet;
};

Comparison Compare(const Layout& _layout) {
    Setup setup = MakeSetup(_layout);
    Comparison c{RunOurs(_layout, setup), RunBullet(_layout, setup)};
    std::printf("%-6s ours:   frame_ms=%.4f allocs_per_frame=%.3f box_contacts=%d tunnelled=%d (%d frames)\n",
                _layout.name, c.ours.frameMs, c.ours.allocsPerFrame, c.ours.check.contacts, c.ours.check.tunnelled,
                _layout.frames);
    std::printf("%-6s bullet: frame_ms=%.4f box_contacts=%d tunnelled=%d\n", _layout.name, c.bullet.frameMs,
                c.bullet.check.contacts, c.bullet.check.tunnelled);
    return c;
}

}  // namespace

int main() {
    Log::SetEcho(false);
    const Comparison main = Compare(MAIN);
    for (const Layout* layout : {&DENSE, &SLAB}) {
        const Comparison c = Compare(*layout);
        std::printf("engine-%s: frame_ms=%.4f vs_bullet=%.3f tunnelled=%d/%d\n", layout->name, c.ours.frameMs,
                    c.ours.frameMs / c.bullet.frameMs, c.ours.check.tunnelled, c.bullet.check.tunnelled);
    }
    std::printf("engine: frame_ms=%.4f allocs_per_frame=%.3g vs_bullet=%.3f tunnelled=%d/%d\n", main.ours.frameMs,
                main.ours.allocsPerFrame, main.ours.frameMs / main.bullet.frameMs, main.ours.check.tunnelled,
                main.bullet.check.tunnelled);
    return 0;
}
