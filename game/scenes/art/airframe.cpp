/*
 * Cuts a right wing, given as cross-sections, into fixed panels and a movable aileron, and shapes
 * the parts of a propeller. AddWingsWithAilerons drives the wing work: SplitForAileron
 * interpolates the cut sections and places the hinges, then the panels go mirrored into the body
 * while the design keeps one aileron mesh and two hinge frames. AddAilerons in aircraft_art.cpp
 * hangs that mesh on both hinges.
 */
#include "game/scenes/art/airframe.h"

#include "game/scenes/art/livery.h"

#include <algorithm>
#include <cmath>

namespace art {

using engine::Color;
using engine::Matrix4x4;
using engine::Mesh;
using engine::Quaternion;
using engine::Vector3;
namespace Primitives = engine::Primitives;

namespace {

// The aileron's thickness at its hinge, against the wing's own thickness there.
constexpr float AILERON_THICKNESS = 0.45f;
constexpr int DISC_SEGMENTS = 24;

WingSection Blend(const WingSection& _a, const WingSection& _b, float _t) {
    auto lerp = [_t](float _u, float _v) { return _u + (_v - _u) * _t; };
    return {lerp(_a.x, _b.x), lerp(_a.leadingEdgeZ, _b.leadingEdgeZ), lerp(_a.chord, _b.chord),
            lerp(_a.thickness, _b.thickness), lerp(_a.y, _b.y)};
}

// The hinge lies on the trailing edge of the shortened panel. With leadingEdgeZ 1, chord 2 and an
// aileron chord of 0.3 it sits at z = 1 - 1.7 = -0.7, while the full wing ends at z = -1.
Vector3 HingePoint(const WingSection& _s, float _aileronChord) {
    return {_s.x, _s.y, _s.leadingEdgeZ - (_s.chord - _aileronChord)};
}

}  // namespace

// The sections must be non-empty and ascend in x; a span beyond either end gets the end section
// unchanged. Between sections at x 1 and 3, span 1.5 gives t = 0.25, so chords 2 and 1 blend to
// 1.75.
WingSection SectionAt(const std::vector<WingSection>& _sections, float _x) {
    if (_x <= _sections.front().x) return _sections.front();
    for (size_t i = 1; i < _sections.size(); ++i)
        if (_x <= _sections[i].x) {
            const WingSection& a = _sections[i - 1];
            const WingSection& b = _sections[i];
            return Blend(a, b, (_x - a.x) / std::max(1e-4f, b.x - a.x));
        }
    return _sections.back();
}

Quaternion FrameAlong(Vector3 _axis) {
    const Vector3 x = _axis.Normalized();
    // The axis must not be vertical: its cross product with up would be zero and leave no frame.
    const Vector3 z = Vector3::Cross(x, Vector3::up()).Normalized();
    const Vector3 y = Vector3::Cross(z, x);
    return Quaternion::LookRotation(z, y);
}

SplitWing SplitForAileron(const std::vector<WingSection>& _sections, const AileronSpan& _span) {
    SplitWing out;
    std::vector<WingSection> inner, outer;
    // Sections inside the span are dropped, so the wing runs straight across the cut. One lying
    // exactly on an end is replaced by its interpolated twin, which avoids a duplicate.
    for (const WingSection& s : _sections) {
        if (s.x < _span.fromX) inner.push_back(s);
        if (s.x > _span.toX) outer.push_back(s);
    }
    const WingSection from = SectionAt(_sections, _span.fromX);
    const WingSection to = SectionAt(_sections, _span.toX);
    inner.push_back(from);
    outer.insert(outer.begin(), to);
    WingSection midFrom = from, midTo = to;
    // The leading edge stays put, so the cut comes off the trailing edge; the wing's chord must
    // exceed the aileron's at both ends.
    midFrom.chord -= _span.chord;
    midTo.chord -= _span.chord;
    out.panels = {Wing(inner), Wing({midFrom, midTo}), Wing(outer)};

    const Vector3 a = HingePoint(from, _span.chord);
    const Vector3 b = HingePoint(to, _span.chord);
    const float length = (b - a).Magnitude();
    const float thickness = AILERON_THICKNESS * (from.thickness + to.thickness) * 0.5f;
    // Constant chord and thickness, centred on x = 0, let one mesh fit both wings.
    out.aileron = Wing({{-length * 0.5f, 0.0f, _span.chord, thickness, 0.0f},
                        {length * 0.5f, 0.0f, _span.chord, thickness, 0.0f}});
    out.right = {(a + b) * 0.5f, FrameAlong(b - a)};
    // Mirroring negates x, so the difference is taken as la - lb to keep the hinge's x axis
    // pointing right.
    const Vector3 la(-a.x, a.y, a.z), lb(-b.x, b.y, b.z);
    out.left = {(la + lb) * 0.5f, FrameAlong(la - lb)};
    return out;
}

std::shared_ptr<Mesh> Spinner(float _radius, float _length, Color _color) {
    Sculpt s;
    s.Add(*Primitives::Cone(_radius, _length, 10), Vector3(0, 0, _length * 0.5f), Quaternion::Euler(90, 0, 0),
          Vector3::one(), _color);
    return s.Build("Spinner");
}

std::shared_ptr<Mesh> PropellerDisc(float _radius, Color _blade, Color _tip) {
    // Rings out from the hub: the blades' colour, then their painted tips. The
    // texture coordinates are polar (u round the disc, v out from the centre).
    const float rings[] = {0.1f, 0.84f, 0.88f, 1.0f};
    const Color colors[] = {_blade, _blade, _tip, _tip};
    auto m = std::make_shared<Mesh>("PropellerDisc");
    // The last column repeats the first one's position with u = 1, so the texture does not run
    // backwards across the seam.
    for (int k = 0; k <= DISC_SEGMENTS; ++k) {
        const float u = static_cast<float>(k) / DISC_SEGMENTS, a = u * 2.0f * engine::Mathf::PI;
        for (int r = 0; r < 4; ++r)
            m->Vertices().push_back({Vector3(engine::Mathf::Cos(a), engine::Mathf::Sin(a), 0.0f) * (_radius * rings[r]), Vector3::forward(),
                                     {u, rings[r]}, colors[r]});
    }
    for (uint32_t k = 0; k < static_cast<uint32_t>(DISC_SEGMENTS); ++k)
        for (uint32_t r = 0; r < 3; ++r) {
            // Vertices are stored column by column, so b is the same ring one segment on. For k =
            // 1, r = 2, a is 6 and b is 10, giving triangles 6, 10, 11 and 6, 11, 7.
            const uint32_t a = k * 4 + r, b = a + 4;
            for (uint32_t i : {a, b, b + 1, a, b + 1, a + 1}) m->Indices().push_back(i);
        }
    m->Apply();
    return m;
}

Matrix4x4 AlongZ(Vector3 _from, float _length, float _radius) {
    // Suits a mesh one unit across and one unit tall along y, centred on its origin: it is scaled
    // first, then tipped onto z, then moved so that one end lands on _from.
    return Matrix4x4::TRS(_from + Vector3(0, 0, _length * 0.5f), Quaternion::Euler(90, 0, 0),
                          {_radius * 2.0f, _length, _radius * 2.0f});
}

void AddWingsWithAilerons(AircraftDesign& _design, Sculpt& _body, const std::vector<WingSection>& _wing,
                          const AileronSpan& _aileron, const AtlasLayout& _layout, const std::string& _name) {
    const Color white = {1.0f, 1.0f, 1.0f, 1.0f};
    const SplitWing wing = SplitForAileron(_wing, _aileron);
    for (const auto& panel : wing.panels) _body.AddMirrored(*panel, Matrix4x4::identity(), white, WingMap(_layout));

    // The aileron is modelled at its hinge; its texture lookup goes back to where it sits on the wing.
    Sculpt aileron;
    aileron.Add(*wing.aileron, Matrix4x4::identity(), white, [&wing, &_layout](Vector3 _p, Vector3 _n) {
        // The right hinge is used for the shared mesh, so the left aileron shows the matching part
        // of the same wing map.
        return WingUv(_layout, wing.right.position + wing.right.rotation * _p, _n.y >= 0.0f);
    });
    _design.aileron = aileron.Build(_name + "_aileron");
    _design.hinges[0] = wing.left;
    _design.hinges[1] = wing.right;

    // The last section must be the tip; the trails start at its trailing edge.
    const WingSection tip = _wing.back();
    _design.wingTips[0] = {-tip.x, tip.y, tip.leadingEdgeZ - tip.chord};
    _design.wingTips[1] = {tip.x, tip.y, tip.leadingEdgeZ - tip.chord};
}

}  // namespace art
