// The models behind the builders: each aircraft and ship type is described
// once per scene as meshes plus the points where its moving parts and effects
// sit. BuildAircraft and BuildShip turn a design into objects.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace art {

struct AileronHinge {
    engine::Vector3 position;    // middle of the hinge line
    engine::Quaternion rotation;  // local x along the hinge, pointing to the right wing
};

struct AircraftDesign {
    std::shared_ptr<engine::Mesh> body;     // every static part, in the livery's material
    std::shared_ptr<engine::Mesh> aileron;  // hinge at the origin, chord along -z; both sides share it
    AileronHinge hinges[2];                 // left, right
    std::shared_ptr<engine::Mesh> hub;      // spinner, nose along +z
    std::shared_ptr<engine::Mesh> blur;     // the disc the spinning blades sweep
    std::vector<engine::Vector3> propellers;  // hub positions
    engine::Vector3 wingTips[2];              // left, right trailing tips
    std::vector<engine::Vector3> muzzles;     // barrel tips
    engine::Vector3 shellEject;
    engine::Vector3 engineSmoke;
    engine::Vector3 colliderSize;
};

AircraftDesign DesignZero();
AircraftDesign DesignHellcat();
AircraftDesign DesignL2D();

std::shared_ptr<engine::Texture> PaintHellcatLivery();
std::shared_ptr<engine::Texture> PaintL2DLivery();
// The Zero's schemes in shop order; index 0 is the default.
int GetZeroSchemeCount();
std::shared_ptr<engine::Texture> PaintZeroScheme(int _index);

struct ShipDesign {
    std::shared_ptr<engine::Mesh> hull;  // in the carrier's material (greys and the deck texture)
    engine::Vector3 funnelTop;           // where the smoke leaves
    engine::Vector3 hullCenter, hullSize;
};

ShipDesign DesignCarrier();
ShipDesign DesignDestroyer();
std::shared_ptr<engine::Texture> PaintDeckTexture();
// The world's textures: the sky's panorama of cloud banks, the cloud layer's
// cover (red) and detail (green), the sea's wave slopes (red, green around 0.5)
// and crest foam (blue).
std::shared_ptr<engine::Texture> PaintSkyPanorama();
std::shared_ptr<engine::Texture> PaintCloudCover();
std::shared_ptr<engine::Texture> PaintWaveSlopes();
// The effects' textures: the wing-tip vapour (its alpha forms behind the tip and
// fades towards the tail), a propeller's blur (polar) and a wake's foam (red).
std::shared_ptr<engine::Texture> PaintVapourTexture();
std::shared_ptr<engine::Texture> PaintPropellerBlur();
std::shared_ptr<engine::Texture> PaintWakeFoam();

}  // namespace art
