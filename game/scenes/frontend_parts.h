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

// The track list in its text form: "score | name | intro" lines, '#' comments.
// A line of another shape is skipped.
std::vector<MusicPlayer::MusicTape> ParseMusicList(std::string_view _text);
// The list shipped next to the tracks ("music/tracks.txt"); empty when absent.
std::vector<MusicPlayer::MusicTape> LoadMusicList();

MusicPlayer* BuildMusicPlayer(engine::Scene& _scene);
