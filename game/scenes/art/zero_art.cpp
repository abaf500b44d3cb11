// The Mitsubishi A6M Zero: slim fuselage, low wing with rounded tips, long
// greenhouse canopy, black radial cowling and a three-blade propeller; and its
// paint schemes, which share the model's texture layout.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/material.h"
#include "game/scenes/art/airframe.h"
#include "game/scenes/art/art.h"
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
    {2.55f, 0.60f, 0.62f, 0.00f},  {1.60f, 0.60f, 0.66f, 0.02f},  {0.40f, 0.56f, 0.66f, 0.04f},
    {-1.00f, 0.48f, 0.60f, 0.08f}, {-2.40f, 0.36f, 0.48f, 0.14f}, {-3.60f, 0.22f, 0.34f, 0.22f},
    {-4.40f, 0.10f, 0.20f, 0.30f}, {-4.75f, 0.03f, 0.06f, 0.34f}};
// Starts at 2.45, behind the fuselage's front end at 2.55, and is 0.01 wider there, so the overlap
// hides the joint.
const std::vector<Station> COWLING = {
    {2.45f, 0.61f, 0.63f, 0.0f}, {3.0f, 0.67f, 0.67f, 0.0f}, {3.6f, 0.66f, 0.66f, 0.0f}, {3.85f, 0.58f, 0.58f, 0.0f}};
// The sections are whole ellipses centred near the top of the fuselage, so their lower part is
// buried in it. At z = 0.30 the glass tops out at 1.18 while the fuselage ends near 0.70.
const std::vector<Station> CANOPY = {
    {1.05f, 0.05f, 0.05f, 0.64f},  {0.85f, 0.30f, 0.30f, 0.72f},  {0.30f, 0.36f, 0.42f, 0.76f},
    {-0.60f, 0.35f, 0.42f, 0.74f}, {-1.50f, 0.27f, 0.30f, 0.68f}, {-2.10f, 0.05f, 0.06f, 0.62f}};
const std::array<float, 4> CANOPY_FRAMES = {0.85f, 0.30f, -0.35f, -1.0f};
constexpr float DIHEDRAL = 0.105f;  // rise per unit of span (6 degrees)
constexpr float WING_ROOT_Y = -0.42f;

// The height rises with the distance from the root at x = 0.3, so the root sits exactly at
// WING_ROOT_Y and the last section, at 6.02, reaches about 0.18. Moving the root section means
// changing the 0.3 here too.
WingSection WingAt(float _x, float _leadingEdge, float _chord, float _thickness) {
    return {_x, _leadingEdge, _chord, _thickness, WING_ROOT_Y + DIHEDRAL * (_x - 0.3f)};
}

// Root first with rising x, as Wing requires. The sections crowd together beyond 5.2, where the
// chord drops from 1.45 to 0.30, to round off the tip. The paint code reads this table as well, so
// markings tied to the leading edge follow a change of shape.
const std::vector<WingSection> WING = {
    WingAt(0.3f, 1.65f, 2.65f, 0.36f), WingAt(1.2f, 1.58f, 2.45f, 0.32f), WingAt(3.4f, 1.32f, 1.95f, 0.22f),
    WingAt(5.2f, 1.06f, 1.45f, 0.14f), WingAt(5.65f, 0.92f, 1.10f, 0.11f), WingAt(5.9f, 0.74f, 0.72f, 0.08f),
    WingAt(6.02f, 0.52f, 0.30f, 0.05f)};
const AileronSpan AILERON = {3.45f, 5.2f, 0.36f};
const std::vector<WingSection> TAILPLANE = {{0.15f, -3.52f, 1.08f, 0.10f, 0.26f},
                                            {1.60f, -3.72f, 0.86f, 0.08f, 0.26f},
                                            {2.15f, -3.92f, 0.56f, 0.06f, 0.26f},
                                            {2.35f, -4.08f, 0.26f, 0.04f, 0.26f}};
// The fin and rudder are drawn as wings standing up: x here is height above the tail.
const std::vector<WingSection> FIN = {
    {0.0f, -3.05f, 1.30f, 0.13f, 0.0f}, {0.9f, -3.62f, 0.78f, 0.09f, 0.0f}, {1.3f, -4.0f, 0.42f, 0.06f, 0.0f}};
// The leading edges repeat the fin's trailing edges (-3.05 - 1.30 = -4.35, then -4.40 and -4.42),
// so the rudder closes up against the fin. Change both tables together. It begins 0.25 below the
// fin's foot.
const std::vector<WingSection> RUDDER = {{-0.25f, -4.35f, 0.45f, 0.07f, 0.0f},
                                         {0.9f, -4.40f, 0.50f, 0.06f, 0.0f},
                                         {1.32f, -4.42f, 0.36f, 0.04f, 0.0f},
                                         {1.45f, -4.45f, 0.18f, 0.03f, 0.0f}};
constexpr float FIN_BASE_Y = 0.32f;
const Vector3 PROPELLER_HUB = {0.0f, 0.0f, 3.9f};
constexpr float PROPELLER_RADIUS = 1.45f;
// AddGuns tells the nose pair from the wing pair by the sign of y, so a nose gun must stay above
// zero and a wing gun at or below it.
const std::vector<Vector3> MUZZLES = {{-0.17f, 0.62f, 3.72f}, {0.17f, 0.62f, 3.72f},
                                      {-2.25f, -0.22f, 2.0f},  {2.25f, -0.22f, 2.0f}};

// Colours that do not change with the paint scheme.
constexpr Color COWL = {0.1f, 0.1f, 0.11f, 1.0f};
constexpr Color ENGINE_FACE = {0.3f, 0.3f, 0.3f, 1.0f};
constexpr Color GLASS = {0.52f, 0.66f, 0.72f, 1.0f};
constexpr Color METAL = {0.62f, 0.62f, 0.6f, 1.0f};
constexpr Color GUN = {0.12f, 0.12f, 0.12f, 1.0f};
constexpr Color BLADE = {0.42f, 0.3f, 0.2f, 1.0f};
constexpr Color BLADE_TIP = {0.8f, 0.16f, 0.1f, 1.0f};
constexpr Color WHITE = {1.0f, 1.0f, 1.0f, 1.0f};

// Ranges in metres that the texture covers. The mesh's texture coordinates and the painted schemes
// both go through this layout, so they only agree while they share it. The wing area leaves a
// margin round the real wing, which ends at x = 6.02 and spans z = -1.0 to 1.65.
const AtlasLayout LAYOUT = {
    .wingHalfSpan = 6.1f, .wingZMin = -1.2f, .wingZMax = 1.8f, .bodyZMin = -4.8f, .bodyZMax = 4.0f,
    .bodyYMin = -0.75f, .bodyYMax = 1.9f};
constexpr float PAINT_SPECULAR = 0.25f;
// Moves the tailplane's texture lookup onto the plain inner wing.
constexpr float TAILPLANE_UV_SHIFT = 3.3f;

// Parts tinted WHITE and mapped with SideMap take their colour from the paint scheme. Parts with a
// colour of their own use WhiteMap, so cowling, glass and metal look the same in every scheme.
void AddFuselage(Sculpt& _s) {
    _s.Add(*Loft(FUSELAGE, 12), Matrix4x4::identity(), WHITE, SideMap(LAYOUT));
    _s.Add(*Loft(COWLING, 12), Matrix4x4::identity(), COWL, WhiteMap());
    // A thin disc that ends at 3.88, just ahead of the cowling's front cap at 3.85, so it shows as
    // a grey face inside a black rim of 0.08.
    _s.Add(*Primitives::Cylinder(), AlongZ({0, 0, 3.80f}, 0.08f, 0.5f), ENGINE_FACE, WhiteMap());
    _s.Add(*Loft(CANOPY, 8), Matrix4x4::identity(), GLASS, WhiteMap());
    for (float z : CANOPY_FRAMES) {
        // One size serves the four frames: 0.01 wider than the broadest glass section and just
        // above its top, so the hoops stand outside the glass.
        const Station s = {z, 0.37f, 0.44f, 0.75f};
        _s.Add(*Loft({{z - 0.03f, s.halfWidth, s.halfHeight, s.y}, {z + 0.03f, s.halfWidth, s.halfHeight, s.y}}, 8),
               Matrix4x4::identity(), WHITE, SideMap(LAYOUT));
    }
    // Radio mast behind the canopy, exhaust stubs behind the cowling.
    _s.Add(*Primitives::Box(), {0, 1.0f, -2.2f}, Quaternion::Euler(-12, 0, 0), {0.05f, 0.55f, 0.12f}, WHITE,
           SideMap(LAYOUT));
    for (float side : {-1.0f, 1.0f})
        _s.Add(*Primitives::Box(), {side * 0.58f, -0.22f, 2.35f}, Quaternion::identity(), {0.1f, 0.12f, 0.3f}, GUN,
               WhiteMap());
}

void AddGuns(Sculpt& _s) {
    for (const Vector3& m : MUZZLES) {
        const float length = m.y > 0.0f ? 0.55f : 0.7f;
        const float radius = m.y > 0.0f ? 0.03f : 0.045f;
        // The barrel starts its own length behind the muzzle point, so its front end lands where
        // MUZZLES says. A wing gun begins at z = 1.3, hidden inside the wing, whose leading edge
        // there is near 1.46.
        _s.Add(*Primitives::Cylinder(), AlongZ(m - Vector3(0, 0, length), length, radius), GUN, WhiteMap());
    }
}

void AddTail(Sculpt& _s) {
    // A quarter turn about z makes span into height and thickness into width, then the lift adds
    // the base: the fin's tip at 1.3 ends at y = 1.62. Fin and rudder share the matrix so that
    // they stay aligned.
    const Matrix4x4 standUp = Matrix4x4::TRS({0, FIN_BASE_Y, 0}, Quaternion::Euler(0, 0, 90), Vector3::one());
    _s.Add(*Wing(FIN), standUp, WHITE, SideMap(LAYOUT));
    _s.Add(*Wing(RUDDER), standUp, WHITE, SideMap(LAYOUT));
    _s.AddMirrored(*Wing(TAILPLANE), Matrix4x4::identity(), WHITE, WingMap(LAYOUT, TAILPLANE_UV_SHIFT));
}

// Hinomaru-style national markings: a red disc, optionally ringed in white.
struct Roundels {
    Color red = {0.74f, 0.08f, 0.08f, 1.0f};
    // Border widths are metres added to the disc's radius; 0 leaves the ring out. An initialiser
    // that names only one of them keeps the default of the other.
    float wingBorder = 0.0f;
    float sideBorder = 0.06f;
};

// One paint scheme of the Zero.
struct ZeroScheme {
    const char* name;
    Color top, bottom;
    Roundels roundels;
    // Read only when racerStripes is set; the alpha itself is not tested.
    Color accent = {0, 0, 0, 0};  // alpha 0: none
    // The alpha of mottleA switches the whole mottling on. mottleB has no test of its own, so set
    // both or neither.
    Color mottleA = {0, 0, 0, 0};
    Color mottleB = {0, 0, 0, 0};
    bool leadingEdgeStrip = false;
    bool racerStripes = false;
};

constexpr Color GREY_GREEN = {0.64f, 0.65f, 0.54f, 1.0f};
constexpr Color LIGHT_GREY_GREEN = {0.74f, 0.74f, 0.66f, 1.0f};
constexpr Color DEEP_GREEN = {0.17f, 0.27f, 0.17f, 1.0f};
constexpr Color MOTTLE_BROWN = {0.44f, 0.31f, 0.18f, 1.0f};
constexpr Color MOTTLE_GREEN = {0.24f, 0.34f, 0.17f, 1.0f};
constexpr Color RACER_WHITE = {0.94f, 0.94f, 0.91f, 1.0f};
constexpr Color RACER_RED = {0.8f, 0.07f, 0.07f, 1.0f};
constexpr Color NAVY_BLUE = {0.12f, 0.16f, 0.29f, 1.0f};
constexpr Color PALE_GREY = {0.76f, 0.77f, 0.79f, 1.0f};
constexpr Color ID_YELLOW = {0.95f, 0.72f, 0.12f, 1.0f};

// The position in this table is the index that PaintZeroScheme takes, and the first entry becomes
// the material's starting texture when the paints come from BuildZeroPaints. Reordering changes
// which paint an index means. Designated initialisers must keep the order of the struct's fields.
const ZeroScheme SCHEMES[] = {
    {.name = "paint_standard", .top = GREY_GREEN, .bottom = GREY_GREEN, .roundels = {}},
    {.name = "paint_carrier_green", .top = DEEP_GREEN, .bottom = LIGHT_GREY_GREEN,
     .roundels = {.wingBorder = 0.07f, .sideBorder = 0.07f}, .leadingEdgeStrip = true},
    {.name = "paint_mottled", .top = LIGHT_GREY_GREEN, .bottom = LIGHT_GREY_GREEN, .roundels = {},
     .mottleA = MOTTLE_BROWN, .mottleB = MOTTLE_GREEN},
    {.name = "paint_racer", .top = RACER_WHITE, .bottom = RACER_WHITE, .roundels = {.sideBorder = 0.0f},
     .accent = RACER_RED, .racerStripes = true},
    {.name = "paint_navy", .top = NAVY_BLUE, .bottom = PALE_GREY,
     .roundels = {.wingBorder = 0.07f, .sideBorder = 0.07f}, .leadingEdgeStrip = true}};

// Marking positions, in metres on the airframe.
constexpr float WING_ROUNDEL_X = 4.1f;
// With the radius and the widest border the marking covers z from -0.32 to 0.92. The wing at x =
// 4.1 runs from about -0.54 to 1.22, so the disc lies fully on it.
constexpr float WING_ROUNDEL_Z = 0.3f;
constexpr float WING_ROUNDEL_RADIUS = 0.55f;
constexpr float SIDE_ROUNDEL_Z = -2.3f;
constexpr float SIDE_ROUNDEL_Y = 0.16f;
constexpr float SIDE_ROUNDEL_RADIUS = 0.4f;
constexpr float PANEL_DARKEN = 0.86f;
constexpr float CAMOUFLAGE_LINE_Y = 0.05f;  // where the upper colour meets the lower one on the side

// The absolute value lets the right-hand wing's table serve both sides.
float LeadingEdgeZ(float _x) { return SectionAt(WING, std::fabs(_x)).leadingEdgeZ; }

// Brown is tested first and wins where both noise patterns pass their threshold; green only fills
// what brown left. The coordinates are metres on the surface, so the blotches keep their size from
// wing to fuselage.
Color Mottle(const ZeroScheme& _s, Color _base, float _a, float _b) {
    if (_s.mottleA.a <= 0.0f) return _base;
    if (ValueNoise(_a, _b, 0.7f, 11) > 0.62f) return _s.mottleA;
    if (ValueNoise(_a, _b, 0.55f, 23) > 0.6f) return _s.mottleB;
    return _base;
}

Color WithRoundel(Color _c, float _x, float _y, float _cx, float _cy, float _radius, const Roundels& _r,
                  float _border) {
    // The red test comes first, so the larger white disc only colours the ring left over. With
    // radius 0.55 and border 0.07, white shows between 0.55 and 0.62.
    if (InDisc(_x, _y, _cx, _cy, _radius)) return _r.red;
    if (_border > 0.0f && InDisc(_x, _y, _cx, _cy, _radius + _border)) return WHITE;
    return _c;
}

Color WingPanel(Color _c, float _x, float _z) {
    // Besides the lines across the span, one line runs 0.75 m behind the leading edge and bends
    // with it: z = 0.90 at the root, 0.57 at x = 3.4.
    const bool line = OnGridLine(_x, 0.95f, 0.3f, 0.028f) || std::fabs(_z - (LeadingEdgeZ(_x) - 0.75f)) < 0.03f;
    return line ? Shade(_c, PANEL_DARKEN) : _c;
}

// Colours one point of the wing in layers: base or mottle, red tips, yellow strip, panel lines,
// roundels. Roundels come last so that no panel line crosses them.
Color ZeroWing(const ZeroScheme& _s, float _x, float _z, bool _top) {
    Color c = _top ? Mottle(_s, _s.top, _x, _z) : _s.bottom;
    if (_s.racerStripes && std::fabs(_x) > 4.9f) c = _s.accent;
    // The test has no lower limit, so points ahead of the leading edge turn yellow too and the
    // base colour can't show along the rim.
    if (_s.leadingEdgeStrip && _top && std::fabs(_x) > 0.6f && std::fabs(_x) < 2.7f && LeadingEdgeZ(_x) - _z < 0.3f)
        c = ID_YELLOW;
    c = WingPanel(c, _x, _z);
    for (float side : {-1.0f, 1.0f})
        c = WithRoundel(c, _x, _z, side * WING_ROUNDEL_X, WING_ROUNDEL_Z, WING_ROUNDEL_RADIUS, _s.roundels,
                        _s.roundels.wingBorder);
    return c;
}

Color ZeroSide(const ZeroScheme& _s, float _z, float _y) {
    // A wavy demarcation keeps a two-tone scheme from looking ruled.
    const float line = CAMOUFLAGE_LINE_Y + 0.06f * engine::Mathf::Sin(_z * 2.3f);
    Color c = _y > line ? Mottle(_s, _s.top, _z, _y) : _s.bottom;
    // Two red areas: a band half a metre long round the fuselage, and the part of the fin and
    // rudder above y = 0.7.
    if (_s.racerStripes && ((_z > -1.5f && _z < -1.0f) || (_z < -3.2f && _y > 0.7f))) c = _s.accent;
    if (OnGridLine(_z, 1.05f, 0.2f, 0.022f) || std::fabs(_z + 4.3f) < 0.025f) c = Shade(c, PANEL_DARKEN);
    // Here the disc's axes are z and y, and it takes the side border, which a scheme sets apart
    // from the wing's.
    return WithRoundel(c, _z, _y, SIDE_ROUNDEL_Z, SIDE_ROUNDEL_Y, SIDE_ROUNDEL_RADIUS, _s.roundels,
                       _s.roundels.sideBorder);
}

}  // namespace

AircraftDesign DesignZero() {
    AircraftDesign d;
    Sculpt body;
    AddFuselage(body);
    AddGuns(body);
    AddTail(body);
    // Receives both the design and the body sculpt, so it has to run before the body is built from
    // what was added.
    AddWingsWithAilerons(d, body, WING, AILERON, LAYOUT, "Zero");
    d.body = body.Build("Zero_body");

    d.hub = Spinner(0.24f, 0.55f, METAL);
    d.blur = PropellerDisc(PROPELLER_RADIUS, BLADE, BLADE_TIP);
    d.propellers = {PROPELLER_HUB};
    d.muzzles = MUZZLES;
    d.shellEject = {0.0f, -0.55f, 1.2f};
    d.engineSmoke = {0.0f, -0.3f, 2.6f};
    d.colliderSize = {12.2f, 2.8f, 9.4f};
    return d;
}

int GetZeroSchemeCount() { return static_cast<int>(std::size(SCHEMES)); }

std::shared_ptr<engine::Texture> PaintZeroScheme(int _index) {
    // An index outside the table is pulled to the nearest end: -1 gives the first scheme, 9 the
    // last. The reference points into the static table, so the functions below that capture it
    // don't depend on this call's lifetime.
    const ZeroScheme& s = SCHEMES[std::clamp(_index, 0, GetZeroSchemeCount() - 1)];
    Livery livery;
    livery.top = [&s](float _x, float _z) { return ZeroWing(s, _x, _z, true); };
    livery.bottom = [&s](float _x, float _z) { return ZeroWing(s, _x, _z, false); };
    livery.side = [&s](float _z, float _y) { return ZeroSide(s, _z, _y); };
    return PaintLivery(s.name, LAYOUT, livery);
}

std::vector<std::shared_ptr<engine::Texture>> BuildZeroPaints() {
    std::vector<std::shared_ptr<engine::Texture>> paints;
    // Keeps table order, so paints[i] is scheme i.
    for (int i = 0; i < GetZeroSchemeCount(); ++i) paints.push_back(PaintZeroScheme(i));
    return paints;
}

std::shared_ptr<engine::Material> BuildZeroPaintMaterial(const std::vector<std::shared_ptr<engine::Texture>>& _paints) {
    auto m = engine::Material::Create("Lit", "Zero_paint");
    m->SetFloat("_Specular", PAINT_SPECULAR);
    // Hands over a plain pointer, so ownership stays with the shared pointers in the list; keep
    // them for as long as the material shows the texture. An empty list leaves the material
    // without one.
    if (!_paints.empty()) m->SetMainTexture(_paints.front().get());
    return m;
}

}  // namespace art
