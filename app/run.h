// Picks a backend (the desktop window or the headless runner), builds the
// engine on it with its systems, and hands the backend the function it calls
// once per frame until the time is up or the player closes the game.
#pragma once

#include "app/options.h"

namespace velmora {

// The scene index the gallery is registered under, beside the game's 0-2.
inline constexpr int GALLERY_SCENE = 100;

// Runs the program; returns the process exit code.
int Run(const Options& _options);

}  // namespace velmora
