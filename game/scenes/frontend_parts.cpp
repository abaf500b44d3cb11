#include "game/scenes/frontend_parts.h"

#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"

namespace {

// ---- Designer values -------------------------------------------------------------

struct MusicTuning {
    float defaultVolume = 0.5f;
    const char* trackList = "music/tracks.txt";
};

constexpr MusicTuning MUSIC{};

constexpr std::string_view BLANKS = " \t\r";

std::string_view Trim(std::string_view _s) {
    const size_t first = _s.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return _s.substr(first, _s.find_last_not_of(BLANKS) - first + 1);
}

// "score | name | intro": the name and whether it may open a scene.
bool ParseTrackLine(std::string_view _line, MusicPlayer::MusicTape& _tape) {
    const size_t first = _line.find('|');
    const size_t second = first == std::string_view::npos ? first : _line.find('|', first + 1);
    if (second == std::string_view::npos || _line.find('|', second + 1) != std::string_view::npos) return false;
    const std::string_view name = Trim(_line.substr(first + 1, second - first - 1));
    const std::string_view intro = Trim(_line.substr(second + 1));
    if (name.empty() || (intro != "intro" && intro != "-")) return false;
    _tape.fileName = std::string(name);
    _tape.goodForIntro = intro == "intro";
    return true;
}

}  // namespace

std::vector<MusicPlayer::MusicTape> ParseMusicList(std::string_view _text) {
    std::vector<MusicPlayer::MusicTape> tapes;
    while (!_text.empty()) {
        const size_t end = _text.find('\n');
        const std::string_view line = Trim(_text.substr(0, end));
        _text.remove_prefix(end == std::string_view::npos ? _text.size() : end + 1);
        MusicPlayer::MusicTape tape;
        if (!line.empty() && line[0] != '#' && ParseTrackLine(line, tape)) tapes.push_back(tape);
    }
    return tapes;
}

std::vector<MusicPlayer::MusicTape> LoadMusicList() {
    const std::string path = engine::Resources::ResolvePath(MUSIC.trackList);
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file) return {};
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseMusicList(text);
}

// The source starts each scene with no clip and not playing, as the player expects.
MusicPlayer* BuildMusicPlayer(engine::Scene& _scene) {
    engine::GameObject* object = _scene.CreateObject("MusicPlayer");
    engine::AudioSource* source = object->AddComponent<engine::AudioSource>();
    source->SetOutputGroup(engine::AudioMixerGroup::Music);
    source->SetVolume(MUSIC.defaultVolume);
    source->SetSpatialBlend(0.0f);
    MusicPlayer* player = object->AddComponent<MusicPlayer>();
    player->defaultVolume = MUSIC.defaultVolume;
    player->musicList = LoadMusicList();
    return player;
}
