// The battle's art, built in code: low-poly aircraft, warships, the life raft,
// tracers, the splash and the paint schemes. Each builder adds meshes and
// child transforms under a transform it is given and returns the named parts
// that the game's components drive, so the scene builders can wire them up.
//
// Conventions: models face +z (nose forward), +y up, +x to the right wing;
// one unit is about one metre at the game's scale (a fighter is ~10 units
// long). Builders create no components other than rendering ones
// (MeshFilter/MeshRenderer, ParticleSystem, TrailRenderer); game components
// are added by game/scenes.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/scene.h"

namespace engine {
class Material;
class Texture;
class ParticleSystem;
class TrailRenderer;
}  // namespace engine

namespace art {

// Matches the game's aircraft type numbering.
enum class AircraftModel { Zero = 0, Hellcat = 1, L2D = 2 };

struct AircraftParts {
    engine::Transform* body = nullptr;                // the visible body that banks and pitches
    std::vector<engine::Transform*> ailerons;          // [0] left, [1] right; move in opposite senses
    engine::Transform* rotorWire = nullptr;           // a part that yaws with the model's roll; may be null
    std::vector<engine::Transform*> rotors;            // odd indices: propeller discs spun about z; even: hubs
    std::vector<engine::TrailRenderer*> wingTrails;    // wing-tip vapour trails (disabled at first)
    std::vector<engine::Transform*> muzzles;           // gun points, +z along the barrel
    std::vector<engine::ParticleSystem*> muzzleFlashes;  // one per muzzle, same order
    engine::ParticleSystem* shellEject = nullptr;     // one particle per shot
    engine::ParticleSystem* smoke = nullptr;          // smoke trail of a dying aircraft (stopped)
    std::vector<engine::ParticleSystem*> explosion;    // fireball and debris of a kill, played once (stopped)
    engine::Vector3 colliderSize;                      // a box that covers the airframe, for the scene's collider
};

// Builds an aircraft model under `_body`. `_paint` is the material the player's
// paint schemes go on (its main texture is swapped); null gives the type's own.
AircraftParts BuildAircraft(engine::Scene& _scene, engine::Transform& _body, AircraftModel _model,
                            std::shared_ptr<engine::Material> _paint = nullptr);

// The Zero's paint schemes: at least five textures, the default scheme first,
// each with "paint" in its name (the names become the paint shop's item ids).
std::vector<std::shared_ptr<engine::Texture>> BuildZeroPaints();

// The material that wears the Zero's paint schemes, with the default scheme on.
std::shared_ptr<engine::Material> BuildZeroPaintMaterial(const std::vector<std::shared_ptr<engine::Texture>>& _paints);

enum class ShipModel { Carrier, Destroyer };

struct ShipParts {
    engine::ParticleSystem* smoke = nullptr;  // the funnel smoke column; its object is switched on and off
    engine::Vector3 hullSize;                 // a box that covers the hull, for the scene's collider
    engine::Vector3 hullCenter;
};

ShipParts BuildShip(engine::Scene& _scene, engine::Transform& _root, ShipModel _model);

// The survivors' raft, floating at the root's origin.
void BuildLifeRaft(engine::Scene& _scene, engine::Transform& _root);

// The visible tracer of a bullet, along +z, about one unit long before scaling.
void BuildTracer(engine::Scene& _scene, engine::Transform& _graphics, bool _playerBullet);

// A splash of water thrown up where an aircraft hits the sea; plays once on activation.
void BuildSplash(engine::Scene& _scene, engine::Transform& _root);

// The world of the battle: the scene's sky material, sun and fog, the sea
// surface and the cloud layer (drawn with `cloudMaterial` until the
// environment picks its material for the graphics level).
struct BattleBackdrop {
    engine::Transform* ocean = nullptr;
    engine::Transform* clouds = nullptr;  // its object carries the clouds' renderer
    std::shared_ptr<engine::Material> cloudMaterial, cloudMaterialHQ;
    std::shared_ptr<engine::Texture> skyTexture, cloudTexture;
};

BattleBackdrop BuildBattleBackdrop(engine::Scene& _scene);

}  // namespace art
