// The shared looks of the battle's art: one material per look (and the
// textures they show), made once per scene on first use and owned by a hidden
// holder object of that scene, so they go when the scene goes. Every model
// built in the scene shares them, which lets the renderer batch copies of a
// model into one draw call.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "game/scenes/art/designs.h"

namespace art {

struct ArtLibrary {
    // Opaque, lit, faceted.
    std::shared_ptr<engine::Material> plain;    // vertex colours only
    std::shared_ptr<engine::Material> zero;     // the Zero's own default paint
    std::shared_ptr<engine::Material> hellcat;  // the Hellcat's livery
    std::shared_ptr<engine::Material> l2d;      // the transport's livery
    std::shared_ptr<engine::Material> ship;     // hull greys and the flight deck's texture
    std::shared_ptr<engine::Material> sea;
    // Blended.
    std::shared_ptr<engine::Material> propBlur;
    std::shared_ptr<engine::Material> wingTrail;
    std::shared_ptr<engine::Material> muzzleFlash;
    std::shared_ptr<engine::Material> shellCase;
    std::shared_ptr<engine::Material> engineSmoke;
    std::shared_ptr<engine::Material> funnelSmoke;
    std::shared_ptr<engine::Material> dye;
    std::shared_ptr<engine::Material> tracerPlayer;
    std::shared_ptr<engine::Material> tracerEnemy;
    std::shared_ptr<engine::Material> water;
    std::shared_ptr<engine::Material> sky;
    std::shared_ptr<engine::Material> clouds, cloudsHQ;  // performance and quality looks
    std::shared_ptr<engine::Material> fireball, debris, wake;

    // Textures the materials point at; kept alive here.
    std::shared_ptr<engine::Texture> vapourTexture, propellerTexture, foamTexture;
    std::shared_ptr<engine::Texture> zeroTexture, hellcatTexture, l2dTexture, deckTexture, seaTexture, skyTexture,
        cloudTexture;

    // Models, made on first use (indexed by AircraftModel and ShipModel).
    std::shared_ptr<const AircraftDesign> aircraft[3];
    std::shared_ptr<const ShipDesign> ships[2];
    std::shared_ptr<engine::Mesh> tracer, raft, dyePatch, seaSurface, cloudPlane, wakeStrip;
};

// The scene's library, made on the first call in that scene.
ArtLibrary& GetArtLibrary(engine::Scene& _scene);

}  // namespace art
