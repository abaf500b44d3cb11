// MusicPlayer: the scene's background music, one per scene that plays music (Instance).
//
// Owns one audio source (on its own object, in the music group) and plays a
// designer list of tracks one after another, each loaded from "music/<name>"
// just before it plays and unloaded when it ends, so only one track's audio is
// in memory. The first track of a scene comes from the tapes marked good for
// an intro; later ones from the whole list; every candidate can be drawn.
// While the radio speaks the music glides down to half its volume; a scene with
// no radio counts as quiet. A stored music volume below 0.01 switches the
// player off for the scene. A track whose clip is missing is logged as missing,
// and once every intro candidate has been found missing the player stops trying.
// A track not found while the assets are still arriving (the browser fetches
// the music late) is only late: the player keeps the same tape and looks for
// it again every other frame, and plays it as soon as it is there.
// Log lines carry the "[MusicPlayer] " tag.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class AudioSource;
}

class MusicPlayer : public engine::Component {
public:
    struct MusicTape {
        std::string fileName;
        bool goodForIntro = false;
    };

    static constexpr const char* MUSIC_FOLDER = "music/";
    // A stored music volume below this switches the music off for the scene.
    static constexpr float SWITCH_OFF_VOLUME = 0.01f;
    static constexpr float DUCKED_SHARE = 0.5f;
    // Per second: the volume reaches its target with a time constant of 1/GLIDE_RATE.
    static constexpr float GLIDE_RATE = 2.0f;

    static MusicPlayer* Instance;

    engine::Ref<engine::AudioSource> audioSource;
    float defaultVolume = 0.5f;
    std::vector<MusicTape> musicList;
    std::string selectedMusic;
    engine::AudioClipPtr loadedMusic;
    bool loadingMusic = false;

    const std::string& GetSelectedMusic() const { return selectedMusic; }
    // True once every intro candidate has been found missing: the player rests.
    bool HasGivenUp() const { return givenUp; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine LoadMusic();
    void ChooseTrack(engine::AudioSource& _source);
    int DrawIntroTape() const;
    bool IsRadioQuiet() const;
    void DuckUnderRadio(engine::AudioSource& _source) const;
    void NoteMissing();

    // One flag per tape of musicList: its clip was found missing.
    std::vector<bool> missingTapes;
    int selectedTape = -1;
    bool givenUp = false;
    // The selected tape was not found while the assets were still arriving.
    bool waitingForTape = false;
};
