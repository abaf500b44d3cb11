// The Nakajima L2D transport: a long round fuselage with a row of cabin
// windows, a low wing with a swept leading edge and two engine nacelles, two
// three-blade propellers, a tall fin; olive green over grey with hinomaru.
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
    {9.15f, 0.12f, 0.12f, 0.1f},  {8.75f, 0.72f, 0.76f, 0.1f},  {7.8f, 1.06f, 1.12f, 0.12f},
    {6.5f, 1.2f, 1.25f, 0.1f},    {0.0f, 1.22f, 1.28f, 0.05f},  {-4.0f, 1.1f, 1.2f, 0.15f},
    {-7.0f, 0.8f, 0.95f, 0.35f},  {-9.5f, 0.35f, 0.55f, 0.65f}, {-10.6f, 0.08f, 0.14f, 0.8f}};
constexpr float WING_ROOT_Y = -0.9f;
constexpr float DIHEDRAL = 0.085f;  // outer panels, beyond the nacelles
constexpr float CENTRE_SECTION_X = 2.8f;

// Raises each section by the dihedral: the height stays at -0.9 as far out as CENTRE_SECTION_X,
// then climbs 0.085 m per metre. The section at 12.5 gets -0.9 + 0.085 * 9.7 = -0.0755.
WingSection WingAt(float _x, float _leadingEdge, float _chord, float _thickness) {
    return {_x, _leadingEdge, _chord, _thickness, WING_ROOT_Y + DIHEDRAL * std::max(0.0f, _x - CENTRE_SECTION_X)};
}

const std::vector<WingSection> WING = {WingAt(0.8f, 2.8f, 4.3f, 0.75f),   WingAt(2.8f, 2.7f, 4.1f, 0.7f),
                                       WingAt(5.0f, 2.1f, 3.3f, 0.56f),   WingAt(12.5f, 0.0f, 1.9f, 0.28f),
                                       WingAt(14.1f, -0.55f, 1.2f, 0.18f), WingAt(14.5f, -0.9f, 0.55f, 0.1f)};
const AileronSpan AILERON = {8.8f, 13.4f, 0.6f};
const std::vector<WingSection> TAILPLANE = {{0.3f, -8.3f, 2.6f, 0.25f, 0.55f},
                                            {4.4f, -8.95f, 1.7f, 0.18f, 0.55f},
                                            {5.0f, -9.35f, 1.0f, 0.12f, 0.55f},
                                            {5.2f, -9.65f, 0.5f, 0.08f, 0.55f}};
// Laid out flat like a wing, so the first number of each section is a height above FIN_BASE_Y once
// AddTail has stood it up: the tip at 3.3 ends at 4.15.
const std::vector<WingSection> FIN = {{0.0f, -6.6f, 3.6f, 0.26f, 0.0f},
                                      {1.8f, -8.5f, 1.95f, 0.2f, 0.0f},
                                      {3.0f, -9.5f, 1.05f, 0.14f, 0.0f},
                                      {3.3f, -9.9f, 0.5f, 0.08f, 0.0f}};
// The leading edges follow the fin's trailing edge: at height 1.8 the fin ends at -8.5 - 1.95 =
// -10.45, where this section begins. Reshape the two together or a gap or overlap opens.
const std::vector<WingSection> RUDDER = {{-0.2f, -10.25f, 0.7f, 0.14f, 0.0f},
                                         {1.8f, -10.45f, 0.75f, 0.12f, 0.0f},
                                         {3.0f, -10.55f, 0.6f, 0.1f, 0.0f},
                                         {3.4f, -10.4f, 0.3f, 0.06f, 0.0f}};
constexpr float FIN_BASE_Y = 0.85f;
constexpr float NACELLE_X = 5.0f;
const std::vector<Station> NACELLE = {{5.45f, 0.62f, 0.62f, -0.55f}, {4.7f, 0.78f, 0.78f, -0.55f},
                                      {3.0f, 0.72f, 0.82f, -0.62f},  {1.0f, 0.55f, 0.7f, -0.75f},
                                      {-1.0f, 0.14f, 0.22f, -0.85f}};
const std::vector<Station> ENGINE_COWL = {{4.6f, 0.8f, 0.8f, -0.55f}, {5.2f, 0.8f, 0.8f, -0.55f},
                                          {5.5f, 0.68f, 0.68f, -0.55f}};
// Lies 0.05 m ahead of the cowl's front station at 5.5. This is the hub on the +x side; DesignL2D
// negates x for the other one.
const Vector3 PROPELLER_HUB = {NACELLE_X, -0.55f, 5.55f};
constexpr float PROPELLER_RADIUS = 1.75f;

constexpr Color COWL = {0.16f, 0.16f, 0.15f, 1.0f};
constexpr Color ENGINE_FACE = {0.3f, 0.3f, 0.29f, 1.0f};
constexpr Color SPINNER = {0.55f, 0.55f, 0.52f, 1.0f};
constexpr Color BLADE = {0.3f, 0.24f, 0.18f, 1.0f};
constexpr Color BLADE_TIP = {0.85f, 0.7f, 0.15f, 1.0f};
constexpr Color WHITE = {1.0f, 1.0f, 1.0f, 1.0f};

// Livery.
constexpr Color OLIVE = {0.3f, 0.34f, 0.2f, 1.0f};
constexpr Color GREY = {0.63f, 0.64f, 0.6f, 1.0f};
constexpr Color WINDOW = {0.12f, 0.16f, 0.2f, 1.0f};
constexpr Color RED = {0.74f, 0.08f, 0.08f, 1.0f};
constexpr float PANEL_DARKEN = 0.86f;
constexpr float SIDE_SPLIT_Y = 0.15f;
constexpr float WING_ROUNDEL_X = 10.2f, WING_ROUNDEL_Z = -0.5f, WING_ROUNDEL_RADIUS = 0.8f;
constexpr float SIDE_ROUNDEL_Z = -6.2f, SIDE_ROUNDEL_Y = 0.3f, SIDE_ROUNDEL_RADIUS = 0.65f;
constexpr float ROUNDEL_BORDER = 0.12f;
// Cabin windows: a row along each side, and the cockpit glazing at the nose.
constexpr float WINDOW_FIRST_Z = 4.6f, WINDOW_PITCH = 1.05f, WINDOW_WIDTH = 0.5f;
constexpr int WINDOW_COUNT = 8;
constexpr float WINDOW_LOW_Y = 0.25f, WINDOW_HIGH_Y = 0.75f;
constexpr float COCKPIT_FRONT_Z = 8.45f, COCKPIT_BACK_Z = 7.0f, COCKPIT_LOW_Y = 0.55f;

// The wing range covers the whole wing, whose sections reach x = 14.5 and run from z = -1.9 to
// 2.8, and bodyYMax clears the rudder's top at 0.85 + 3.4 = 4.25. Points beyond a range are
// clamped and repeat the colour at its edge.
const AtlasLayout LAYOUT = {.wingHalfSpan = 14.6f, .wingZMin = -2.2f, .wingZMax = 3.0f, .bodyZMin = -10.8f,
                            .bodyZMax = 9.3f, .bodyYMin = -1.4f, .bodyYMax = 4.4f};
// Moves the root's leading edge from z = -8.3 to -0.3, into the wing's range and well inboard of
// the roundels. The root's trailing edge lands at -10.9 + 8 = -2.9, below wingZMin, and so takes
// the edge colour.
constexpr float TAILPLANE_UV_SHIFT = 8.0f;

// The red disc has to be tested first, because the white one contains it. On the wing red reaches
// 0.8 m from the centre and white shows from there to 0.92 m.
Color Hinomaru(Color _c, float _u, float _v, float _cu, float _cv, float _r) {
    if (InDisc(_u, _v, _cu, _cv, _r)) return RED;
    if (InDisc(_u, _v, _cu, _cv, _r + ROUNDEL_BORDER)) return WHITE;
    return _c;
}

Color L2DWing(float _x, float _z, bool _top) {
    Color c = _top ? OLIVE : GREY;
    // The offset is half the spacing, so the lines fall at 0.8, 2.4, 4.0 and likewise at -0.8,
    // -2.4, -4.0, the same on both wings. The roundels come afterwards and cover the lines.
    if (OnGridLine(_x, 1.6f, 0.8f, 0.05f)) c = Shade(c, PANEL_DARKEN);
    for (float side : {-1.0f, 1.0f})
        c = Hinomaru(c, _x, _z, side * WING_ROUNDEL_X, WING_ROUNDEL_Z, WING_ROUNDEL_RADIUS);
    return c;
}

bool InCabinWindow(float _z, float _y) {
    if (_y < WINDOW_LOW_Y || _y > WINDOW_HIGH_Y) return false;
    for (int i = 0; i < WINDOW_COUNT; ++i) {
        // Counts from the front towards the tail: the centres run from 4.6 down to 4.6 - 1.05 * 7
        // = -2.75, with 0.55 m of skin between panes.
        const float centre = WINDOW_FIRST_Z - WINDOW_PITCH * static_cast<float>(i);
        if (std::fabs(_z - centre) < WINDOW_WIDTH * 0.5f) return true;
    }
    return false;
}

bool InCockpitGlass(float _z, float _y) {
    // The windscreen slopes back from the nose, so its lower edge rises towards the front.
    const float t = (_z - COCKPIT_BACK_Z) / (COCKPIT_FRONT_Z - COCKPIT_BACK_Z);
    // There is no upper limit, so the glass continues over the roof. Its lower edge climbs from
    // 0.55 at z = 7.0 to 0.8 at z = 8.45; halfway along it is at 0.675.
    return t >= 0.0f && t <= 1.0f && _y > COCKPIT_LOW_Y + 0.25f * t;
}

Color L2DSide(float _z, float _y) {
    // Makes the border between green and grey wander between y = 0.1 and 0.2 along the length
    // instead of running dead straight.
    const float split = SIDE_SPLIT_Y + 0.05f * engine::Mathf::Sin(_z * 0.9f);
    Color c = _y > split ? OLIVE : GREY;
    if (OnGridLine(_z, 1.5f, 0.3f, 0.04f)) c = Shade(c, PANEL_DARKEN);
    // Glass returns at once, so neither a panel line nor the roundel can show on it.
    if (InCabinWindow(_z, _y) || InCockpitGlass(_z, _y)) return WINDOW;
    return Hinomaru(c, _z, _y, SIDE_ROUNDEL_Z, SIDE_ROUNDEL_Y, SIDE_ROUNDEL_RADIUS);
}

void AddNacelles(Sculpt& _s) {
    const Matrix4x4 right = Matrix4x4::Translate({NACELLE_X, 0, 0});
    // The nacelles borrow the wing's part of the texture and so match its green and grey. In front
    // of z = 3.0 they run past the layout and repeat its front edge, which works because the wing
    // colours there do not change with z.
    _s.AddMirrored(*Loft(NACELLE, 10), right, WHITE, WingMap(LAYOUT));
    _s.AddMirrored(*Loft(ENGINE_COWL, 12), right, COWL, WhiteMap());
    _s.AddMirrored(*Primitives::Cylinder(), AlongZ({NACELLE_X, -0.55f, 5.45f}, 0.08f, 0.55f), ENGINE_FACE, WhiteMap());
}

void AddTail(Sculpt& _s) {
    // A quarter turn about z takes the span axis x to y, so section positions become heights and
    // thickness lies across the fuselage.
    const Matrix4x4 standUp = Matrix4x4::TRS({0, FIN_BASE_Y, 0}, Quaternion::Euler(0, 0, 90), Vector3::one());
    _s.Add(*Wing(FIN), standUp, WHITE, SideMap(LAYOUT));
    _s.Add(*Wing(RUDDER), standUp, WHITE, SideMap(LAYOUT));
    _s.AddMirrored(*Wing(TAILPLANE), Matrix4x4::identity(), WHITE, WingMap(LAYOUT, TAILPLANE_UV_SHIFT));
}

}  // namespace

// Collects the static parts in one Sculpt. AddWingsWithAilerons receives both the design and the
// sculpt, so it has to run before Build turns the sculpt into the body mesh. The propeller hub and
// blur disc stay separate from that mesh.
AircraftDesign DesignL2D() {
    AircraftDesign d;
    Sculpt body;
    body.Add(*Loft(FUSELAGE, 12), Matrix4x4::identity(), WHITE, SideMap(LAYOUT));
    AddNacelles(body);
    AddTail(body);
    AddWingsWithAilerons(d, body, WING, AILERON, LAYOUT, "L2D");
    d.body = body.Build("L2D_body");

    d.hub = Spinner(0.28f, 0.5f, SPINNER);
    d.blur = PropellerDisc(PROPELLER_RADIUS, BLADE, BLADE_TIP);
    d.propellers = {{-PROPELLER_HUB.x, PROPELLER_HUB.y, PROPELLER_HUB.z}, PROPELLER_HUB};
    d.shellEject = Vector3::zero();
    // A single point, on the +x nacelle, about two metres behind the propeller hub.
    d.engineSmoke = {NACELLE_X, -0.5f, 3.5f};
    d.colliderSize = {29.2f, 5.6f, 20.0f};
    return d;
}

std::shared_ptr<engine::Texture> PaintL2DLivery() {
    return PaintLivery("l2d_livery", LAYOUT, {.top = [](float _x, float _z) { return L2DWing(_x, _z, true); },
                                              .bottom = [](float _x, float _z) { return L2DWing(_x, _z, false); },
                                              .side = L2DSide});
}

}  // namespace art
