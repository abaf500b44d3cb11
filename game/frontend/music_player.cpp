#include "game/frontend/music_player.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/resources/resources.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "game/core/game_utility.h"
#include "game/missions/radio_calls.h"

using engine::AudioSource;
using engine::PlayerPrefs;

MusicPlayer* MusicPlayer::Instance = nullptr;

void MusicPlayer::Awake() { Instance = this; }

void MusicPlayer::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MusicPlayer::Start() {
    if (PlayerPrefs::HasKey(GameUtility::MUSIC_VOL) && PlayerPrefs::GetFloat(GameUtility::MUSIC_VOL) < SWITCH_OFF_VOLUME) {
        GetGameObject().SetActive(false);
        return;
    }
    audioSource = GetComponent<AudioSource>();
    missingTapes.assign(musicList.size(), false);
}

void MusicPlayer::Update() {
    AudioSource* source = audioSource.Get();
    if (!source) return;
    if (source->IsPlaying()) DuckUnderRadio(*source);
    else if (!loadingMusic && !givenUp) {
        loadingMusic = true;
        StartRoutine(LoadMusic());
    }
}

// The radio of the battle; the menu has none, and there the radio is quiet.
bool MusicPlayer::IsRadioQuiet() const {
    const AudioSource* radio = RadioCalls::Instance ? RadioCalls::Instance->GetRadioAudio() : nullptr;
    return !radio || radio->GetMute() || !radio->IsPlaying();
}

void MusicPlayer::DuckUnderRadio(AudioSource& _source) const {
    const float target = IsRadioQuiet() ? defaultVolume : defaultVolume * DUCKED_SHARE;
    const float k = engine::Mathf::Clamp01(GLIDE_RATE * engine::Time::DeltaTime());
    const float v = _source.GetVolume();
    _source.SetVolume(v + (target - v) * k);
}

engine::Routine MusicPlayer::LoadMusic() {
    AudioSource* source = audioSource.Get();
    if (!source) co_return;
    ChooseTrack(*source);
    if (selectedTape < 0) {
        NoteMissing();
        loadingMusic = false;
        co_return;
    }
    co_await engine::EndOfFrame();
    loadedMusic = engine::Resources::LoadAudioClip(MUSIC_FOLDER + selectedMusic);
    const bool found = loadedMusic && !loadedMusic->IsEmpty();
    source->SetClip(found ? loadedMusic : nullptr);
    co_await engine::EndOfFrame();
    source->Play();
    loadingMusic = false;
    waitingForTape = !found && engine::Resources::AreAssetsArriving();
    if (found) engine::Log::Info("MusicPlayer", "playing " + selectedMusic);
    else if (!waitingForTape) NoteMissing();
}

// With no clip on the source (a scene's first track, or the last one was
// missing) only intro tapes are drawn; after a track has ended, any tape. A
// tape still on its way is kept, so its title does not change while it comes.
void MusicPlayer::ChooseTrack(AudioSource& _source) {
    if (waitingForTape) return;
    if (!_source.GetClip()) {
        selectedTape = DrawIntroTape();
    } else {
        _source.SetClip(nullptr);
        engine::Resources::UnloadAudioClip(loadedMusic);
        loadedMusic = nullptr;
        selectedTape = engine::Random::Range(0, static_cast<int>(musicList.size()));
    }
    if (selectedTape >= 0) selectedMusic = musicList[static_cast<size_t>(selectedTape)].fileName;
}

// A tape drawn from the intro candidates, every one reachable; -1 when there are none.
int MusicPlayer::DrawIntroTape() const {
    int count = 0;
    for (const MusicTape& tape : musicList) count += tape.goodForIntro ? 1 : 0;
    if (count == 0) return -1;
    int pick = engine::Random::Range(0, count);
    for (size_t i = 0; i < musicList.size(); ++i) {
        if (!musicList[i].goodForIntro) continue;
        if (pick-- == 0) return static_cast<int>(i);
    }
    return -1;
}

// The retries after a missing clip draw from the intro tapes, so once each of
// them has been missing once there is nothing left worth trying.
void MusicPlayer::NoteMissing() {
    if (selectedTape < 0) {
        engine::Log::Info("MusicPlayer", "no intro track in the list; no music");
        givenUp = true;
        return;
    }
    engine::Log::Info("MusicPlayer", "missing " + std::string(MUSIC_FOLDER) + selectedMusic);
    missingTapes[static_cast<size_t>(selectedTape)] = true;
    for (size_t i = 0; i < musicList.size(); ++i)
        if (musicList[i].goodForIntro && !missingTapes[i]) return;
    givenUp = true;
    engine::Log::Info("MusicPlayer", "every intro track is missing; no music");
}
