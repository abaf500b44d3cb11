// Building blocks shared by the aircraft designs: wings split around their
// ailerons, spinners, propellers and the disc they sweep, small barrels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "game/scenes/art/designs.h"
#include "game/scenes/art/shape.h"

namespace art {

// A right wing cut into the panel inboard of the aileron, the panel in front of
// it (its chord shortened by the aileron's) and the panel outboard of it.
struct SplitWing {
    std::vector<std::shared_ptr<engine::Mesh>> panels;
    std::shared_ptr<engine::Mesh> aileron;  // centred on its hinge, chord along -z
    AileronHinge right;
    AileronHinge left;  // the mirror image, its x axis still pointing to the right wing
};

struct AileronSpan {
    float fromX = 0.0f;
    float toX = 0.0f;
    float chord = 0.3f;
};

// The section at span `_x`, blended between its neighbours.
WingSection SectionAt(const std::vector<WingSection>& _sections, float _x);
SplitWing SplitForAileron(const std::vector<WingSection>& _sections, const AileronSpan& _span);

struct AtlasLayout;
// Adds both wings, ailerons cut out, to `_body` in the livery's wing map, and
// gives the design its shared aileron mesh, both hinges and the wing tips.
void AddWingsWithAilerons(AircraftDesign& _design, Sculpt& _body, const std::vector<WingSection>& _wing,
                          const AileronSpan& _aileron, const AtlasLayout& _layout, const std::string& _name);

// A rotation whose x axis runs along `_axis` and whose y axis leans up.
engine::Quaternion FrameAlong(engine::Vector3 _axis);

// Spinner: a cone with its base at the origin and its tip `_length` ahead.
std::shared_ptr<engine::Mesh> Spinner(float _radius, float _length, engine::Color _color);
// The disc a propeller at speed sweeps, in the xy plane: the blades' colour
// with a ring of their tips' colour at the rim, for the translucent blur.
std::shared_ptr<engine::Mesh> PropellerDisc(float _radius, engine::Color _blade, engine::Color _tip);

// A cylinder along z from `_from` to `_to`.
engine::Matrix4x4 AlongZ(engine::Vector3 _from, float _length, float _radius);

}  // namespace art
