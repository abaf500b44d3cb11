// Warship: scenery on the sea that always lies somewhere around the player.
//
// Twice a second it measures its horizontal distance to the player; beyond
// 4000 units it jumps to a random spot 3000 units from the player with a random
// heading, and about one ship in six then carries a smoke column. Flying within
// 50 units (horizontally) of a smoking ship splashes dirt on the camera lens.
// No health, no weapons, no code-driven motion; touching one is fatal to the
// player through the aircraft's own contact handling.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {
class ParticleSystem;
}

class Warship : public engine::Component {
public:
    static constexpr float SLOW_UPDATE_PERIOD = 0.5f;
    static constexpr float JUMP_DISTANCE = 4000.0f;
    static constexpr float PLACE_RADIUS = 3000.0f;
    static constexpr float SMOKE_DIRT_DISTANCE = 50.0f;

    engine::Ref<engine::ParticleSystem> smokeParticle;
    engine::Vector3 dirToPlayer;
    float distToPlayer = 0.0f;
    float slowUpdateTimer = 0.0f;

    // A new random spot at sea level 3000 units from the player, with a new heading.
    void Reposition();

    void Update() override;

private:
    void SlowUpdate();
};
