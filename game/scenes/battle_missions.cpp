// The battle's mission director and radio, with their designer values: the
// radio's seven text sets (assets/radio/<set>.txt, a writer's files) and its
// noise bursts. Built after the HUD and before the match manager, in the order
// of the battle's frame: missions are judged, then the radio starts the call
// they queued.
#include <array>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_calls.h"
#include "game/scenes/scenes.h"

namespace {

struct RadioTuning {
    // Under full scale with the engine's bed and the noise burst over its end.
    float voiceVolume = 0.85f;
    const char* textFolder = "radio/";
    // Every noise burst the content tools make (tools/voices: RADIO_BREAK_COUNT).
    std::array<const char*, 4> breaks = {"sounds/radio_break_0", "sounds/radio_break_1", "sounds/radio_break_2",
                                         "sounds/radio_break_3"};
};

constexpr RadioTuning RADIO{};

RadioCallData LoadTextSet(const char* _set) {
    return RadioCallData::Load(std::string(RADIO.textFolder) + _set + ".txt");
}

}  // namespace

void BuildBattleMissions(engine::Scene& _scene) {
    _scene.CreateObject("Missions")->AddComponent<GameMissions>();

    engine::GameObject* object = _scene.CreateObject("Radio");
    engine::AudioSource* voice = object->AddComponent<engine::AudioSource>();
    voice->SetVolume(RADIO.voiceVolume);
    voice->SetSpatialBlend(0.0f);
    RadioCalls* radio = object->AddComponent<RadioCalls>();
    radio->radioCallExtra = LoadTextSet("radio_call_extra");
    radio->radioCallFight = LoadTextSet("radio_call_fight");
    radio->radioCallFightWin = LoadTextSet("radio_call_fight_win");
    radio->radioCallLocate = LoadTextSet("radio_call_locate");
    radio->radioCallLocateWin = LoadTextSet("radio_call_locate_win");
    radio->radioCallEscort = LoadTextSet("radio_call_escort");
    radio->radioCallEscortWin = LoadTextSet("radio_call_escort_win");
    for (const char* clip : RADIO.breaks) radio->radioBreaks.push_back(engine::Resources::LoadAudioClip(clip));
}
