/*
 * A countdown in Update leads to CheckMission, which judges the running mission or, when there is
 * none, starts a routine that sets up the next. currentMission picks the judge, and missionRoutine
 * shows that a setup is already under way. A judge that ends its mission sets currentMission back
 * to none and draws a longer countdown, which becomes the pause between missions. The player's
 * aircraft is tested before all of this and again inside the routine, since it can be lost in
 * between.
 */
#include "game/missions/game_missions.h"

#include <algorithm>
#include <string>

#include "engine/core/fixed_text.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/escort_airplane.h"
#include "game/flight/player.h"
#include "game/missions/radio_calls.h"

using engine::Random;

GameMissions* GameMissions::Instance = nullptr;

namespace {

constexpr const char* TAG = "Mission";

void Say(std::string_view _message) { engine::Log::Info(TAG, _message); }

}  // namespace

const char* GameMissions::GetMissionName(MissionType _type) {
    switch (_type) {
        case MissionType::fight: return "fight";
        case MissionType::escort: return "escort";
        case MissionType::locate: return "locate";
        case MissionType::none: break;
    }
    return "none";
}

void GameMissions::Awake() { Instance = this; }

void GameMissions::OnDestroy() {
    // Only the current instance clears the pointer, so a director destroyed late does not wipe out
    // a successor that has already registered.
    if (Instance == this) Instance = nullptr;
}

// The upper bound is exclusive: the first check comes after 6 or 7 seconds.
void GameMissions::Start() { checkMissionTimer = static_cast<float>(Random::Range(6, 8)); }

void GameMissions::Update() {
    checkMissionTimer -= engine::Time::DeltaTime();
    if (checkMissionTimer >= 0.0f) return;
    // Drawn although it is always 2, so the random sequence stays that of the match's rules.
    checkMissionTimer = static_cast<float>(Random::Range(2, 3));
    // Must follow the timer reset, because a judge may replace the 2 seconds with its own longer
    // delay.
    CheckMission();
}

void GameMissions::CheckMission() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // Comes before the switch, so nothing is judged or started while the player is down. The
    // clearing sets currentMission to none and therefore runs only once.
    if (IsPlayerDown()) {
        if (currentMission != MissionType::none) ClearAfterPlayerDown(*gm);
        return;
    }
    switch (currentMission) {
        case MissionType::none: StartNextMission(*gm); break;
        case MissionType::locate: JudgeLocate(*gm); break;
        case MissionType::escort: JudgeEscort(*gm); break;
        case MissionType::fight: JudgeFight(*gm); break;
    }
}

// Does not look at the mission's type: the objective is closed and a remaining transport loses its
// health even if a fight was running.
void GameMissions::ClearAfterPlayerDown(GameManager& _gm) {
    currentMission = MissionType::none;
    _gm.DestroyAirEnemies();
    _gm.SetLocateObjective(true);
    if (EscortAirplane* escort = _gm.GetEscortPlane()) {
        if (Airplane* plane = escort->GetComponent<Airplane>()) plane->health = 0.0f;
    }
}

void GameMissions::StartNextMission(const GameManager& _gm) {
    // currentMission stays none until the routine's second part, so only the handle shows that a
    // mission is being prepared.
    if (missionRoutine.IsRunning()) return;
    MissionType type = _gm.forceMission;
    // Draws 1 to 3, the values of fight, escort and locate. A forced type skips this draw.
    if (type == MissionType::none) type = static_cast<MissionType>(Random::Range(1, 4));
    missionRoutine = StartRoutine(CreateMission(type));
}

void GameMissions::JudgeLocate(GameManager& _gm) {
    if (!_gm.GetLocateObjective().spotted) return;
    _gm.SetLocateObjective(true);
    Say("Located, well done!");
    currentMission = MissionType::none;
    _gm.GiveScore(RESCUE_SCORE);
    _gm.AddRescueCount();
    QueueRadioCall(MissionType::locate, true, 0);
    checkMissionTimer = DrawNextMissionDelay();
}

// Under way while the clock runs and, in its last minute, while an enemy is left.
void GameMissions::JudgeEscort(GameManager& _gm) {
    const float left = _gm.GetEscortCountDown();
    // With 75 s left the escort goes on even without enemies. With 40 s left it is over if no
    // enemy remains, but one survivor keeps it going until the clock reaches 0.
    const bool underWay = left > 0.0f && (left >= ESCORT_LAST_MINUTE || _gm.GetAirEnemyCount(true) > 0);
    if (underWay) {
        // Both time bounds are strict. One or two enemies join when at most one is left, and the
        // longer delay keeps the next check, and so the next reinforcement, 10 to 14 seconds away.
        if (REINFORCE_UNTIL < left && left < REINFORCE_FROM && _gm.GetAirEnemyCount(true) <= 1) {
            const int more = Random::Range(1, 3);
            _gm.SummonAirEnemy(more);
            checkMissionTimer = DrawNextMissionDelay();
            Say(engine::FixedText<64>("calling more enemies: ", more));
        }
    } else if (IsEscortAlive(_gm)) {
        Say("Escort successful, well done!");
        EndEscort(_gm);
        _gm.GiveScore(ESCORT_SCORE);
        _gm.AddEscortCount();
        QueueRadioCall(MissionType::escort, true, 0);
        checkMissionTimer = DrawNextMissionDelay();
    }
    // A lost transport ends the escort whatever its clock says, with no points and no call.
    if (!IsEscortAlive(_gm)) {
        Say("Escort failed!");
        EndEscort(_gm);
        checkMissionTimer = DrawNextMissionDelay();
    }
}

// Serves both win and loss. It leaves the transport's health alone, which matters because
// JudgeEscort tests it once more after a win.
void GameMissions::EndEscort(GameManager& _gm) {
    currentMission = MissionType::none;
    _gm.flightHeight = DrawCruisingHeight();
    _gm.escortCountDown = 0.0f;
}

// Shot-down enemies count until they are removed, so the win waits for the last wreck.
void GameMissions::JudgeFight(GameManager& _gm) {
    if (_gm.GetAirEnemyCount(true) != 0) return;
    Say("Targets eliminated, well done!");
    currentMission = MissionType::none;
    _gm.GiveScore(FIGHT_SCORE);
    QueueRadioCall(MissionType::fight, true, 0);
    checkMissionTimer = DrawNextMissionDelay();
}

// Runs in two parts, one frame apart. An introduction is queued in the first, so it plays ahead of
// the mission's own call. missionCount rises even if the player is lost and the second part sets
// nothing up.
engine::Routine GameMissions::CreateMission(MissionType _missionType) {
    ++missionCount;
    // The first mission of a match, then one in twenty, opens with the commander.
    if (missionCount < 2 || Random::Range(0, 20) == 10) {
        QueueRadioCall(MissionType::none, false, Random::Range(0, INTRODUCTION_LINES) + 1);
        Say("introducing commander..");
    }
    co_await engine::NextFrame();
    // The player may have been lost in the frame between: a mission then never starts.
    GameManager* gm = GameManager::Instance;
    if (gm && !IsPlayerDown()) {
        Say(engine::FixedText<64>("starting new mission: ", GetMissionName(_missionType)));
        // The bounds grow with the match: mission 4 draws from 3 up to but not including 4, so 3,
        // and from mission 5 on the wave is 3 or 4. A locate mission makes this draw too but
        // ignores the result.
        const int waveSize = Random::Range(std::min(missionCount, 3), std::min(missionCount, 5));
        SetUpMission(*gm, _missionType, waveSize);
        currentMission = _missionType;
    }
    missionRoutine = {};
}

void GameMissions::SetUpMission(GameManager& _gm, MissionType _missionType, int _waveSize) {
    switch (_missionType) {
        case MissionType::locate:
            // Drawn before the radio call is queued, since queueing makes a draw of its own and
            // swapping the two would change a seeded match.
            _gm.flightHeight = DrawCruisingHeight();
            _gm.SetLocateObjective(false);
            QueueRadioCall(MissionType::locate, false, 0);
            Say("locate survivors..");
            break;
        case MissionType::escort:
            _gm.flightHeight = static_cast<float>(Random::Range(600, 800));
            _gm.SummonAirEnemy(_waveSize);
            _gm.SummonEscortPlane();
            QueueRadioCall(MissionType::escort, false, 0);
            Say("escort the supply aircraft..");
            break;
        case MissionType::fight:
            _gm.flightHeight = static_cast<float>(Random::Range(100, 200));
            _gm.SummonAirEnemy(_waveSize);
            QueueRadioCall(MissionType::fight, false, 0);
            Say(engine::FixedText<64>("destroy enemies: ", _waveSize));
            break;
        case MissionType::none: break;
    }
}

// A missing player or aircraft counts as down, so no mission starts until both exist.
bool GameMissions::IsPlayerDown() {
    const Airplane* plane = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    return !plane || plane->health <= 0.0f;
}

// A transport that is gone counts as lost, just like one without health.
bool GameMissions::IsEscortAlive(const GameManager& _gm) {
    const EscortAirplane* escort = _gm.GetEscortPlane();
    const Airplane* plane = escort ? escort->GetComponent<Airplane>() : nullptr;
    return plane && plane->health > 0.0f;
}

// Without a radio the call is dropped and the mission goes on unannounced.
void GameMissions::QueueRadioCall(MissionType _mission, bool _finished, int _extras) {
    if (RadioCalls::Instance) RadioCalls::Instance->QueueRadioCall(_mission, _finished, _extras);
}

// Whole seconds from 10 to 14.
float GameMissions::DrawNextMissionDelay() { return static_cast<float>(Random::Range(10, 15)); }

float GameMissions::DrawCruisingHeight() { return static_cast<float>(Random::Range(80, 120)); }
