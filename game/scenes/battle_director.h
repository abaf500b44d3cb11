// Stand-ins that keep a battle going until the mission director lands, and the
// command line's autopilot.
//
// BattleWaves summons a wave of enemies whenever none is up, a few seconds after
// the start and after each wave, while the player's aircraft lives, and at RunFlags::endAfter of match time deals
// the player's aircraft lethal damage through its own damage path.
// BattleAutopilot replaces the player's input: it is created before the player
// pilot, so each frame it hands the pilot a steering input (with no control
// scheme of its own, the pilot keeps the input it is given) and fires through
// the gun's own Fire when the nearest living enemy is in its cone.
// Neither draws random numbers nor allocates.
#pragma once

#include "engine/scene/object.h"

class Airplane;

class BattleWaves : public engine::Component {
public:
    int waveSize = 3;
    float firstWaveDelay = 6.0f;
    float nextWaveDelay = 5.0f;
    float endAfter = -1.0f;

    float waveTimer = 0.0f;
    int wavesSummoned = 0;
    bool endDealt = false;

    void Start() override;
    void Update() override;

private:
    void EndMatchWhenAsked();
};

class BattleAutopilot : public engine::Component {
public:
    // Degrees of heading error that give full steering input.
    float fullInputError = 30.0f;
    float fireConeDegrees = 6.0f;
    float fireRange = 1500.0f;

    void Update() override;

private:
    const Airplane* NearestLivingEnemy(const Airplane& _own) const;
};
