/*
 * Reads the music track list and assembles the scene objects for music and adverts. Text flows one
 * way: LoadMusicList reads the file whole, ParseMusicList cuts it into lines, ParseTrackLine
 * judges a line, and BuildMusicPlayer stores the resulting tapes on the player it creates. The
 * advert builders stand apart from that path and take their ids and looks from their own
 * constants. No state is kept between calls, so calling a builder twice makes a second set of
 * objects.
 */
#include "game/scenes/frontend_parts.h"

#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/frontend/ad_initializer.h"
#include "game/frontend/advertising_manager.h"

namespace {

// ---- Designer values -------------------------------------------------------------

struct MusicTuning {
    float defaultVolume = 0.5f;
    const char* trackList = "music/tracks.txt";
};

// The house advert service's ids for this game (not secrets: they name the
// game to the service) and the loading panel's look.
struct AdsTuning {
    const char* androidGameId = "velmora-android";
    const char* iosGameId = "velmora-ios";
    bool testMode = false;
    int panelCanvasOrder = 900;
    engine::Color panelColor = {0.02f, 0.03f, 0.05f, 0.85f};
    const char* panelText = "Loading\xE2\x80\xA6";
    float panelFontSize = 56.0f;
};

constexpr MusicTuning MUSIC{};
const AdsTuning ADS{};

// The carriage return counts as a blank so that a list saved with CRLF line ends parses the same.
// The newline is left out because ParseMusicList has already split on it.
constexpr std::string_view BLANKS = " \t\r";

std::string_view Trim(std::string_view _s) {
    const size_t first = _s.find_first_not_of(BLANKS);
    // Text made of blanks alone has no first character to start from; without this return, substr
    // would be given npos and throw.
    if (first == std::string_view::npos) return {};
    return _s.substr(first, _s.find_last_not_of(BLANKS) - first + 1);
}

// "score | name | intro": the name and whether it may open a scene.
bool ParseTrackLine(std::string_view _line, MusicPlayer::MusicTape& _tape) {
    const size_t first = _line.find('|');
    const size_t second = first == std::string_view::npos ? first : _line.find('|', first + 1);
    // Exactly two bars are accepted: "5 | dawn | intro" passes, "5 | dawn" and "5 | dawn | intro |
    // x" do not. The text before the first bar is not looked at.
    if (second == std::string_view::npos || _line.find('|', second + 1) != std::string_view::npos) return false;
    const std::string_view name = Trim(_line.substr(first + 1, second - first - 1));
    const std::string_view intro = Trim(_line.substr(second + 1));
    if (name.empty() || (intro != "intro" && intro != "-")) return false;
    // The tape is written after the last check, so a rejected line leaves it untouched.
    _tape.fileName = std::string(name);
    _tape.goodForIntro = intro == "intro";
    return true;
}

}  // namespace

std::vector<MusicPlayer::MusicTape> ParseMusicList(std::string_view _text) {
    std::vector<MusicPlayer::MusicTape> tapes;
    while (!_text.empty()) {
        const size_t end = _text.find('\n');
        // On a last line without a newline `end` is npos: substr takes the whole rest, and the
        // next statement empties the view, which ends the loop.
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
    // An absent list gives a player without tapes instead of an error.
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

// The loading panel: a dark sheet over the menu with one line, on a canvas
// above the menu's own and below the advert's.
AdvertisingManager* BuildAdvertisingManager(engine::Scene& _scene) {
    engine::GameObject* canvas = _scene.CreateObject("AdCanvas");
    canvas->AddComponent<engine::RectTransform>();
    // 900 lies above the menu canvas's 0 and the confirmation canvas's 10, so the sheet covers
    // both.
    canvas->AddComponent<engine::Canvas>()->SetSortingOrder(ADS.panelCanvasOrder);
    engine::GameObject* panel = _scene.CreateObject("AdLoadingPanel", &canvas->GetTransform(), false);
    panel->AddComponent<engine::RectTransform>()->SetFillParent();
    engine::CanvasGroup* group = panel->AddComponent<engine::CanvasGroup>();
    panel->AddComponent<engine::Image>()->SetColor(ADS.panelColor);
    engine::GameObject* line = _scene.CreateObject("Text", &panel->GetTransform());
    line->AddComponent<engine::RectTransform>()->SetFillParent();
    engine::Text* text = line->AddComponent<engine::Text>();
    text->SetText(ADS.panelText);
    text->SetFontSize(ADS.panelFontSize);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    AdvertisingManager* manager = _scene.CreateObject("AdvertisingManager")->AddComponent<AdvertisingManager>();
    manager->adLoadingPanel = group;
    return manager;
}

AdInitializer* BuildAdInitializer(engine::Scene& _scene) {
    return _scene.CreateObject("AdInitializer")->AddComponent<AdInitializer>(ADS.androidGameId, ADS.iosGameId, ADS.testMode);
}
