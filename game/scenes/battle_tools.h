// What the command line adds to a battle for tests and tools: a pilot that
// flies it by itself, and the loss of the player's aircraft at a given match
// time (RunFlags). Neither draws random numbers nor allocates.
//
// BattleAutopilot replaces the player's input: it is created before the player
// pilot, so each frame it hands the pilot a steering input (with no control
// scheme of its own, the pilot keeps the input it is given): towards the
// nearest living enemy, firing through the gun's own Fire when that enemy is in
// its cone, or with no enemy up towards the raft of a running search.
// BattleTimedLoss deals the player's aircraft lethal damage through its own
// damage path once the match clock reaches `endAfter`.
#pragma once

#include "engine/scene/object.h"

class Airplane;
class Player;

class BattleAutopilot : public engine::Component {
public:
    // Degrees of heading error that give full steering input.
    float fullInputError = 30.0f;
    float fireConeDegrees = 6.0f;
    float fireRange = 1500.0f;

    void Update() override;

private:
    const Airplane* NearestLivingEnemy(const Airplane& _own) const;
    void SteerTowards(Player& _player, engine::Vector3 _offset) const;
    bool RaftToFind(engine::Vector3& _raft) const;
};

class BattleTimedLoss : public engine::Component {
public:
    float endAfter = 0.0f;
    bool dealt = false;

    void Update() override;
};
