// The game's three scenes, registered with the engine by index: the start
// screen (0), the main menu (1) and the battle (2), plus what the program
// prints when it stops.
#pragma once

#include "game/scenes/run_flags.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

// Kills and score add up every match played since launch.
struct RunSummary {
    int kills = 0;
    int score = 0;
    // Of the player's aircraft, whole points; 0 when there is none.
    int health = 0;
    // The stored credit balance, 0 when none is stored.
    int credits = 0;
};

void RegisterGameScenes(engine::Engine& _engine);
RunSummary GetRunSummary();

// The start screen (scene 0) and the main menu (scene 1).
void BuildStartScene(engine::Scene& _scene);
void BuildMenuScene(engine::Scene& _scene);
// The battle's builder (scene 2), also used by tests and benchmarks.
void BuildBattleScene(engine::Scene& _scene);
// The battle's mission director and radio (battle_missions.cpp).
void BuildBattleMissions(engine::Scene& _scene);
// The battle's music (battle_frontend.cpp).
void BuildBattleFrontend(engine::Scene& _scene);
