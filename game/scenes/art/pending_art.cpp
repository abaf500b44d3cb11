/*
 * Derives the Hellcat and L2D from the Zero's design, colours them and the deck through
 * PaintZeroScheme, returns empty ship parts, and adds nothing to the scene for rafts, tracers or
 * splashes.
 */
#include "game/scenes/art/art.h"
#include "game/scenes/art/designs.h"
#include "game/scenes/art/livery.h"
namespace art {
AircraftDesign DesignHellcat() { return DesignZero(); }
AircraftDesign DesignL2D() { return DesignZero(); }
std::shared_ptr<engine::Texture> PaintHellcatLivery() { return PaintZeroScheme(4); }
std::shared_ptr<engine::Texture> PaintL2DLivery() { return PaintZeroScheme(1); }
std::shared_ptr<engine::Texture> PaintDeckTexture() { return PaintZeroScheme(0); }
ShipParts BuildShip(engine::Scene&, engine::Transform&, ShipModel) { return {}; }
void BuildLifeRaft(engine::Scene&, engine::Transform&) {}
void BuildTracer(engine::Scene&, engine::Transform&, bool) {}
void BuildSplash(engine::Scene&, engine::Transform&) {}
}
