// Builders of the front end's shared pieces, with their designer values: the
// music player (any scene that plays music), and the advert objects (the
// service's initialiser, and the manager with its loading panel, for the main
// menu). Each builds into the scene it is given and returns what it made, so
// the menu and the battle only call them.
#pragma once

#include <string_view>
#include <vector>

#include "game/frontend/music_player.h"

namespace engine {
class Scene;
class Transform;
}  // namespace engine

class AdInitializer;
class AdvertisingManager;

// The track list in its text form: "score | name | intro" lines, '#' comments.
// A line of another shape is skipped.
std::vector<MusicPlayer::MusicTape> ParseMusicList(std::string_view _text);
// The list shipped next to the tracks ("music/tracks.txt"); empty when absent.
std::vector<MusicPlayer::MusicTape> LoadMusicList();

MusicPlayer* BuildMusicPlayer(engine::Scene& _scene);
// Starts the advert service with the game's ids; best in the first scene, so the
// service is ready by the time the menu asks for an advert.
AdInitializer* BuildAdInitializer(engine::Scene& _scene);
// The manager and its loading panel, on a canvas of its own above the menu's.
AdvertisingManager* BuildAdvertisingManager(engine::Scene& _scene);
