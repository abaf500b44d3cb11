// The small pieces of the battle: a bullet's tracer, the splash of an aircraft
// going into the sea, and the survivors' life raft with its dye patch.
#include "engine/render/particle_system.h"
#include "game/scenes/art/art.h"
#include "game/scenes/art/art_library.h"
#include "game/scenes/art/components.h"
#include "game/scenes/art/effects.h"
#include "game/scenes/art/shape.h"

namespace art {

using engine::Color;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
namespace Primitives = engine::Primitives;

namespace {

// Tracer: two crossed glowing strips and a fainter halo, one unit long.
constexpr float TRACER_LENGTH = 1.0f;
constexpr float TRACER_WIDTH = 0.22f;
constexpr float TRACER_HALO_WIDTH = 0.6f;
constexpr float TRACER_HALO_LEVEL = 0.35f;

// Splash.
constexpr float SPLASH_LIFETIME = 4.5f;

// Raft: an inflatable ring with a floor and two seated survivors, on a patch of
// sea-marker dye that shows from far away.
constexpr float RAFT_RADIUS = 1.3f;
constexpr float RAFT_TUBE = 0.32f;
constexpr Color RAFT_ORANGE = {1.0f, 0.55f, 0.08f, 1.0f};
constexpr Color RAFT_FLOOR = {0.75f, 0.4f, 0.08f, 1.0f};
constexpr Color FLIGHT_SUIT = {0.36f, 0.31f, 0.21f, 1.0f};
constexpr Color LIFE_VEST = {0.95f, 0.8f, 0.2f, 1.0f};
constexpr Color SKIN = {0.86f, 0.66f, 0.5f, 1.0f};
constexpr Color HAIR = {0.1f, 0.08f, 0.06f, 1.0f};
constexpr float DYE_SIZE = 46.0f;
constexpr float DYE_HEIGHT = 0.45f;  // above the sea, so the two never fight for depth

// Blended looks draw both faces, so these flat pieces need only one.
std::shared_ptr<engine::Mesh> FlatQuad() { return Primitives::GridPlane(1.0f, 1, 1.0f); }

std::shared_ptr<engine::Mesh> TracerMesh() {
    Sculpt s;
    const auto quad = FlatQuad();
    for (float roll : {0.0f, 90.0f}) {
        s.Add(*quad, Vector3::zero(), Quaternion::Euler(0, 0, roll), {TRACER_WIDTH, 1.0f, TRACER_LENGTH},
              Color::white());
        s.Add(*quad, Vector3::zero(), Quaternion::Euler(0, 0, roll), {TRACER_HALO_WIDTH, 1.0f, TRACER_LENGTH * 1.3f},
              Color(TRACER_HALO_LEVEL, TRACER_HALO_LEVEL, TRACER_HALO_LEVEL, TRACER_HALO_LEVEL));
    }
    return s.Build("Tracer");
}

// A survivor sitting on the raft's tube, facing its middle; `_waving` raises an arm.
void AddSurvivor(Sculpt& _s, float _angle, bool _waving) {
    const Quaternion face = Quaternion::Euler(0, _angle + 180.0f, 0);
    const Vector3 seat = Quaternion::Euler(0, _angle, 0) * Vector3(0, 0, RAFT_RADIUS - 0.35f);
    auto at = [&](Vector3 _local) { return seat + face * _local; };
    _s.Add(*Primitives::Box(), at({0, 0.55f, 0}), face, {0.46f, 0.6f, 0.3f}, LIFE_VEST);
    _s.Add(*Primitives::Box(), at({0, 0.2f, 0.25f}), face, {0.4f, 0.22f, 0.6f}, FLIGHT_SUIT);
    _s.Add(*Primitives::Sphere(0.14f, 8, 5), at({0, 1.02f, 0}), face, Vector3::one(), SKIN);
    _s.Add(*Primitives::Sphere(0.15f, 8, 4), at({0, 1.07f, -0.02f}), face, {1.0f, 0.6f, 1.0f}, HAIR);
    const float armTilt = _waving ? 160.0f : 20.0f;
    for (float side : {-1.0f, 1.0f}) {
        const float tilt = side > 0.0f ? armTilt : 20.0f;
        _s.Add(*Primitives::Box(), at({side * 0.3f, 0.75f, 0}) + face * (Quaternion::Euler(0, 0, side * tilt) *
                                                                       Vector3(0, -0.25f, 0)),
               face * Quaternion::Euler(0, 0, side * tilt), {0.12f, 0.5f, 0.12f}, FLIGHT_SUIT);
    }
}

std::shared_ptr<engine::Mesh> RaftMesh() {
    Sculpt s;
    s.Add(*Torus(RAFT_RADIUS, RAFT_TUBE, 12, 6), {0, RAFT_TUBE * 0.6f, 0}, Quaternion::identity(), Vector3::one(),
          RAFT_ORANGE);
    s.Add(*Primitives::Cylinder(RAFT_RADIUS, 0.12f, 12), {0, 0.1f, 0}, Quaternion::identity(), Vector3::one(),
          RAFT_FLOOR);
    AddSurvivor(s, 30.0f, true);
    AddSurvivor(s, 200.0f, false);
    return s.Build("LifeRaft");
}

std::shared_ptr<engine::Mesh> DyeMesh() {
    Sculpt s;
    const auto quad = FlatQuad();
    s.Add(*quad, Vector3::zero(), Quaternion::Euler(0, 25, 0), {DYE_SIZE, 1, DYE_SIZE * 0.7f}, Color::white());
    s.Add(*quad, {6, 0.02f, -4}, Quaternion::Euler(0, -40, 0), {DYE_SIZE * 0.6f, 1, DYE_SIZE * 0.5f},
          Color::white());
    return s.Build("DyePatch");
}

}  // namespace

void BuildTracer(engine::Scene& _scene, engine::Transform& _graphics, bool _playerBullet) {
    ArtLibrary& lib = GetArtLibrary(_scene);
    if (!lib.tracer) lib.tracer = TracerMesh();
    AddMeshObject(_scene, _graphics, "Tracer", lib.tracer, _playerBullet ? lib.tracerPlayer : lib.tracerEnemy);
}

void BuildSplash(engine::Scene& _scene, engine::Transform& _root) {
    ArtLibrary& lib = GetArtLibrary(_scene);
    AddEmitter(_scene, _root, "Column", Vector3::zero(), Quaternion::identity(),
               [&lib](engine::ParticleSystem& _p) { SetUpSplashColumn(_p, lib); });
    AddEmitter(_scene, _root, "Spray", Vector3::zero(), Quaternion::identity(),
               [&lib](engine::ParticleSystem& _p) { SetUpSplashSpray(_p, lib); });
    AddEmitter(_scene, _root, "Mist", Vector3::zero(), Quaternion::identity(),
               [&lib](engine::ParticleSystem& _p) { SetUpSplashMist(_p, lib); });
    _root.GetGameObject().AddComponent<SelfRemoval>(SPLASH_LIFETIME);
}

void BuildLifeRaft(engine::Scene& _scene, engine::Transform& _root) {
    ArtLibrary& lib = GetArtLibrary(_scene);
    if (!lib.raft) lib.raft = RaftMesh();
    if (!lib.dyePatch) lib.dyePatch = DyeMesh();
    AddMeshObject(_scene, _root, "Raft", lib.raft, lib.plain);
    AddMeshObject(_scene, _root, "Dye", lib.dyePatch, lib.dye, {0, DYE_HEIGHT, 0});
}

void SelfRemoval::Start() { GetGameObject().GetScene().Destroy(&GetGameObject(), seconds_); }

}  // namespace art
