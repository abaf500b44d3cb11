// Particle emitters: simulated on the CPU every frame (headless too) and drawn
// as camera-facing quads, one draw call per system. Storage for `maxParticles`
// is reserved when the system joins its scene (built, or cloned into a pool) and
// never grows, so a running battle allocates nothing. Particles live in world space (they stay behind a moving
// emitter) or in the emitter's local space (they move with it). Emission shoots
// along the emitter's +z inside a cone of `shapeAngle` degrees, from a sphere of
// `shapeRadius`. Each system draws from its own random sequence, so effects never
// shift the game's shared random draws.
//
// IsPlaying: true from Play until Stop, or until a non-looping system has run
// its duration and its last particle has died. Emit(n) works whether playing or not.
// Disabling the system, or its object, stops it and clears its particles, so a
// pooled object comes back with none of its old ones; `playOnAwake` starts it
// again each time it is enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/object.h"

namespace engine {

// A few colour keys over [0, 1], evaluated by linear blending between keys.
struct ColorGradient {
    struct Key {
        float time;
        Color color;
    };
    std::vector<Key> keys;  // empty: white
    Color Evaluate(float _t) const;
};

// A few value keys over [0, 1], blended linearly; empty evaluates to 1.
struct Curve {
    struct Key {
        float time;
        float value;
    };
    std::vector<Key> keys;
    float Evaluate(float _t) const;
    static Curve Linear(float _from, float _to) { return {{{0.0f, _from}, {1.0f, _to}}}; }
};

enum class SimulationSpace : uint8_t { Local, World };

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    Color color = Color::white();
};

class ParticleSystem : public Component {
public:
    ParticleSystem();
    ParticleSystem(const ParticleSystem& _other);
    ~ParticleSystem() override;

    // Designer values.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 2.0f;
    float startSpeed = 5.0f;
    float startSpeedRandom = 0.0f;  // each particle's speed varies by up to this much
    float startSize = 1.0f;
    float startSizeRandom = 0.0f;
    Color startColor = Color::white();
    float gravityModifier = 0.0f;  // times 9.81 down
    float drag = 0.0f;             // fraction of velocity lost per second
    float emissionRate = 10.0f;    // particles per second while playing
    float shapeAngle = 25.0f;
    float shapeRadius = 0.0f;
    SimulationSpace simulationSpace = SimulationSpace::World;
    ColorGradient colorOverLifetime;
    Curve sizeOverLifetime;
    int maxParticles = 200;
    std::shared_ptr<Material> material;

    void Play();
    // Stops emitting; living particles fade out as usual unless `_clear`.
    void Stop(bool _clear = false);
    void Clear() { count_ = 0; }
    void Emit(int _count);
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || count_ > 0; }
    int GetParticleCount() const { return count_; }
    const Particle& GetParticle(int _index) const { return particles_[static_cast<size_t>(_index)]; }
    void SetSeed(uint32_t _seed) { rng_ = _seed ? _seed : 1u; }

    // Advances by `_dt` seconds (Update does this with the scaled frame step).
    void Simulate(float _dt);

    // Renderer side: the billboard mesh of the living particles, rebuilt once a frame.
    Mesh* BuildMesh();
    // Identity for world space, the emitter's pose for local space.
    Matrix4x4 GetDrawMatrix() const;

    void ReserveForPlay() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Reserve();
    void EmitOne();
    float Random01();

    std::vector<Particle> particles_;
    int count_ = 0;
    bool playing_ = false;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    uint32_t rng_ = 1;
    std::unique_ptr<Mesh> mesh_;
    int builtFrame_ = -1;
};

}  // namespace engine
