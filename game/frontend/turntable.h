// Turntable: turns its object about the world's vertical axis at a steady
// rate, so the menu's aircraft shows every side of its paint. Reads only the
// frame's time step.
#pragma once

#include "engine/scene/object.h"

class Turntable : public engine::Component {
public:
    float degreesPerSecond = 12.0f;

    void Update() override;
};
