// The fleet on the sea: an aircraft carrier (long flight deck with its
// markings, hangar, starboard island with its funnel) and a destroyer (slim
// hull with a raised forecastle, bridge, two raked funnels, three twin gun
// turrets). Both are one merged mesh in the shared ship material, plus the
// funnel smoke column that the game switches on and off.
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/particle_system.h"
#include "game/scenes/art/art.h"
#include "game/scenes/art/art_library.h"
#include "game/scenes/art/effects.h"
#include "game/scenes/art/livery.h"

namespace art {

using engine::Color;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
namespace Primitives = engine::Primitives;

namespace {

constexpr float HULL_ROUNDNESS = 0.35f;  // nearly flat sides and deck
constexpr float HULL_BOTTOM_Y = -5.0f;   // the hull goes this far below the waterline
// Smoke leans back towards the stern, as if the ship were under way.
const Quaternion SMOKE_AIM = Quaternion::Euler(-110, 0, 0);

// The wake: foam from the stern aft, spreading as it goes, a few hull lengths long.
constexpr int WAKE_SEGMENTS = 12;
// Multiplies hullSize.z, so the carrier's wake is 247 * 3 = 741 m long and the destroyer's 118.5 *
// 3 = 355.5 m.
constexpr float WAKE_LENGTH_IN_HULLS = 3.0f;
constexpr float WAKE_END_WIDTH_IN_BEAMS = 3.5f;

// Carrier, in metres.
constexpr float CARRIER_DECK_Y = 16.0f;
constexpr float DECK_THICKNESS = 0.8f;
constexpr float DECK_HALF_WIDTH = 14.5f;
constexpr float DECK_AFT_Z = -118.0f, DECK_FORE_Z = 112.0f;
constexpr float CARRIER_SMOKE_SCALE = 1.3f;
// Twice the outer edge of the sponson boxes in AddCarrierHull: 15.2 + 2.6 / 2 = 16.5, doubled is
// 33. Nothing links the two, so moving or widening the sponsons means changing this by hand. It
// also sets the width of the wake.
constexpr float CARRIER_BEAM_OVER_SPONSONS = 33.0f;
constexpr Color HULL_GREY = {0.3f, 0.32f, 0.34f, 1.0f};
constexpr Color HANGAR_GREY = {0.46f, 0.48f, 0.5f, 1.0f};
constexpr Color DARK = {0.12f, 0.12f, 0.13f, 1.0f};
constexpr Color ISLAND_GREY = {0.52f, 0.54f, 0.56f, 1.0f};
constexpr Color BOOT_TOP = {0.1f, 0.1f, 0.1f, 1.0f};

// Destroyer, in metres.
constexpr float DESTROYER_MAIN_DECK_Y = 4.5f;
constexpr float DESTROYER_FORECASTLE_Y = 7.0f;
constexpr Color DESTROYER_GREY = {0.42f, 0.44f, 0.46f, 1.0f};
constexpr Color LINOLEUM = {0.42f, 0.31f, 0.24f, 1.0f};
constexpr Color GUN_GREY = {0.36f, 0.38f, 0.4f, 1.0f};

// Flight deck texture: planks, edge lines, a dashed centre line, elevators, a
// red and white striped round-down aft and a hinomaru forward.
constexpr Color PLANKS = {0.58f, 0.46f, 0.33f, 1.0f};
constexpr Color DECK_WHITE = {0.92f, 0.92f, 0.88f, 1.0f};
constexpr Color DECK_RED = {0.74f, 0.1f, 0.08f, 1.0f};
constexpr float EDGE_LINE_X = 13.6f;
constexpr float ELEVATOR_HALF = 6.5f;
const float ELEVATOR_Z[] = {-55.0f, 5.0f, 62.0f};
constexpr float HINOMARU_Z = 92.0f, HINOMARU_RADIUS = 5.0f;
constexpr float STRIPES_AFT_Z = -111.0f;
constexpr int DECK_TEXTURE_SIZE = 256;
// Share of the texture's width kept plain white for faces without deck markings: 0.125 * 256 = 32
// pixel columns. DeckUv and PaintDeckTexture must both use it, or the markings slide sideways on
// the deck.
constexpr float WHITE_BLOCK_U = 0.125f;

// Turns a deck height into the centre and half height of an ellipse running from HULL_BOTTOM_Y up
// to that deck. For a deck at 9.5 the half height is 7.25 and the centre 2.25, which spans -5 to
// 9.5.
Station HullStation(float _z, float _halfWidth, float _deckY) {
    return {_z, _halfWidth, (_deckY - HULL_BOTTOM_Y) * 0.5f, (_deckY + HULL_BOTTOM_Y) * 0.5f};
}

Vector2 DeckUv(Vector3 _p) {
    // Maps x from one deck edge to the other onto the part of the texture right of the white
    // block, so x = 0 gives 0.125 + 0.875 * 0.5 = 0.5625. PaintDeckTexture applies the inverse,
    // and the two formulas must change together.
    const float u = WHITE_BLOCK_U + (1.0f - WHITE_BLOCK_U) * (_p.x + DECK_HALF_WIDTH) / (2.0f * DECK_HALF_WIDTH);
    const float v = (_p.z - DECK_AFT_Z) / (DECK_FORE_Z - DECK_AFT_Z);
    // The clamps stay a little inside the deck's area, so that a filtered lookup at the deck's rim
    // doesn't blend in the white block or wrap round to the opposite edge. On the left, 0.005 is
    // about 1.3 texels.
    return {engine::Mathf::Clamp(u, WHITE_BLOCK_U + 0.005f, 0.995f), engine::Mathf::Clamp(v, 0.003f, 0.997f)};
}

// The deck's top takes the texture; every other face sits on the white block.
UvMap DeckMap() {
    return [](Vector3 _p, Vector3 _n) { return _n.y > 0.5f ? DeckUv(_p) : WHITE_UV; };
}

void AddBox(Sculpt& _s, Vector3 _centre, Vector3 _size, Color _c, Quaternion _r = Quaternion::identity()) {
    _s.Add(*Primitives::Box(), _centre, _r, _size, _c, WhiteMap());
}

void AddCarrierHull(Sculpt& _s) {
    // The underside of the flight deck, 15.6: the slab is centred on CARRIER_DECK_Y and 0.4 is
    // half of DECK_THICKNESS. A different thickness needs a different value here to keep the
    // hangar touching the deck.
    const float hangarTop = CARRIER_DECK_Y - 0.4f;
    // Listed from stern to bow because Loft wants rising z. The third number is the deck height,
    // which climbs from 9.5 to 13.5 towards the bow while the width shrinks to almost a point.
    const std::vector<Station> hull = {HullStation(-122, 8.5f, 9.5f),  HullStation(-110, 12.0f, 9.5f),
                                       HullStation(-60, 13.0f, 9.5f),  HullStation(40, 13.0f, 9.5f),
                                       HullStation(85, 10.5f, 10.5f),  HullStation(112, 5.0f, 12.0f),
                                       HullStation(125, 0.6f, 13.5f)};
    _s.Add(*Loft(hull, 12, HULL_ROUNDNESS), Matrix4x4::identity(), HULL_GREY, WhiteMap());
    // A black band at the waterline anchors the hull on the sea.
    std::vector<Station> boot;
    // The band follows the hull's own stations, 0.15 wider on each side, so it lies just outside
    // the grey plating instead of fighting it for depth. Scaling z by 1.003 pushes both ends
    // outwards (125 becomes 125.375) and keeps the stations in order. It covers y from -0.6 to
    // 1.0.
    for (const Station& s : hull) boot.push_back({s.z * 1.003f, s.halfWidth + 0.15f, 0.8f, 0.2f});
    _s.Add(*Loft(boot, 12, HULL_ROUNDNESS), Matrix4x4::identity(), BOOT_TOP, WhiteMap());
    AddBox(_s, {0, (9.5f + hangarTop) * 0.5f, -3}, {22, hangarTop - 9.5f, 196}, HANGAR_GREY);
    // Wider than the hangar by 0.2 on each side, so the dark strip shows in front of the hangar
    // wall.
    AddBox(_s, {0, 12.8f, -3}, {22.4f, 1.2f, 180}, DARK);  // the open hangar gallery
    for (float z : {-80.0f, -40.0f, 10.0f, 55.0f})
        for (float side : {-1.0f, 1.0f}) {
            // Reaches from x = 13.9 to 16.5, so 2 m stick out past the deck edge at 14.5. The top
            // at 15.3 stays below the deck's underside, and the dark box that follows stands on
            // it.
            AddBox(_s, {side * 15.2f, CARRIER_DECK_Y - 1.2f, z}, {2.6f, 1.0f, 9}, HANGAR_GREY);
            AddBox(_s, {side * 15.4f, CARRIER_DECK_Y - 0.3f, z}, {0.6f, 0.8f, 2.5f}, DARK);
        }
    // Posts under the two deck overhangs, since the hangar spans only z = -101 to 95. Their tops
    // at y = 16 end inside the deck slab.
    for (float z : {DECK_AFT_Z + 4.0f, DECK_FORE_Z - 6.0f})
        for (float side : {-1.0f, 1.0f}) AddBox(_s, {side * 6.0f, 13.0f, z}, {1.2f, 6.0f, 1.2f}, HULL_GREY);
}

void AddFlightDeck(Sculpt& _s) {
    // The tint is white so that the deck texture keeps its own colours. The box must cover exactly
    // the DECK_ ranges that DeckUv maps, or the markings shift or get cut off.
    _s.Add(*Primitives::Box(), {0, CARRIER_DECK_Y, (DECK_AFT_Z + DECK_FORE_Z) * 0.5f}, Quaternion::identity(),
           {DECK_HALF_WIDTH * 2.0f, DECK_THICKNESS, DECK_FORE_Z - DECK_AFT_Z}, Color::white(), DeckMap());
}

// The island sits on the starboard edge, its funnel leaning outboard.
Vector3 AddIsland(Sculpt& _s) {
    // Top surface of the flight deck, 16.4. The island's heights are counted from here, and its
    // blocks stack without gaps: 0 to 6, 6 to 9, then 9 to 10.2.
    const float base = CARRIER_DECK_Y + DECK_THICKNESS * 0.5f;
    AddBox(_s, {12.0f, base + 3.0f, 30}, {4.0f, 6.0f, 14}, ISLAND_GREY);
    AddBox(_s, {12.0f, base + 7.5f, 33}, {4.6f, 3.0f, 6}, ISLAND_GREY);
    AddBox(_s, {12.0f, base + 7.9f, 33}, {4.7f, 0.8f, 6.1f}, DARK);  // bridge windows
    AddBox(_s, {12.0f, base + 9.6f, 33}, {3.0f, 1.2f, 3}, ISLAND_GREY);
    AddBox(_s, {12.0f, base + 14.0f, 31}, {0.4f, 9.0f, 0.4f}, DARK);  // mast
    AddBox(_s, {12.0f, base + 16.0f, 31}, {5.0f, 0.3f, 0.3f}, DARK);  // yard
    const Quaternion lean = Quaternion::Euler(0, 0, -18);
    const Vector3 funnelBase(12.6f, base + 1.0f, 19);
    const float funnelLength = 11.0f;
    // The cylinder is placed by its middle, so it moves half its length along the leaning axis to
    // keep its foot at funnelBase. With radius 0.5 and height 1, the scale reads directly as
    // width, length and depth.
    const Matrix4x4 place = Matrix4x4::TRS(funnelBase + lean * Vector3(0, funnelLength * 0.5f, 0), lean,
                                           {5.0f, funnelLength, 6.5f});
    _s.Add(*Primitives::Cylinder(0.5f, 1.0f, 10), place, ISLAND_GREY, WhiteMap());
    const Vector3 top = funnelBase + lean * Vector3(0, funnelLength, 0);
    _s.Add(*Primitives::Cylinder(0.5f, 1.0f, 10), Matrix4x4::TRS(top, lean, {5.1f, 1.4f, 6.6f}), DARK, WhiteMap());
    // The dark cap is 1.4 long and centred on the funnel's top, so it ends 0.7 above it. Going 0.8
    // along the lean puts the smoke just clear of the rim.
    return top + lean * Vector3(0, 0.8f, 0);
}

void AddDestroyerHull(Sculpt& _s) {
    const float main = DESTROYER_MAIN_DECK_Y, fore = DESTROYER_FORECASTLE_Y;
    // The stations at 17.5 and 18.5 have the same width but decks at 4.5 and 7, which makes the
    // steep break up to the forecastle. Moving them further apart would turn that step into a
    // ramp.
    const std::vector<Station> hull = {HullStation(-59, 3.8f, main),  HullStation(-50, 5.2f, main),
                                       HullStation(-10, 5.4f, main),  HullStation(17.5f, 5.3f, main),
                                       HullStation(18.5f, 5.3f, fore), HullStation(40, 4.2f, fore),
                                       HullStation(52, 2.2f, fore + 0.5f), HullStation(59.5f, 0.3f, fore + 1.0f)};
    _s.Add(*Loft(hull, 12, HULL_ROUNDNESS), Matrix4x4::identity(), DESTROYER_GREY, WhiteMap());
    std::vector<Station> boot;
    for (const Station& s : hull) boot.push_back({s.z * 1.004f, s.halfWidth + 0.1f, 0.5f, 0.1f});
    _s.Add(*Loft(boot, 12, HULL_ROUNDNESS), Matrix4x4::identity(), BOOT_TOP, WhiteMap());
    // Runs from z = -57 to 17 and ends before the step at 17.5. The forecastle's sheet starts at
    // 19, behind the same step.
    AddBox(_s, {0, main + 0.05f, -20}, {8.6f, 0.1f, 74}, LINOLEUM);
    AddBox(_s, {0, fore + 0.05f, 30}, {7.6f, 0.1f, 22}, LINOLEUM);
}

// `_at` is the point on the deck under the turret's middle, not the centre of its box.
void AddTurret(Sculpt& _s, Vector3 _at, bool _facingAft) {
    const Quaternion facing = Quaternion::Euler(0, _facingAft ? 180.0f : 0.0f, 0);
    AddBox(_s, _at + Vector3(0, 1.2f, 0), {3.4f, 2.4f, 4.6f}, GUN_GREY, facing);
    for (float side : {-0.6f, 0.6f}) {
        // Despite the name, this is the inner end of the barrel: 2.0 forward, still inside the gun
        // house, whose front is at 2.3. Turning the offset by `facing` puts it on the aft side for
        // a turret that looks astern.
        const Vector3 muzzle = _at + facing * Vector3(side, 1.4f, 2.0f);
        // Read from right to left: the cylinder is laid along z and pushed forward by half its
        // length scale of 5, so its rear end becomes the pivot; then it turns with the turret, and
        // last it moves into place. Rotating after the final translation would swing the barrel
        // round the ship's origin.
        _s.Add(*Primitives::Cylinder(), Matrix4x4::Translate(muzzle) * Matrix4x4::Rotate(facing) *
                                            Matrix4x4::TRS({0, 0, 2.5f}, Quaternion::Euler(90, 0, 0), {0.35f, 5, 0.35f}),
               GUN_GREY, WhiteMap());
    }
}

// Returns the top of the fore funnel, where the smoke leaves.
Vector3 AddDestroyerTop(Sculpt& _s) {
    const float main = DESTROYER_MAIN_DECK_Y, fore = DESTROYER_FORECASTLE_Y;
    AddBox(_s, {0, fore + 2.0f, 24}, {6.0f, 4.0f, 7}, DESTROYER_GREY);
    AddBox(_s, {0, fore + 5.2f, 25}, {4.4f, 2.4f, 4}, DESTROYER_GREY);
    AddBox(_s, {0, fore + 5.6f, 25.2f}, {4.5f, 0.7f, 4.1f}, DARK);
    AddBox(_s, {0, fore + 7.0f, 24.5f}, {3.6f, 0.6f, 1.2f}, DARK);  // rangefinder
    AddBox(_s, {0, fore + 10.0f, 21}, {0.35f, 12.0f, 0.35f}, DARK);  // mast
    // Its roof is at main + 2, the height given to the turret at z = -33 below. The two must
    // change together.
    AddBox(_s, {0, main + 1.0f, -33}, {5.0f, 2.0f, 8}, DESTROYER_GREY);  // deckhouse under the superfiring turret
    // A negative turn about x tips the top towards the stern. The fore funnel, 9.5 long, ends
    // about 1.3 m aft of its foot.
    const Quaternion rake = Quaternion::Euler(-8, 0, 0);
    Vector3 smoke;
    for (const auto& [z, height] : {std::pair{11.0f, 9.5f}, std::pair{-2.0f, 8.0f}}) {
        const Vector3 base(0, main, z);
        const Matrix4x4 place = Matrix4x4::TRS(base + rake * Vector3(0, height * 0.5f, 0), rake, {3.0f, height, 4.2f});
        _s.Add(*Primitives::Cylinder(0.5f, 1.0f, 10), place, DESTROYER_GREY, WhiteMap());
        const Vector3 top = base + rake * Vector3(0, height, 0);
        _s.Add(*Primitives::Cylinder(0.5f, 1.0f, 10), Matrix4x4::TRS(top, rake, {3.1f, 1.2f, 4.3f}), DARK, WhiteMap());
        // The sign of z picks the fore funnel. With two funnels at positive z the later one would
        // win, and with none the smoke point would never be set.
        if (z > 0.0f) smoke = top + Vector3(0, 0.7f, 0);
    }
    for (float z : {-12.0f, -22.0f})  // torpedo tube mounts
        AddBox(_s, {0, main + 0.8f, z}, {2.4f, 1.2f, 6.0f}, GUN_GREY, Quaternion::Euler(0, 20, 0));
    AddTurret(_s, {0, fore, 37}, false);
    AddTurret(_s, {0, main + 2.0f, -33}, true);
    AddTurret(_s, {0, main, -45}, true);
    return smoke;
}

// Builds a design on first use and keeps it in the library, so later ships of that model share one
// mesh. Slot 0 is the carrier and any other model lands in slot 1 as a destroyer, so a new model
// needs its own slot and its own branch. The reference stays valid while the library holds the
// slot.
const ShipDesign& GetDesign(ArtLibrary& _lib, ShipModel _model) {
    auto& slot = _lib.ships[_model == ShipModel::Carrier ? 0 : 1];
    if (!slot)
        slot = std::make_shared<const ShipDesign>(_model == ShipModel::Carrier ? DesignCarrier() : DesignDestroyer());
    return *slot;
}

}  // namespace

ShipDesign DesignCarrier() {
    Sculpt s;
    AddCarrierHull(s);
    AddFlightDeck(s);
    ShipDesign d;
    d.funnelTop = AddIsland(s);
    d.hull = s.Build("Carrier");
    // The box runs from y = -2 (0.4 of the hull's depth) to the deck's top at 16.4, which gives
    // centre 7.2 and height 18.4. In z it covers 1.5 plus or minus 123.5, the hull's -122 to 125.
    // The island and funnel stand outside it.
    d.hullCenter = {0, (HULL_BOTTOM_Y * 0.4f + CARRIER_DECK_Y + DECK_THICKNESS * 0.5f) * 0.5f, 1.5f};
    d.hullSize = {CARRIER_BEAM_OVER_SPONSONS, CARRIER_DECK_Y + DECK_THICKNESS * 0.5f - HULL_BOTTOM_Y * 0.4f, 247.0f};
    return d;
}

ShipDesign DesignDestroyer() {
    Sculpt s;
    AddDestroyerHull(s);
    ShipDesign d;
    d.funnelTop = AddDestroyerTop(s);
    d.hull = s.Build("Destroyer");
    // Covers y from -2.5 to 7.5, with the width of the widest station (2 * 5.4). Bridge, funnels
    // and mast rise above it.
    d.hullCenter = {0, 2.5f, 0};
    d.hullSize = {10.8f, 10.0f, 118.5f};
    return d;
}

// Paints each pixel by turning it back into a deck position in metres and testing the markings
// there. Later tests overwrite earlier ones, so their order is the stacking order of the paint.
std::shared_ptr<engine::Texture> PaintDeckTexture() {
    auto tex = std::make_shared<engine::Texture>("flight_deck", DECK_TEXTURE_SIZE, DECK_TEXTURE_SIZE);
    for (int py = 0; py < DECK_TEXTURE_SIZE; ++py)
        for (int px = 0; px < DECK_TEXTURE_SIZE; ++px) {
            const float u = (static_cast<float>(px) + 0.5f) / DECK_TEXTURE_SIZE;
            const float v = (static_cast<float>(py) + 0.5f) / DECK_TEXTURE_SIZE;
            Color c = Color::white();
            if (u >= WHITE_BLOCK_U) {
                // Inverse of DeckUv without its clamps. One pixel is about 0.13 m across the deck
                // but about 0.9 m along it, so a mark needs far more length than width to show up.
                const float x = -DECK_HALF_WIDTH + (u - WHITE_BLOCK_U) / (1.0f - WHITE_BLOCK_U) * 2.0f * DECK_HALF_WIDTH;
                const float z = DECK_AFT_Z + v * (DECK_FORE_Z - DECK_AFT_Z);
                c = OnGridLine(x, 0.9f, 0.0f, 0.08f) ? Shade(PLANKS, 0.9f) : PLANKS;
                for (float e : ELEVATOR_Z)
                    if (std::fabs(std::fabs(x) - ELEVATOR_HALF) < 0.2f && std::fabs(z - e) < ELEVATOR_HALF)
                        c = Shade(PLANKS, 0.7f);
                // The elevator's fore and aft edges take a tolerance of 0.5 where the sides take
                // 0.2: the 1 m band is wider than the 0.9 m pixel rows, so no edge can fall
                // between two rows.
                for (float e : ELEVATOR_Z)
                    if (std::fabs(std::fabs(z - e) - ELEVATOR_HALF) < 0.5f && std::fabs(x) < ELEVATOR_HALF)
                        c = Shade(PLANKS, 0.7f);
                if (std::fabs(std::fabs(x) - EDGE_LINE_X) < 0.3f) c = DECK_WHITE;
                if (std::fabs(x) < 0.35f && OnGridLine(z, 12.0f, 0.0f, 3.0f)) c = DECK_WHITE;
                // The last 7 m of deck, 8 pixel rows, lose planks, edge lines and centre line to
                // the stripes.
                if (z < STRIPES_AFT_Z) c = OnGridLine(x, 3.0f, 0.0f, 0.75f) ? DECK_RED : DECK_WHITE;
                // A white disc of radius 5.9 first, then the red one of 5 on top, leaves a white
                // ring 0.9 wide.
                if (InDisc(x, z, 0.0f, HINOMARU_Z, HINOMARU_RADIUS + 0.9f)) c = DECK_WHITE;
                if (InDisc(x, z, 0.0f, HINOMARU_Z, HINOMARU_RADIUS)) c = DECK_RED;
            }
            tex->SetPixel(px, py, c);
        }
    tex->Apply();
    return tex;
}

namespace {

// One strip for every ship: a beam wide at the stern (z 0), running one unit aft
// to its end; u across, v along. Each ship scales it to its own hull.
std::shared_ptr<engine::Mesh> WakeStrip() {
    auto m = std::make_shared<engine::Mesh>("WakeStrip");
    for (int i = 0; i <= WAKE_SEGMENTS; ++i) {
        const float v = static_cast<float>(i) / WAKE_SEGMENTS;
        // The square root makes the foam spread fast near the stern and slower further aft: the
        // half width is 0.5 at v = 0, 1.125 at a quarter of the length and 1.75 at the end.
        const float half = 0.5f * (1.0f + (WAKE_END_WIDTH_IN_BEAMS - 1.0f) * std::sqrt(v));
        for (float side : {-1.0f, 1.0f})
            m->Vertices().push_back({Vector3(side * half, 0.0f, -v), Vector3::up(), {side < 0.0f ? 0.0f : 1.0f, v}});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(WAKE_SEGMENTS); ++i) {
        // Rows hold a left and a right vertex, so `a` starts this row and `b` the next one aft.
        // For i = 0 the triangles are 0, 2, 3 and 0, 3, 1.
        const uint32_t a = i * 2, b = a + 2;
        for (uint32_t k : {a, b, b + 1, a, b + 1, a + 1}) m->Indices().push_back(k);
    }
    m->Apply();
    return m;
}

// Places the shared strip at the stern and stretches it by the ship's beam and length, so hullSize
// and hullCenter drive the wake as well. For the carrier it starts at z = 1.5 - 123.5 = -122, 33 m
// wide, and ends 115.5 m wide.
void AddWake(engine::Scene& _scene, engine::Transform& _root, const ShipDesign& _d, ArtLibrary& _lib) {
    if (!_lib.wakeStrip) _lib.wakeStrip = WakeStrip();
    const float length = _d.hullSize.z;
    engine::GameObject* wake = AddMeshObject(_scene, _root, "Wake", _lib.wakeStrip, _lib.wake,
                                             Vector3(_d.hullCenter.x, 0.0f, _d.hullCenter.z - length * 0.5f));
    wake->GetTransform().SetLocalScale(Vector3(_d.hullSize.x, 1.0f, length * WAKE_LENGTH_IN_HULLS));
}

}  // namespace

ShipParts BuildShip(engine::Scene& _scene, engine::Transform& _root, ShipModel _model) {
    ArtLibrary& lib = GetArtLibrary(_scene);
    const ShipDesign& d = GetDesign(lib, _model);
    AddMeshObject(_scene, _root, _model == ShipModel::Carrier ? "Carrier" : "Destroyer", d.hull, lib.ship);
    AddWake(_scene, _root, d, lib);
    const float scale = _model == ShipModel::Carrier ? CARRIER_SMOKE_SCALE : 1.0f;
    ShipParts parts;
    // The set-up function holds the library by reference and must not run after the library is
    // gone; the scale is copied into it.
    parts.smoke = AddEmitter(_scene, _root, "FunnelSmoke", d.funnelTop, SMOKE_AIM,
                             [&lib, scale](engine::ParticleSystem& _p) { SetUpFunnelSmoke(_p, lib, scale); });
    parts.hullCenter = d.hullCenter;
    parts.hullSize = d.hullSize;
    return parts;
}

}  // namespace art
