// The front end's part of the battle: the music player. Built after the radio,
// whose voice it ducks under, so it reads the radio's state of the same frame.
#include "game/scenes/frontend_parts.h"
#include "game/scenes/scenes.h"

void BuildBattleFrontend(engine::Scene& _scene) { BuildMusicPlayer(_scene); }
