// Particle and trail presets of the battle's art: how muzzle flashes, ejected
// shells, engine and funnel smoke, wing-tip vapour, the burst of an aircraft
// shot down and splashes look and move.
// Each preset fills in an emitter that a builder has just added.
#pragma once

#include <functional>
#include <string>

#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "game/scenes/art/art_library.h"

namespace art {

void SetUpMuzzleFlash(engine::ParticleSystem& _p, const ArtLibrary& _lib);
void SetUpShellEject(engine::ParticleSystem& _p, const ArtLibrary& _lib);
void SetUpEngineSmoke(engine::ParticleSystem& _p, const ArtLibrary& _lib);
void SetUpFunnelSmoke(engine::ParticleSystem& _p, const ArtLibrary& _lib, float _scale);
void SetUpWingTrail(engine::TrailRenderer& _t, const ArtLibrary& _lib);
void SetUpFireball(engine::ParticleSystem& _p, const ArtLibrary& _lib);
void SetUpDebris(engine::ParticleSystem& _p, const ArtLibrary& _lib);
void SetUpSplashColumn(engine::ParticleSystem& _p, const ArtLibrary& _lib);
void SetUpSplashSpray(engine::ParticleSystem& _p, const ArtLibrary& _lib);
void SetUpSplashMist(engine::ParticleSystem& _p, const ArtLibrary& _lib);

// Adds a child object with an emitter set up by `_setUp` before the object
// wakes, so the preset's play-on-awake choice is the one that counts.
engine::ParticleSystem* AddEmitter(engine::Scene& _scene, engine::Transform& _parent, std::string _name,
                                   engine::Vector3 _position, engine::Quaternion _rotation,
                                   const std::function<void(engine::ParticleSystem&)>& _setUp);

// Adds a child object drawing `_mesh` with `_material`.
engine::GameObject* AddMeshObject(engine::Scene& _scene, engine::Transform& _parent, std::string _name,
                                  std::shared_ptr<engine::Mesh> _mesh, std::shared_ptr<engine::Material> _material,
                                  engine::Vector3 _position = engine::Vector3::zero(),
                                  engine::Quaternion _rotation = engine::Quaternion::identity());

}  // namespace art
