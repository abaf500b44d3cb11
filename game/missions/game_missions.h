// GameMissions: the battle's mission director, one per battle scene (Instance).
//
// Gives the match its structure: every 2 s of scaled time it judges the
// running mission, and when none runs it picks one (fight, escort or locate,
// or the match manager's forced type), sets it up through the match manager's
// spawners, sets the cruising height and has the radio announce it. A win pays
// points, counts the success and has the radio acknowledge it; a lost escort
// pays nothing. Once the player's aircraft is down the running mission is
// cleared, what is left of the enemy wave and the escort is shot down, and no
// mission starts again.
// Random draws follow the order written in each step, so a seeded match
// repeats. Log lines carry the "[Mission] " tag.
#pragma once

#include "engine/scene/object.h"
#include "engine/scene/routine.h"

class GameManager;

class GameMissions : public engine::Component {
public:
    enum class MissionType { none = 0, fight = 1, escort = 2, locate = 3 };

    static constexpr int FIGHT_SCORE = 400;
    static constexpr int ESCORT_SCORE = 800;
    static constexpr int RESCUE_SCORE = 200;
    // An escort's last minute is won as soon as no enemy is left.
    static constexpr float ESCORT_LAST_MINUTE = 60.0f;
    // Seconds left of an escort between which a thinned wave is reinforced.
    static constexpr float REINFORCE_FROM = 90.0f;
    static constexpr float REINFORCE_UNTIL = 60.0f;
    // The commander introduces himself with one of this many lines.
    static constexpr int INTRODUCTION_LINES = 4;

    static GameMissions* Instance;

    MissionType currentMission = MissionType::none;
    engine::RoutineHandle missionRoutine;
    int missionCount = 0;
    float checkMissionTimer = 0.0f;

    MissionType GetCurrentMission() const { return currentMission; }
    // "none", "fight", "escort" or "locate".
    static const char* GetMissionName(MissionType _type);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CheckMission();
    engine::Routine CreateMission(MissionType _missionType);
    void SetUpMission(GameManager& _gm, MissionType _missionType, int _waveSize);
    void ClearAfterPlayerDown(GameManager& _gm);
    void StartNextMission(const GameManager& _gm);
    void JudgeLocate(GameManager& _gm);
    void JudgeEscort(GameManager& _gm);
    void JudgeFight(GameManager& _gm);
    void EndEscort(GameManager& _gm);
    static bool IsPlayerDown();
    static bool IsEscortAlive(const GameManager& _gm);
    static void QueueRadioCall(MissionType _mission, bool _finished, int _extras);
    static float DrawNextMissionDelay();
    static float DrawCruisingHeight();
};
