/*
 * Calls wait in radioCallQueues, and Update runs one routine at a time, which plays the front call
 * and removes it at the end. Start loads the clips and checks the texts, so the text sets must be
 * filled before it runs. VOICE_SETS ties each set's text, clips and file name together, which lets
 * loading, checking and playing share one path for all sets. Clips missed while assets were still
 * arriving are looked for again as each call begins.
 */
#include "game/missions/radio_calls.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/fixed_text.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/resources/resources.h"
#include "game/core/game_manager.h"
#include "game/view/game_hud.h"

using engine::AudioClipPtr;
using engine::Random;

RadioCalls* RadioCalls::Instance = nullptr;

// One text set with its clips; `name` also names its voice files.
struct RadioCalls::VoiceSet {
    const char* name;
    // Pointers to members rather than to data: the table is static, and each use applies them to
    // the object at hand with this->*.
    RadioCallData RadioCalls::*data;
    std::vector<AudioClipPtr> RadioCalls::*clips;
    size_t linesNeeded;
};

namespace {

constexpr const char* TAG = "Radio";

// Where each set stands in VOICE_SETS, which is in loading order.
enum SetIndex { EXTRA, FIGHT, FIGHT_WIN, LOCATE, LOCATE_WIN, ESCORT, ESCORT_WIN };

void Say(std::string_view _message) { engine::Log::Info(TAG, _message); }

}  // namespace

// The order must match SetIndex, because SetOf picks entries by it. The extra set needs a line for
// each introduction the mission director can ask for.
const RadioCalls::VoiceSet RadioCalls::VOICE_SETS[] = {
    {"radio_call_extra", &RadioCalls::radioCallExtra, &RadioCalls::radioCallExtraClips,
     GameMissions::INTRODUCTION_LINES},
    {"radio_call_fight", &RadioCalls::radioCallFight, &RadioCalls::radioCallFightClips, 1},
    {"radio_call_fight_win", &RadioCalls::radioCallFightWin, &RadioCalls::radioCallFightWinClips, 1},
    {"radio_call_locate", &RadioCalls::radioCallLocate, &RadioCalls::radioCallLocateClips, 1},
    {"radio_call_locate_win", &RadioCalls::radioCallLocateWin, &RadioCalls::radioCallLocateWinClips, 1},
    {"radio_call_escort", &RadioCalls::radioCallEscort, &RadioCalls::radioCallEscortClips, 1},
    {"radio_call_escort_win", &RadioCalls::radioCallEscortWin, &RadioCalls::radioCallEscortWinClips, 1},
};

void RadioCalls::Awake() { Instance = this; }

void RadioCalls::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

engine::AudioSource* RadioCalls::GetRadioAudio() const { return _radioAudio.Get(); }

void RadioCalls::Start() {
    _radioAudio = GetComponent<engine::AudioSource>();
    // Calls queued before Start are dropped here.
    radioCallQueues.clear();
    // Only saves early reallocations; the queue may grow beyond it.
    radioCallQueues.reserve(QUEUE_CAPACITY);
    const GameManager* gm = GameManager::Instance;
    const GameManager::Language voices = gm ? gm->radioLanguage : GameManager::Language::english;
    // Muted rather than skipped: the clips still load, and their lengths still pace the calls and
    // subtitles.
    if (_radioAudio && voices == GameManager::Language::off) _radioAudio->SetMute(true);
    // Must be set before LoadVoiceClips, which builds its paths from it.
    voiceFolder = voices == GameManager::Language::english ? "en" : "jp";
    LoadVoiceClips();
}

std::string RadioCalls::VoicePath(const VoiceSet& _set, size_t _line) const {
    return std::string("voice-acts/") + voiceFolder + "/" + _set.name + "_" + std::to_string(_line);
}

void RadioCalls::LoadVoiceClips() {
    // Asked before loading. If the last assets landed during the loop, asking afterwards would
    // report them complete, and a clip missed a moment earlier would never be looked for again.
    voicesArriving = engine::Resources::AreAssetsArriving();
    for (const VoiceSet& set : VOICE_SETS) {
        const RadioCallData& data = this->*set.data;
        std::vector<AudioClipPtr>& clips = this->*set.clips;
        clips.clear();
        // A clip that is not found still takes its slot, so clip i stays with line i.
        for (size_t i = 0; i < data.radioCalls.size(); ++i) clips.push_back(engine::Resources::LoadAudioClip(VoicePath(set, i)));
        CheckSet(set);
        if (!voicesArriving) CheckClips(set);
    }
}

// Looks again for the clips not found while the assets were arriving; once
// they have all arrived, what is still not there is missing and said so.
void RadioCalls::LoadLateVoiceClips() {
    if (!voicesArriving) return;
    // Asked before the search here too: once it turns false, this pass is the last one and
    // whatever it misses is reported.
    voicesArriving = engine::Resources::AreAssetsArriving();
    for (const VoiceSet& set : VOICE_SETS) {
        std::vector<AudioClipPtr>& clips = this->*set.clips;
        for (size_t i = 0; i < clips.size(); ++i)
            if (!clips[i] || clips[i]->IsEmpty()) clips[i] = engine::Resources::LoadAudioClip(VoicePath(set, i));
        if (!voicesArriving) CheckClips(set);
    }
}

// The sets are a writer's data: say what is wrong once, and keep every call within its set.
void RadioCalls::CheckSet(const VoiceSet& _set) {
    RadioCallData& data = this->*_set.data;
    const size_t lines = data.radioCalls.size();
    const std::string name = _set.name;
    if (lines < _set.linesNeeded)
        Say(name + " has " + std::to_string(lines) + " lines, needs " + std::to_string(_set.linesNeeded));
    // The set is replaced as a whole: with 3 English and 2 Japanese lines, all 3 are shown in
    // English, since nothing tells which one lacks its partner.
    if (data.radioCalls_JP.size() != lines) {
        Say(name + " has " + std::to_string(data.radioCalls_JP.size()) + " Japanese lines for " +
            std::to_string(lines) + " English ones: its English text is shown");
        // Both columns now have the same length, so an index drawn from the English count fits
        // either.
        data.radioCalls_JP = data.radioCalls;
    }
}

void RadioCalls::CheckClips(const VoiceSet& _set) {
    const std::vector<AudioClipPtr>& clips = this->*_set.clips;
    const size_t lines = clips.size();
    const std::string name = _set.name;
    const auto missing = std::count_if(clips.begin(), clips.end(), [](const AudioClipPtr& _c) { return !_c || _c->IsEmpty(); });
    if (missing > 0)
        Say(name + " is missing " + std::to_string(missing) + " of " + std::to_string(lines) + " voice clips");
}

// Extras take precedence over the mission: any value but 0 gives the extra set. Mission none
// without extras ends up there too.
const RadioCalls::VoiceSet& RadioCalls::SetOf(MissionType _mission, bool _finished, int _extras) {
    if (_extras != 0) return VOICE_SETS[EXTRA];
    switch (_mission) {
        case MissionType::fight: return VOICE_SETS[_finished ? FIGHT_WIN : FIGHT];
        case MissionType::locate: return VOICE_SETS[_finished ? LOCATE_WIN : LOCATE];
        case MissionType::escort: return VOICE_SETS[_finished ? ESCORT_WIN : ESCORT];
        case MissionType::none: break;
    }
    return VOICE_SETS[EXTRA];
}

void RadioCalls::QueueRadioCall(MissionType _mission, bool _finished, int _extras) {
    const RadioCallData& data = this->*SetOf(_mission, _finished, _extras).data;
    // Drawn for an introduction too, though it plays the line its extras name.
    const int radioId = Random::Range(0, static_cast<int>(data.radioCalls.size()));
    // The line is fixed when the call is queued, so the random sequence does not depend on when
    // the call gets to play.
    radioCallQueues.push_back({radioId, _mission, _finished, _extras});
}

void RadioCalls::Update() {
    // A call stays in the queue while it plays, so a filled queue alone does not mean that a new
    // routine is due.
    if (!radioCallQueues.empty() && !radioCallRoutine.IsRunning()) radioCallRoutine = StartRoutine(PlayRadioQueue());
}

engine::Routine RadioCalls::PlayRadioQueue() {
    // Comes before the clip is picked, so a voice that has just arrived is used for this very
    // call.
    LoadLateVoiceClips();
    // A copy, because calls queued during the waits can reallocate the vector and leave a
    // reference dangling.
    const RadioCallQueue call = radioCallQueues.front();
    Say(engine::FixedText<64>("playing queue for ", GameMissions::GetMissionName(call.mission), call.finished ? " win" : ""));
    const VoiceSet& set = SetOf(call.mission, call.finished, call.extras);
    const RadioCallData& data = this->*set.data;
    const std::vector<AudioClipPtr>& clips = this->*set.clips;
    const GameManager* gm = GameManager::Instance;
    const bool japanese = gm && gm->subtitleLanguage == GameManager::Language::japanese;
    const std::vector<std::string>& texts = japanese ? data.radioCalls_JP : data.radioCalls;
    // A negative index turns huge and fails the bounds tests like any other.
    const size_t line = static_cast<size_t>(call.extras != 0 ? call.extras - 1 : call.radioId);

    // A line outside the set gives no clip, and the call then runs like one without a voice.
    const AudioClipPtr clip = line < clips.size() ? clips[line] : nullptr;
    const float length = clip ? clip->GetLength() : 0.0f;
    const bool voiced = length > 0.0f;
    if (_radioAudio) {
        // Set even when there is no clip, so the previous call's voice does not stay on the
        // source.
        _radioAudio->SetClip(clip);
        _radioAudio->Play();
    }
    if (line < texts.size() && GameHUD::Instance)
        GameHUD::Instance->SetSubtitle(texts[line], voiced ? length : NO_CLIP_WAIT);
    // A voice line of 4 s waits 3.8 s here, then the noise starts, and the last 0.2 s pass below.
    co_await engine::WaitForSeconds(voiced ? VOICE_SHARE * length : NO_CLIP_WAIT);
    PlayRadioBreak();
    co_await engine::WaitForSeconds(voiced ? CLOSE_SHARE * length : NO_CLIP_WAIT);
    // Still the call that was played: new ones join at the back, and nothing else removes entries
    // during the waits.
    radioCallQueues.erase(radioCallQueues.begin());
    radioCallRoutine = {};
}

// The noise overlaps the end of the voice line and leaves the source's clip alone.
void RadioCalls::PlayRadioBreak() {
    // With no noises to choose from, the draw is skipped as well, so the random sequence differs
    // from that of a radio that has them.
    if (radioBreaks.empty() || !_radioAudio) return;
    const int k = Random::Range(0, static_cast<int>(radioBreaks.size()));
    _radioAudio->PlayOneShot(radioBreaks[static_cast<size_t>(k)]);
}
