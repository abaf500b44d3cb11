// ShipModelChooser: lets one warship template show a carrier or a destroyer.
//
// Each clone takes the next number from a counter shared by all clones of its
// template; every `carrierEvery`-th one is a carrier, the rest destroyers. The
// other model is switched off, and the ship's smoke is the chosen model's own.
// Draws no random numbers, so the fleet does not shift the game's sequence.
#pragma once

#include <memory>

#include "engine/scene/object.h"

namespace engine {
class ParticleSystem;
}

class ShipModelChooser : public engine::Component {
public:
    std::shared_ptr<int> clonesMade;
    int carrierEvery = 4;
    engine::Ref<engine::GameObject> carrier;
    engine::Ref<engine::GameObject> destroyer;
    engine::Ref<engine::ParticleSystem> carrierSmoke;
    engine::Ref<engine::ParticleSystem> destroyerSmoke;

    void Awake() override;
};
