// The Grumman F6F Hellcat: a deep, bulky fuselage behind a big cowling, a
// square-tipped wing with six guns, a framed canopy on a raised spine, glossy
// sea blue over white, white stars with bars.
#include <cmath>

#include "game/scenes/art/airframe.h"
#include "game/scenes/art/livery.h"

namespace art {

using engine::Color;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
namespace Primitives = engine::Primitives;

namespace {

// Shape, in metres.
const std::vector<Station> FUSELAGE = {
    {2.6f, 0.72f, 0.84f, -0.06f}, {1.4f, 0.70f, 0.86f, 0.0f},   {0.0f, 0.64f, 0.84f, 0.05f},
    {-1.5f, 0.52f, 0.74f, 0.12f}, {-3.0f, 0.38f, 0.58f, 0.22f}, {-4.4f, 0.22f, 0.40f, 0.32f},
    {-5.3f, 0.09f, 0.22f, 0.40f}, {-5.65f, 0.03f, 0.06f, 0.42f}};
// Starts at z 2.5, behind the fuselage's front end at 2.6, and is slightly larger there, so it
// wraps the joint without a gap. The panel line painted at z 2.55 falls on this overlap.
const std::vector<Station> COWLING = {{2.5f, 0.74f, 0.86f, -0.07f},
                                      {3.2f, 0.80f, 0.95f, -0.14f},
                                      {3.9f, 0.78f, 0.92f, -0.14f},
                                      {4.1f, 0.66f, 0.78f, -0.12f}};
// Starts under the rear of the canopy, which ends at z -1.45, so no hole shows between glass and
// spine.
const std::vector<Station> SPINE = {{-0.7f, 0.36f, 0.3f, 0.8f}, {-2.6f, 0.26f, 0.24f, 0.7f}, {-4.5f, 0.08f, 0.08f, 0.58f}};
const std::vector<Station> CANOPY = {{1.05f, 0.05f, 0.05f, 0.8f},  {0.8f, 0.34f, 0.34f, 0.9f},
                                     {0.0f, 0.38f, 0.42f, 0.96f},  {-0.9f, 0.36f, 0.38f, 0.94f},
                                     {-1.45f, 0.12f, 0.1f, 0.88f}};
const float CANOPY_FRAMES[] = {0.8f, 0.2f, -0.5f};
// The inner wing's height; guns and outer panels follow from it through WingAt.
constexpr float WING_ROOT_Y = -0.5f;
// A slope, in metres of rise per metre of span, not an angle.
constexpr float OUTER_DIHEDRAL = 0.13f;  // the inner panels are flat, the outer ones rise
constexpr float OUTER_PANEL_X = 2.4f;

WingSection WingAt(float _x, float _leadingEdge, float _chord, float _thickness) {
    return {_x, _leadingEdge, _chord, _thickness,
            WING_ROOT_Y + OUTER_DIHEDRAL * std::max(0.0f, _x - OUTER_PANEL_X)};
}

// Built during static initialisation, like the other tables here, so a design must not be
// requested from another file's static initialiser.
const std::vector<WingSection> WING = {WingAt(0.3f, 1.62f, 3.1f, 0.46f), WingAt(2.4f, 1.52f, 2.85f, 0.38f),
                                       WingAt(4.5f, 1.36f, 2.36f, 0.28f), WingAt(6.3f, 1.2f, 1.86f, 0.18f),
                                       WingAt(6.55f, 1.1f, 1.62f, 0.12f)};
const AileronSpan AILERON = {4.3f, 6.25f, 0.45f};
const std::vector<WingSection> TAILPLANE = {{0.2f, -3.85f, 1.5f, 0.14f, 0.32f},
                                            {2.2f, -4.15f, 1.12f, 0.1f, 0.32f},
                                            {2.65f, -4.35f, 0.72f, 0.07f, 0.32f},
                                            {2.75f, -4.5f, 0.4f, 0.05f, 0.32f}};
// The first number is height above FIN_BASE_Y, since AddTail stands the wing shape upright.
// Leading edge minus chord gives the trailing edge, -3.3 - 1.7 = -5.0 at the root, which is where
// the rudder's leading edge starts. Change both tables together.
const std::vector<WingSection> FIN = {
    {0.0f, -3.3f, 1.7f, 0.16f, 0.0f}, {1.1f, -4.05f, 1.05f, 0.12f, 0.0f}, {1.7f, -4.5f, 0.55f, 0.08f, 0.0f},
    {1.85f, -4.72f, 0.25f, 0.05f, 0.0f}};
const std::vector<WingSection> RUDDER = {{-0.35f, -5.0f, 0.62f, 0.09f, 0.0f},
                                         {1.1f, -5.1f, 0.6f, 0.08f, 0.0f},
                                         {1.72f, -5.05f, 0.4f, 0.06f, 0.0f},
                                         {1.9f, -4.98f, 0.16f, 0.04f, 0.0f}};
constexpr float FIN_BASE_Y = 0.45f;
const Vector3 PROPELLER_HUB = {0.0f, -0.12f, 4.12f};
constexpr float PROPELLER_RADIUS = 1.95f;
const float GUN_X[] = {2.85f, 3.15f, 3.45f};

constexpr Color ENGINE_FACE = {0.16f, 0.16f, 0.17f, 1.0f};
constexpr Color GLASS = {0.45f, 0.58f, 0.66f, 1.0f};
constexpr Color GUN = {0.1f, 0.1f, 0.1f, 1.0f};
constexpr Color SPINNER = {0.14f, 0.16f, 0.2f, 1.0f};
constexpr Color BLADE = {0.08f, 0.08f, 0.08f, 1.0f};
constexpr Color BLADE_TIP = {0.95f, 0.8f, 0.1f, 1.0f};
constexpr Color WHITE = {1.0f, 1.0f, 1.0f, 1.0f};

// Livery.
constexpr Color SEA_BLUE = {0.12f, 0.18f, 0.3f, 1.0f};
constexpr Color MID_BLUE = {0.3f, 0.4f, 0.52f, 1.0f};
constexpr Color UNDERSIDE = {0.86f, 0.87f, 0.86f, 1.0f};
constexpr Color INSIGNIA_BLUE = {0.09f, 0.13f, 0.36f, 1.0f};
constexpr Color INSIGNIA_WHITE = {0.95f, 0.95f, 0.93f, 1.0f};
constexpr float PANEL_DARKEN = 0.84f;
constexpr float WING_STAR_X = 4.7f, WING_STAR_Z = 0.2f, WING_STAR_RADIUS = 0.62f;
constexpr float SIDE_STAR_Z = -2.3f, SIDE_STAR_Y = 0.12f, SIDE_STAR_RADIUS = 0.5f;
constexpr float SIDE_BLUE_Y = 0.0f;    // sea blue above this height on the sides
constexpr float SIDE_WHITE_Y = -0.5f;  // white below this

// The ranges of the model that the livery covers, with a little margin: the wing tip at 6.55 lies
// inside 6.65, and the rudder's top at 0.45 + 1.9 = 2.35 inside 2.45. Parts that grow past these
// need wider ranges.
const AtlasLayout LAYOUT = {.wingHalfSpan = 6.65f, .wingZMin = -1.6f, .wingZMax = 1.8f, .bodyZMin = -5.8f,
                            .bodyZMax = 4.3f, .bodyYMin = -1.15f, .bodyYMax = 2.45f};
// Brings the tailplane into the wing's range of z, so it borrows wing paint: its leading edge at
// -3.85 lands at 0.15. The wing's star and bars begin near x 3.47, beyond the tailplane's tip at
// 2.75, so none shows on the tail.
constexpr float TAILPLANE_UV_SHIFT = 4.0f;

// A white star in a blue disc with white bars either side, "up" along +_v.
Color StarAndBars(Color _c, float _u, float _v, float _cu, float _cv, float _r) {
    // The disc is tested first so the bars never cross it. The white bar comes before the blue one
    // because the blue rectangle encloses it, leaving a thin blue border. With a radius of 0.62
    // the white ends 1.18 from the centre and the blue 1.23.
    if (InDisc(_u, _v, _cu, _cv, _r)) return InStar(_u, _v, _cu, _cv, _r * 0.94f) ? INSIGNIA_WHITE : INSIGNIA_BLUE;
    const float du = std::fabs(_u - _cu), dv = _v - _cv;
    if (du < _r * 1.9f && dv < _r * 0.2f && dv > -_r * 0.42f) return INSIGNIA_WHITE;
    if (du < _r * 1.98f && dv < _r * 0.28f && dv > -_r * 0.5f) return INSIGNIA_BLUE;
    return _c;
}

Color Panels(Color _c, bool _line) { return _line ? Shade(_c, PANEL_DARKEN) : _c; }

Color HellcatWing(float _x, float _z, bool _top) {
    Color c = _top ? SEA_BLUE : UNDERSIDE;
    // Panel lines go on before the insignia, so the stars cover them.
    c = Panels(c, OnGridLine(_x, 1.1f, 0.35f, 0.03f) || std::fabs(_z - 0.55f) < 0.03f);
    if (_top)
        for (float side : {-1.0f, 1.0f}) c = StarAndBars(c, _x, _z, side * WING_STAR_X, WING_STAR_Z, WING_STAR_RADIUS);
    return c;
}

Color HellcatSide(float _z, float _y) {
    // Both limits are strict, so a height of exactly 0 is mid blue and exactly -0.5 is white. Fin,
    // spine and canopy frames lie above 0 and come out sea blue.
    Color c = _y > SIDE_BLUE_Y ? SEA_BLUE : (_y > SIDE_WHITE_Y ? MID_BLUE : UNDERSIDE);
    c = Panels(c, OnGridLine(_z, 1.2f, 0.4f, 0.025f) || std::fabs(_z - 2.55f) < 0.03f);
    return StarAndBars(c, _z, _y, SIDE_STAR_Z, SIDE_STAR_Y, SIDE_STAR_RADIUS);
}

void AddFuselage(Sculpt& _s) {
    // Parts that wear the livery pass WHITE with SideMap; parts in one flat colour, such as glass
    // and guns, pass that colour with WhiteMap. This lets them all share one mesh and one
    // material.
    _s.Add(*Loft(FUSELAGE, 12), Matrix4x4::identity(), WHITE, SideMap(LAYOUT));
    _s.Add(*Loft(COWLING, 12), Matrix4x4::identity(), WHITE, SideMap(LAYOUT));
    _s.Add(*Primitives::Cylinder(), AlongZ({0, -0.13f, 4.02f}, 0.1f, 0.66f), ENGINE_FACE, WhiteMap());
    _s.Add(*Loft(SPINE, 8), Matrix4x4::identity(), WHITE, SideMap(LAYOUT));
    _s.Add(*Loft(CANOPY, 8), Matrix4x4::identity(), GLASS, WhiteMap());
    // Each frame is a band 0.07 m long, a little wider than the canopy's widest station (0.39
    // against 0.38), so it stands proud of the glass. Enlarging the canopy means enlarging these
    // too.
    for (float z : CANOPY_FRAMES)
        _s.Add(*Loft({{z - 0.035f, 0.39f, 0.43f, 0.95f}, {z + 0.035f, 0.39f, 0.43f, 0.95f}}, 8),
               Matrix4x4::identity(), WHITE, SideMap(LAYOUT));
    // Exhaust stubs along the cowling's lower sides.
    for (float side : {-1.0f, 1.0f})
        _s.Add(*Primitives::Box(), {side * 0.7f, -0.5f, 2.45f}, Quaternion::identity(), {0.14f, 0.18f, 0.5f}, GUN,
               WhiteMap());
}

std::vector<Vector3> Muzzles() {
    std::vector<Vector3> muzzles;
    for (float side : {-1.0f, 1.0f})
        for (float x : GUN_X) {
            // Reading the wing's own section keeps the guns on the leading edge if the wing is
            // reshaped. The gun at x 3.15 gets a height of about -0.40. The three left muzzles
            // come first, then the three right.
            const WingSection s = SectionAt(WING, x);
            muzzles.push_back({side * x, s.y, s.leadingEdgeZ + 0.32f});
        }
    return muzzles;
}

void AddTail(Sculpt& _s) {
    // A quarter turn about z sends the wing shape's span (x) up along y and its thickness
    // sideways.
    const Matrix4x4 standUp = Matrix4x4::TRS({0, FIN_BASE_Y, 0}, Quaternion::Euler(0, 0, 90), Vector3::one());
    _s.Add(*Wing(FIN), standUp, WHITE, SideMap(LAYOUT));
    _s.Add(*Wing(RUDDER), standUp, WHITE, SideMap(LAYOUT));
    _s.AddMirrored(*Wing(TAILPLANE), Matrix4x4::identity(), WHITE, WingMap(LAYOUT, TAILPLANE_UV_SHIFT));
}

}  // namespace

AircraftDesign DesignHellcat() {
    AircraftDesign d;
    // Filled first because the barrels below are placed from these points, so barrels and flashes
    // stay together.
    d.muzzles = Muzzles();
    Sculpt body;
    AddFuselage(body);
    AddTail(body);
    for (const Vector3& m : d.muzzles)
        body.Add(*Primitives::Cylinder(), AlongZ(m - Vector3(0, 0, 0.6f), 0.6f, 0.035f), GUN, WhiteMap());
    // Takes both the design and the body, so it has to run before Build. The ailerons, hinges and
    // wing tips are not set elsewhere in this function.
    AddWingsWithAilerons(d, body, WING, AILERON, LAYOUT, "Hellcat");
    d.body = body.Build("Hellcat_body");

    // The hub and the blur stay out of the body mesh so they can move on their own.
    d.hub = Spinner(0.3f, 0.42f, SPINNER);
    d.blur = PropellerDisc(PROPELLER_RADIUS, BLADE, BLADE_TIP);
    d.propellers = {PROPELLER_HUB};
    d.shellEject = {0.0f, -0.8f, 1.0f};
    d.engineSmoke = {0.0f, -0.4f, 2.7f};
    // The width just covers the span of 2 * 6.55 = 13.1 m.
    d.colliderSize = {13.2f, 3.4f, 10.4f};
    return d;
}

std::shared_ptr<engine::Texture> PaintHellcatLivery() {
    // Uses the same LAYOUT as the meshes' maps; with a different one the paint would slide off its
    // parts. The side function gets only z and y, so both flanks wear the same picture.
    return PaintLivery("hellcat_livery", LAYOUT, {.top = [](float _x, float _z) { return HellcatWing(_x, _z, true); },
                                                  .bottom = [](float _x, float _z) { return HellcatWing(_x, _z, false); },
                                                  .side = HellcatSide});
}

}  // namespace art
