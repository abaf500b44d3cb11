// What the battle shows: the chase camera with its lens effects, the HUD with
// every read-out, marker, panel and typed screen, the typewriter and the black
// overlay that the scene fades through. The designer values of each sit in
// battle_view.cpp, grouped per object.
#pragma once

namespace engine {
class Scene;
}

class GameHUD;

// The camera (placed behind a player at `_flightHeight`), then the HUD, the
// typewriter and the black overlay, in that order.
void BuildBattleView(engine::Scene& _scene, float _flightHeight);

// The HUD, its typewriter and the black overlay alone, for a scene that brings its own camera.
GameHUD* BuildBattleHud(engine::Scene& _scene);

// A full-screen black overlay that opens black and fades in (BlackScreen).
void BuildBlackScreen(engine::Scene& _scene);
