/*
 * Fills emitters and trails with the fixed numbers that give the battle's effects their look, and
 * adds the child objects that carry them. A preset sets plain fields and takes its material from
 * the art library, so the library has to be filled first; fields a preset leaves alone keep the
 * component's defaults. The bursts go through OneShot, while the engine and funnel smoke loop.
 * AddEmitter runs a preset on an object that is still inactive and activates it last, and
 * AddMeshObject is the counterpart for solid parts.
 */
#include "game/scenes/art/effects.h"

#include "engine/render/mesh_renderer.h"

namespace art {

using engine::Color;
using engine::ColorGradient;
using engine::Curve;
using engine::ParticleSystem;
using engine::SimulationSpace;

namespace {

// Muzzle flash: a burst of a few bright blobs that rides with the aircraft.
constexpr float FLASH_DURATION = 0.04f;
constexpr float FLASH_LIFETIME = 0.06f;
// 240 a second for 0.04 s makes about ten blobs, under the preset's cap of 16. The last one is
// gone about 0.1 s after the start, which is duration plus lifetime.
constexpr float FLASH_RATE = 240.0f;
constexpr float FLASH_SIZE = 0.9f;
constexpr Color FLASH_HOT = {1.0f, 0.95f, 0.75f, 1.0f};
constexpr Color FLASH_COOL = {1.0f, 0.45f, 0.1f, 0.0f};

// Shell cases: small brass glints falling away below the aircraft.
constexpr float SHELL_LIFETIME = 0.7f;
constexpr float SHELL_SPEED = 6.0f;
constexpr float SHELL_SIZE = 0.08f;

// Engine smoke of a dying aircraft: dark, thick, left hanging in the air.
constexpr float SMOKE_LIFETIME = 2.8f;
// Puffs come out where the emitter is at the frame, so a fast aircraft needs
// several a frame (a whole number at 60 frames per second) to make one trail.
constexpr float SMOKE_RATE = 150.0f;
constexpr float SMOKE_SIZE = 2.4f;
constexpr Color SMOKE_FRESH = {0.14f, 0.13f, 0.12f, 0.7f};
constexpr Color SMOKE_OLD = {0.35f, 0.34f, 0.33f, 0.0f};

// Funnel smoke: a slow dark column that rises and leans with the wind.
constexpr float FUNNEL_LIFETIME = 14.0f;
// 5 a second living 14 s settles at about 70 live puffs, under the cap of 90. Raise the cap along
// with the rate or the lifetime, or the column will thin out.
constexpr float FUNNEL_RATE = 5.0f;
constexpr float FUNNEL_SPEED = 7.0f;
constexpr float FUNNEL_SIZE = 7.0f;
constexpr Color FUNNEL_FRESH = {0.12f, 0.12f, 0.12f, 0.85f};
constexpr Color FUNNEL_OLD = {0.45f, 0.44f, 0.43f, 0.0f};

// Wing-tip vapour: a thin wisp (its texture forms it behind the tip and thins it out).
constexpr float TRAIL_TIME = 0.7f;
constexpr float TRAIL_WIDTH = 0.14f;

// An aircraft shot down: a short ball of fire that swells and darkens where it
// burst, and pieces of airframe thrown out and falling away.
constexpr float FIREBALL_DURATION = 0.12f;
constexpr float FIREBALL_RATE = 220.0f;
constexpr float FIREBALL_LIFETIME = 0.9f;
constexpr float FIREBALL_SIZE = 11.0f;
constexpr Color FIRE_HOT = {1.0f, 0.92f, 0.55f, 1.0f};
constexpr Color FIRE_ORANGE = {1.0f, 0.45f, 0.08f, 0.95f};
constexpr Color FIRE_OUT = {0.18f, 0.14f, 0.12f, 0.0f};
constexpr float DEBRIS_DURATION = 0.08f;
constexpr float DEBRIS_RATE = 260.0f;
constexpr float DEBRIS_SPEED = 28.0f;
constexpr float DEBRIS_LIFETIME = 1.8f;
constexpr float DEBRIS_SIZE = 0.5f;

// Splash: a white column, a wide spray and a mist that hangs at its foot.
constexpr float COLUMN_DURATION = 0.35f;
constexpr float COLUMN_RATE = 140.0f;
constexpr float COLUMN_SPEED = 24.0f;
constexpr float COLUMN_SIZE = 4.0f;
constexpr float SPRAY_DURATION = 0.25f;
constexpr float SPRAY_RATE = 320.0f;
constexpr float SPRAY_SPEED = 16.0f;
constexpr float MIST_DURATION = 0.6f;
constexpr Color WATER_WHITE = {0.92f, 0.96f, 1.0f, 0.85f};
constexpr Color WATER_FADED = {0.85f, 0.9f, 0.95f, 0.0f};

// Two keys over the particle's life, 0 being birth and 1 death. The end colours passed in have
// zero alpha, so particles thin away instead of popping out.
ColorGradient Fade(Color _from, Color _to) { return {{{0.0f, _from}, {1.0f, _to}}}; }

// Fades in quickly, holds, then fades out: soft edges for slow-living particles.
ColorGradient FadeInOut(Color _c, Color _end) {
    // The first key keeps the colour and drops only the alpha, so a puff appears without a tint
    // from another colour. For funnel smoke living 14 s, full strength comes at about 1.1 s and
    // the halfway colour at about 7.7 s.
    Color start = _c;
    start.a = 0.0f;
    return {{{0.0f, start}, {0.08f, _c}, {0.55f, Color::Lerp(_c, _end, 0.5f)}, {1.0f, _end}}};
}

// A burst holds about duration times rate particles, so a preset's maxParticles has to stay above
// that product. Whether it plays on waking is left to the preset.
void OneShot(ParticleSystem& _p, float _duration, float _rate) {
    _p.looping = false;
    _p.duration = _duration;
    _p.emissionRate = _rate;
}

}  // namespace

void SetUpMuzzleFlash(ParticleSystem& _p, const ArtLibrary& _lib) {
    OneShot(_p, FLASH_DURATION, FLASH_RATE);
    _p.playOnAwake = false;
    _p.startLifetime = FLASH_LIFETIME;
    _p.startSpeed = 5.0f;
    _p.startSize = FLASH_SIZE;
    _p.startSizeRandom = 0.3f;
    _p.shapeAngle = 12.0f;
    // Local space keeps the blobs at the gun; in world space a fast aircraft would leave its own
    // flash behind.
    _p.simulationSpace = SimulationSpace::Local;
    _p.colorOverLifetime = Fade(FLASH_HOT, FLASH_COOL);
    _p.sizeOverLifetime = Curve::Linear(1.0f, 0.4f);
    _p.maxParticles = 16;
    _p.material = _lib.muzzleFlash;
}

void SetUpShellEject(ParticleSystem& _p, const ArtLibrary& _lib) {
    // With no duration and no rate, playing this emits nothing by itself; cases appear when other
    // code emits them explicitly. The cap of 40 with a life of 0.7 s leaves room for about 57
    // cases a second.
    OneShot(_p, 0.0f, 0.0f);
    _p.playOnAwake = false;
    _p.startLifetime = SHELL_LIFETIME;
    _p.startSpeed = SHELL_SPEED;
    _p.startSpeedRandom = 2.0f;
    _p.startSize = SHELL_SIZE;
    _p.shapeAngle = 35.0f;
    _p.gravityModifier = 1.0f;
    _p.simulationSpace = SimulationSpace::World;
    _p.colorOverLifetime = Fade(Color::white(), {1, 1, 1, 0});
    _p.maxParticles = 40;
    _p.material = _lib.shellCase;
}

void SetUpEngineSmoke(ParticleSystem& _p, const ArtLibrary& _lib) {
    _p.looping = true;
    _p.playOnAwake = false;
    _p.emissionRate = SMOKE_RATE;
    _p.startLifetime = SMOKE_LIFETIME;
    _p.startSpeed = 3.0f;
    _p.startSize = SMOKE_SIZE;
    _p.startSizeRandom = 0.6f;
    _p.startSpeedRandom = 1.5f;
    _p.shapeAngle = 20.0f;
    _p.shapeRadius = 0.4f;
    // A slightly negative gravity makes the smoke drift upwards, while drag takes away the speed
    // it left with.
    _p.gravityModifier = -0.03f;
    _p.drag = 0.3f;
    _p.simulationSpace = SimulationSpace::World;
    _p.colorOverLifetime = Fade(SMOKE_FRESH, SMOKE_OLD);
    _p.sizeOverLifetime = Curve::Linear(1.0f, 5.0f);
    // 150 a second for 2.8 s keeps about 420 puffs alive, so 450 leaves a small margin. A longer
    // life or a higher rate needs a larger cap, or the trail breaks up.
    _p.maxParticles = 450;
    _p.material = _lib.engineSmoke;
}

// _scale changes the speed and size of the puffs but not their rate or lifetime. A small funnel
// therefore costs as many particles as a large one, and the cap holds for any scale.
void SetUpFunnelSmoke(ParticleSystem& _p, const ArtLibrary& _lib, float _scale) {
    _p.looping = true;
    _p.playOnAwake = true;
    _p.emissionRate = FUNNEL_RATE;
    _p.startLifetime = FUNNEL_LIFETIME;
    _p.startSpeed = FUNNEL_SPEED * _scale;
    _p.startSpeedRandom = 1.5f * _scale;
    _p.startSize = FUNNEL_SIZE * _scale;
    _p.startSizeRandom = 2.0f * _scale;
    _p.shapeAngle = 8.0f;
    _p.gravityModifier = -0.02f;
    _p.simulationSpace = SimulationSpace::World;
    _p.colorOverLifetime = FadeInOut(FUNNEL_FRESH, FUNNEL_OLD);
    _p.sizeOverLifetime = Curve::Linear(1.0f, 6.0f);
    _p.maxParticles = 90;
    _p.material = _lib.funnelSmoke;
}

void SetUpWingTrail(engine::TrailRenderer& _t, const ArtLibrary& _lib) {
    _t.time = TRAIL_TIME;
    _t.startWidth = TRAIL_WIDTH;
    _t.endWidth = 0.05f;
    _t.startColor = Color::white();
    _t.endColor = {1, 1, 1, 0};
    // Points lie at least 1.5 m apart, so the 64 allowed below can cover 96 m or more of flight.
    _t.minVertexDistance = 1.5f;
    _t.maxPoints = 64;
    _t.material = _lib.wingTrail;
    // The trail starts switched off; flight code has to enable it when vapour should show.
    _t.SetEnabled(false);
}

// 220 a second for 0.12 s makes about 26 blobs. They live 0.9 s, far longer than the burst lasts,
// so all of them overlap and read as one ball.
void SetUpFireball(ParticleSystem& _p, const ArtLibrary& _lib) {
    OneShot(_p, FIREBALL_DURATION, FIREBALL_RATE);
    _p.playOnAwake = false;
    _p.startLifetime = FIREBALL_LIFETIME;
    _p.startSpeed = 9.0f;
    _p.startSpeedRandom = 5.0f;
    _p.startSize = FIREBALL_SIZE;
    _p.startSizeRandom = 2.0f;
    _p.shapeAngle = 80.0f;
    _p.shapeRadius = 2.0f;
    _p.drag = 2.5f;
    _p.gravityModifier = -0.1f;
    _p.simulationSpace = SimulationSpace::World;
    // Orange is reached at 0.27 s of the 0.9 s life, and the rest is the slow darkening into
    // transparent soot.
    _p.colorOverLifetime = {{{0.0f, FIRE_HOT}, {0.3f, FIRE_ORANGE}, {1.0f, FIRE_OUT}}};
    // The size curve scales the start size, so a blob of 11 swells from about 6.6 to about 26.
    _p.sizeOverLifetime = Curve::Linear(0.6f, 2.4f);
    _p.maxParticles = 32;
    _p.material = _lib.fireball;
}

// About 21 pieces (260 a second for 0.08 s) under a cap of 24. Full gravity pulls them down, and
// the wide cone throws them out to nearly every side of the emitter's axis.
void SetUpDebris(ParticleSystem& _p, const ArtLibrary& _lib) {
    OneShot(_p, DEBRIS_DURATION, DEBRIS_RATE);
    _p.playOnAwake = false;
    _p.startLifetime = DEBRIS_LIFETIME;
    _p.startSpeed = DEBRIS_SPEED;
    _p.startSpeedRandom = 12.0f;
    _p.startSize = DEBRIS_SIZE;
    _p.startSizeRandom = 0.3f;
    _p.shapeAngle = 85.0f;
    _p.gravityModifier = 1.0f;
    _p.drag = 0.4f;
    _p.simulationSpace = SimulationSpace::World;
    _p.colorOverLifetime = FadeInOut(Color::white(), {1, 1, 1, 0});
    _p.maxParticles = 24;
    _p.material = _lib.debris;
}

// About 49 drops in a narrow cone of 6 degrees, which is what makes a column and not a fountain.
// The last drop is gone about 2.75 s after the start.
void SetUpSplashColumn(ParticleSystem& _p, const ArtLibrary& _lib) {
    OneShot(_p, COLUMN_DURATION, COLUMN_RATE);
    _p.startLifetime = 2.4f;
    _p.startSpeed = COLUMN_SPEED;
    _p.startSpeedRandom = 7.0f;
    _p.startSize = COLUMN_SIZE;
    _p.startSizeRandom = 1.5f;
    _p.shapeAngle = 6.0f;
    _p.shapeRadius = 1.2f;
    _p.gravityModifier = 1.0f;
    _p.simulationSpace = SimulationSpace::World;
    _p.colorOverLifetime = Fade(WATER_WHITE, WATER_FADED);
    _p.sizeOverLifetime = Curve::Linear(0.8f, 2.0f);
    _p.maxParticles = 60;
    _p.material = _lib.water;
}

// About 80 drops under a cap of 90. The wide cone and lower speed spread them around the column's
// foot, and they are gone after about 1.85 s.
void SetUpSplashSpray(ParticleSystem& _p, const ArtLibrary& _lib) {
    OneShot(_p, SPRAY_DURATION, SPRAY_RATE);
    _p.startLifetime = 1.6f;
    _p.startSpeed = SPRAY_SPEED;
    _p.startSpeedRandom = 6.0f;
    _p.startSize = 1.4f;
    _p.startSizeRandom = 0.6f;
    _p.shapeAngle = 55.0f;
    _p.gravityModifier = 1.0f;
    _p.drag = 0.4f;
    _p.simulationSpace = SimulationSpace::World;
    _p.colorOverLifetime = Fade(WATER_WHITE, WATER_FADED);
    _p.sizeOverLifetime = Curve::Linear(1.0f, 1.8f);
    _p.maxParticles = 90;
    _p.material = _lib.water;
}

// The longest-lived part of a splash: 0.6 s of emission plus a life of 3.5 s makes about 4.1 s. An
// object carrying it that is removed sooner cuts the mist off in mid-fade.
void SetUpSplashMist(ParticleSystem& _p, const ArtLibrary& _lib) {
    OneShot(_p, MIST_DURATION, 20.0f);
    _p.startLifetime = 3.5f;
    _p.startSpeed = 2.5f;
    _p.startSize = 9.0f;
    _p.startSizeRandom = 3.0f;
    _p.shapeAngle = 80.0f;
    _p.shapeRadius = 2.0f;
    // No gravity is set here, unlike for the column and spray, so the mist spreads slowly and does
    // not fall back with the drops.
    _p.simulationSpace = SimulationSpace::World;
    _p.colorOverLifetime = FadeInOut({0.9f, 0.94f, 0.97f, 0.55f}, WATER_FADED);
    _p.sizeOverLifetime = Curve::Linear(0.6f, 1.6f);
    _p.maxParticles = 16;
    _p.material = _lib.water;
}

engine::ParticleSystem* AddEmitter(engine::Scene& _scene, engine::Transform& _parent, std::string _name,
                                   engine::Vector3 _position, engine::Quaternion _rotation,
                                   const std::function<void(engine::ParticleSystem&)>& _setUp) {
    engine::GameObject* o = _scene.CreateObject(std::move(_name), &_parent, false);
    o->GetTransform().SetLocalPosition(_position);
    o->GetTransform().SetLocalRotation(_rotation);
    auto* p = o->AddComponent<ParticleSystem>();
    // _setUp runs here, once, and is not kept, so a lambda passed in may capture the caller's
    // locals by reference.
    _setUp(*p);
    o->SetActive(true);
    return p;
}

engine::GameObject* AddMeshObject(engine::Scene& _scene, engine::Transform& _parent, std::string _name,
                                  std::shared_ptr<engine::Mesh> _mesh, std::shared_ptr<engine::Material> _material,
                                  engine::Vector3 _position, engine::Quaternion _rotation) {
    // Only position and rotation are set, so the mesh has to be modelled at its real size. Mesh
    // and material are shared pointers, which lets several objects draw the same ones.
    engine::GameObject* o = _scene.CreateObject(std::move(_name), &_parent);
    o->GetTransform().SetLocalPosition(_position);
    o->GetTransform().SetLocalRotation(_rotation);
    o->AddComponent<engine::MeshFilter>(std::move(_mesh));
    o->AddComponent<engine::MeshRenderer>(std::move(_material));
    return o;
}

}  // namespace art
