/*
 * Simulates particles on the CPU and turns the living ones into a quad mesh. Living particles fill
 * the first count_ slots of a preallocated array: EmitOne takes the next slot, and Simulate fills
 * a dead one from the end, so their order isn't stable. Update advances the simulation by the
 * frame step, and BuildMesh writes the mesh at most once per frame. Positions stay in the space
 * chosen by simulationSpace, so the mesh has to be drawn with GetDrawMatrix.
 */
#include "engine/render/particle_system.h"

#include "engine/render/render_list.h"
#include "engine/scene/time.h"

namespace engine {

namespace {

uint32_t NextSeed() {
    uint32_t& seed = Services::Current().Render().particleSeed;
    seed = seed * 1664525u + 1013904223u;
    // Setting the low bit keeps the seed from being 0, a state that xorshift can't leave.
    return seed | 1u;
}

}  // namespace

Color ColorGradient::Evaluate(float _t) const {
    if (keys.empty()) return Color::white();
    if (_t <= keys.front().time) return keys.front().color;
    // Expects keys in rising time order, as the first key at or after _t ends the pair. With keys
    // at 0, 0.5 and 1, a _t of 0.75 blends the last two halfway.
    for (size_t i = 1; i < keys.size(); ++i)
        if (_t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            return Color::Lerp(a.color, b.color, Mathf::InverseLerp(a.time, b.time, _t));
        }
    return keys.back().color;
}

float Curve::Evaluate(float _t) const {
    if (keys.empty()) return 1.0f;
    if (_t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i)
        if (_t <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            return Mathf::Lerp(a.value, b.value, Mathf::InverseLerp(a.time, b.time, _t));
        }
    return keys.back().value;
}

ParticleSystem::ParticleSystem() : rng_(NextSeed()) {}

// Designer values are copied; particles, play state and the mesh start afresh.
ParticleSystem::ParticleSystem(const ParticleSystem& _o)
    : Component(_o), duration(_o.duration), looping(_o.looping), playOnAwake(_o.playOnAwake),
      startLifetime(_o.startLifetime), startSpeed(_o.startSpeed), startSpeedRandom(_o.startSpeedRandom),
      startSize(_o.startSize), startSizeRandom(_o.startSizeRandom), startColor(_o.startColor),
      gravityModifier(_o.gravityModifier), drag(_o.drag), emissionRate(_o.emissionRate), shapeAngle(_o.shapeAngle),
      shapeRadius(_o.shapeRadius), simulationSpace(_o.simulationSpace), colorOverLifetime(_o.colorOverLifetime),
      sizeOverLifetime(_o.sizeOverLifetime), maxParticles(_o.maxParticles), material(_o.material), rng_(NextSeed()) {}

ParticleSystem::~ParticleSystem() {
    RenderList<ParticleSystem>::Remove(this);
    if (IsReservedForPlay()) RenderList<ParticleSystem>::Expect(-1);
}

void ParticleSystem::Reserve() {
    const size_t n = static_cast<size_t>(std::max(1, maxParticles));
    // Makes repeated calls cheap, so Play, Emit and Awake can all call this without touching
    // living particles.
    if (particles_.size() == n) return;
    particles_.assign(n, Particle{});
    count_ = std::min(count_, static_cast<int>(n));
    if (!mesh_) {
        mesh_ = std::make_unique<Mesh>("Particles");
        mesh_->dynamic = true;
    }
    // Each particle takes four vertices and six indices, so a full pool fits without growing the
    // arrays during play.
    mesh_->Vertices().reserve(n * 4);
    mesh_->Indices().reserve(n * 6);
}

// Pooled emitters take their particles and mesh when the pool is built, not
// when they first wake in play; Awake covers one added to a live scene.
void ParticleSystem::ReserveForPlay() {
    Reserve();
    RenderList<ParticleSystem>::Expect(1);
}

void ParticleSystem::Awake() { Reserve(); }

void ParticleSystem::OnEnable() {
    RenderList<ParticleSystem>::Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    RenderList<ParticleSystem>::Remove(this);
    // Clears as well as stops, so that a reused object doesn't wake with old particles.
    Stop(true);
}

void ParticleSystem::Play() {
    Reserve();
    // Calling Play on a running system leaves its clock and the emission owed as they are.
    if (!playing_) {
        time_ = 0.0f;
        emitDebt_ = 0.0f;
    }
    playing_ = true;
}

void ParticleSystem::Stop(bool _clear) {
    playing_ = false;
    if (_clear) count_ = 0;
}

float ParticleSystem::Random01() {
    // xorshift32: private to this system.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24: the result runs
    // from 0 up to but not including 1.
    return static_cast<float>(rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int _count) {
    Reserve();
    for (int i = 0; i < _count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    // A full pool drops the new particle: the oldest ones finish their lives.
    if (count_ >= static_cast<int>(particles_.size())) return;
    Particle& p = particles_[static_cast<size_t>(count_++)];
    const float yaw = Random01() * 2.0f * Mathf::PI;
    // The square root spreads directions evenly over the cone's disc; without it they would crowd
    // the axis. The clamp stops short of 90 degrees, where the tangent blows up.
    const float spread = Mathf::Tan(Mathf::Clamp(shapeAngle, 0.0f, 89.0f) * Mathf::Deg2Rad) * std::sqrt(Random01());
    Vector3 dir = Vector3(Mathf::Cos(yaw) * spread, Mathf::Sin(yaw) * spread, 1.0f).Normalized();
    Vector3 offset;
    // The distance is a plain random share of the radius, so starting points gather towards the
    // centre.
    if (shapeRadius > 0.0f)
        offset = Vector3(Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1).Normalized() * (shapeRadius * Random01());
    const float speed = startSpeed + (Random01() * 2.0f - 1.0f) * startSpeedRandom;
    p.velocity = dir * speed;
    p.position = offset;
    // World particles take the emitter's pose once, at birth, and so stay behind when it moves.
    if (simulationSpace == SimulationSpace::World) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(offset);
        p.velocity = t.TransformDirection(p.velocity);
    }
    p.age = 0.0f;
    // The minimum keeps BuildMesh from dividing the age by zero.
    p.lifetime = std::max(0.01f, startLifetime);
    p.size = std::max(0.0f, startSize + (Random01() * 2.0f - 1.0f) * startSizeRandom);
    p.color = startColor;
}

void ParticleSystem::Simulate(float _dt) {
    if (playing_) {
        time_ += _dt;
        // Carries fractions of a particle between frames. At a rate of 10 and steps of 0.016 s the
        // debt grows by 0.16, so the seventh step reaches 1.12, emits one and leaves 0.12.
        emitDebt_ += emissionRate * _dt;
        while (emitDebt_ >= 1.0f) {
            emitDebt_ -= 1.0f;
            EmitOne();
        }
        if (!looping && time_ >= duration) playing_ = false;
    }
    // World-space gravity, turned into local axes for local simulation.
    Vector3 gravity = Vector3(0.0f, -9.81f * gravityModifier, 0.0f);
    if (simulationSpace == SimulationSpace::Local) gravity = GetTransform().InverseTransformDirection(gravity);
    // The clamp stops a long step from reversing the velocity: drag 2 over 0.1 s keeps 0.8, while
    // over 1 s it keeps 0.
    const float keep = Mathf::Clamp01(1.0f - drag * _dt);
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<size_t>(i)];
        p.age += _dt;
        if (p.age >= p.lifetime) {
            // The last living particle moves into this slot, and i stays put so that it is aged
            // and tested in this step too.
            p = particles_[static_cast<size_t>(--count_)];
            continue;
        }
        // Velocity changes before position, so the move already includes this step's gravity and
        // drag.
        p.velocity = (p.velocity + gravity * _dt) * keep;
        p.position += p.velocity * _dt;
        ++i;
    }
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

Matrix4x4 ParticleSystem::GetDrawMatrix() const {
    return simulationSpace == SimulationSpace::World ? Matrix4x4::identity() : GetTransform().GetLocalToWorld();
}

Mesh* ParticleSystem::BuildMesh() {
    if (!mesh_) Reserve();
    // A second call in the same frame returns the mesh already built; the starting value of -1
    // lets the first build through.
    if (builtFrame_ == Time::FrameCount() && builtFrame_ >= 0) return mesh_.get();
    builtFrame_ = Time::FrameCount();
    auto& v = mesh_->Vertices();
    auto& idx = mesh_->Indices();
    v.clear();
    idx.clear();
    // An inside-out box, so the first particle sets both ends.
    Vector3 lo(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), hi = lo * -1.0f;
    static const Vector2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<size_t>(i)];
        const float life = p.age / p.lifetime;
        const float size = p.size * sizeOverLifetime.Evaluate(life);
        const Color c = p.color * colorOverLifetime.Evaluate(life);
        const uint32_t base = static_cast<uint32_t>(v.size());
        // The corners share the particle's centre as their position; the normal carries the corner
        // offset and the size, from which the quad can be spread towards the camera.
        for (const Vector2& k : corners)
            v.push_back({p.position, {k.x, k.y, size}, {k.x + 0.5f, k.y + 0.5f}, c});
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + k);
        // A quad's corner lies about 0.707 times its size from the centre, so padding by the full
        // size covers it at any angle.
        const Vector3 r(size, size, size);
        lo = Vector3::Min(lo, p.position - r);
        hi = Vector3::Max(hi, p.position + r);
    }
    // With no particles the infinite limits are still in place, so empty bounds are set instead.
    mesh_->SetBounds(count_ > 0 ? RenderBounds::FromMinMax(lo, hi) : RenderBounds{});
    mesh_->MarkChanged();
    return mesh_.get();
}

}  // namespace engine
