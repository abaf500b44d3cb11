// RadioCalls: the commander on the radio, one per battle scene (Instance).
//
// The mission director queues calls; they play strictly one after another,
// the next on the frame after the last one ends: the voice line on the radio's
// own audio source, its subtitle through the HUD, and a burst of radio noise
// over the line's last twentieth. A call takes as long as its voice line, or
// 0.5 s + 0.5 s when it has no voice. All waits follow the scaled clock, so a
// pause holds the queue.
// Voice clips are loaded once before the first frame, one per English line of
// each set, from "voice-acts/<en|jp>/<set>_<line>" ("jp" also when the voices
// are off, then muted). The text sets are a writer's data and are checked then:
// a set with too few lines, a Japanese column that does not match the English
// one (the set then shows its English text) or missing voice clips each give
// one "[Radio] " line, and a call never reads past the end of its set.
// Clips not found while the assets are still arriving (the browser fetches the
// voices late) are looked for again when a call comes, so a call plays its
// voice once it is there and until then shows its subtitle as a call with no
// voice; they count as missing only once the assets have all arrived.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_call_data.h"

namespace engine {
class AudioSource;
}

class RadioCalls : public engine::Component {
public:
    using MissionType = GameMissions::MissionType;

    struct RadioCallQueue {
        int radioId = 0;
        MissionType mission = MissionType::none;
        bool finished = false;
        // 1 to 4 for a commander introduction: line extras - 1 of the extra set.
        int extras = 0;
    };

    // Shares of the voice line's length before and after the noise burst.
    static constexpr float VOICE_SHARE = 0.95f;
    static constexpr float CLOSE_SHARE = 0.05f;
    // Each of the two waits of a call without a voice, and its subtitle's time.
    static constexpr float NO_CLIP_WAIT = 0.5f;
    static constexpr int QUEUE_CAPACITY = 16;

    static RadioCalls* Instance;

    RadioCallData radioCallExtra;
    std::vector<engine::AudioClipPtr> radioCallExtraClips;
    RadioCallData radioCallFight;
    std::vector<engine::AudioClipPtr> radioCallFightClips;
    RadioCallData radioCallFightWin;
    std::vector<engine::AudioClipPtr> radioCallFightWinClips;
    RadioCallData radioCallLocate;
    std::vector<engine::AudioClipPtr> radioCallLocateClips;
    RadioCallData radioCallLocateWin;
    std::vector<engine::AudioClipPtr> radioCallLocateWinClips;
    RadioCallData radioCallEscort;
    std::vector<engine::AudioClipPtr> radioCallEscortClips;
    RadioCallData radioCallEscortWin;
    std::vector<engine::AudioClipPtr> radioCallEscortWinClips;
    std::vector<engine::AudioClipPtr> radioBreaks;
    std::vector<RadioCallQueue> radioCallQueues;
    engine::RoutineHandle radioCallRoutine;

    engine::AudioSource* GetRadioAudio() const;
    void QueueRadioCall(MissionType _mission, bool _finished, int _extras);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct VoiceSet;
    static const VoiceSet VOICE_SETS[];
    static const VoiceSet& SetOf(MissionType _mission, bool _finished, int _extras);
    void LoadVoiceClips();
    void LoadLateVoiceClips();
    std::string VoicePath(const VoiceSet& _set, size_t _line) const;
    void CheckSet(const VoiceSet& _set);
    void CheckClips(const VoiceSet& _set);
    engine::Routine PlayRadioQueue();
    void PlayRadioBreak();

    engine::Ref<engine::AudioSource> _radioAudio;
    const char* voiceFolder = "en";
    // Some clips were not found while the assets were still arriving.
    bool voicesArriving = false;
};
