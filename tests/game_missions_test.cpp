// The mission director in a small battle with the game's own missions and
// radio: the first mission and its commander introduction, the 2-second
// judging, the fight's win after the last wreck has gone, the escort's
// reinforcement window, its win, its failure and its clock running out, the
// locate mission, and nothing more once the player is down. The radio's text
// sets are left empty here (an assets folder that does not exist), so calls
// are silent and only their queue is read.
#include <gtest/gtest.h>

#include <string>

#include "engine/resources/resources.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_calls.h"
#include "game/scenes/scenes.h"
#include "tests/game_fixture.h"

using namespace gametest;
using MissionType = GameMissions::MissionType;

namespace {

// A battle with the real missions and one mission type forced. The constructor only fills in
// options, so a test can still change others before Start builds the scene.
struct MissionBattle : TinyBattle {
    explicit MissionBattle(MissionType _forced) {
        // The assets root is shared by the whole program, not held by this battle, which is why
        // the destructor sets it back.
        Resources::SetAssetsRoot(::testing::TempDir() + "velmora_missions_no_assets");
        options.beforeManager = [](Scene& _s) { BuildBattleMissions(_s); };
        // The forced type is captured by value, since this function runs after the constructor and
        // its argument are gone. It finds the manager in the scene, so the manager must already be
        // there.
        options.extra = [_forced](Scene& _s) {
            _s.Find("GameManager")->GetComponent<GameManager>()->forceMission = _forced;
        };
    }
    ~MissionBattle() { Resources::SetAssetsRoot(""); }

    // Valid only between Start and the end of the battle scene: the instance is null once the
    // scene has gone.
    GameMissions& Missions() { return *GameMissions::Instance; }
    std::vector<RadioCalls::RadioCallQueue>& Queue() { return RadioCalls::Instance->radioCallQueues; }

    // Frames until a mission is being judged; false when none came in time.
    bool UntilMissionRuns(float _seconds = 10.0f) {
        // At 60 frames a second the default of 10 s is 600 frames. Looking before stepping means a
        // mission already running costs no frame.
        for (int i = 0; i < static_cast<int>(_seconds * 60.0f); ++i) {
            if (Missions().GetCurrentMission() != MissionType::none) return true;
            Frame();
        }
        // One more look, for a mission set up by the very last frame.
        return Missions().GetCurrentMission() != MissionType::none;
    }
    // The next frame runs a check.
    void CheckNextFrame() { Missions().checkMissionTimer = 0.0f; }
    Airplane& Escort() { return *Gm().GetEscortPlane()->GetComponent<Airplane>(); }
    // Parks an enemy far off with its pilot off, so it neither moves nor shoots.
    void Park(Airplane& _plane, float _x) {
        // Far behind the places the tests use for the escort, which is put at z = 4000, so the two
        // stay about 9000 apart.
        Freeze(_plane, Vector3(_x, 100.0f, -5000.0f));
        _plane.GetComponent<EnemyPlane>()->SetEnabled(false);
    }
    int ActiveEnemies() { return Gm().GetAirEnemyCount(false); }
};

// No extras sets a mission's call apart from the commander's introduction, which has one to four.
bool SameCall(const RadioCalls::RadioCallQueue& _a, MissionType _mission, bool _finished) {
    return _a.mission == _mission && _a.finished == _finished && _a.extras == 0;
}

}  // namespace

TEST(GameMissions, FirstMissionIntroducesTheCommanderThenSetsUpAWaveOfOne) {
    struct Case {
        MissionType type;
        const char* name;
        int enemies;
        // The low end is included and the high end is not.
        float lowHeight, highHeight;
    };
    for (const Case& c : {Case{MissionType::fight, "fight", 1, 100, 200}, Case{MissionType::escort, "escort", 1, 600, 800},
                          Case{MissionType::locate, "locate", 0, 80, 120}}) {
        SCOPED_TRACE(c.name);
        MissionBattle b(c.type);
        b.Start();
        int frame = 1;
        // The cap of 8 s is past the latest expected check at 7 s, so a missing introduction fails
        // the bounds below and does not hang.
        while (!Log::Contains("[Mission] introducing commander..") && frame < 60 * 8) {
            b.Frame();
            ++frame;
        }
        EXPECT_GE(frame, 6 * 60) << "the first check comes 6 or 7 s into the match";
        EXPECT_LE(frame, 7 * 60 + 1);
        // The lines below index the queue, so the test cannot go on with an empty one.
        ASSERT_EQ(b.Queue().size(), 1u);
        EXPECT_EQ(b.Queue()[0].mission, MissionType::none);
        EXPECT_GE(b.Queue()[0].extras, 1);
        EXPECT_LE(b.Queue()[0].extras, 4);
        EXPECT_FALSE(Log::Contains("[Mission] starting new mission: ")) << "the mission itself waits a frame";
        EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::none);

        b.Frame();
        EXPECT_TRUE(Log::Contains(std::string("[Mission] starting new mission: ") + c.name));
        EXPECT_EQ(b.Missions().GetCurrentMission(), c.type);
        EXPECT_EQ(b.Missions().missionCount, 1);
        // New calls go to the back: the introduction keeps entry 0 and the mission's call is entry
        // 1.
        ASSERT_EQ(b.Queue().size(), 2u) << "the introduction is still on the air";
        EXPECT_TRUE(SameCall(b.Queue()[1], c.type, false));
        EXPECT_EQ(b.ActiveEnemies(), c.enemies);
        EXPECT_GE(b.Gm().flightHeight, c.lowHeight);
        EXPECT_LT(b.Gm().flightHeight, c.highHeight);
        // Shows that each mission sets up only its own parts: the escort flies only for an escort,
        // and a search point exists only for a locate.
        EXPECT_EQ(b.Gm().GetEscortPlane()->GetGameObject().IsActiveSelf(), c.type == MissionType::escort);
        EXPECT_EQ(b.Gm().GetLocateObjective().searchPos == Vector3::zero(), c.type != MissionType::locate);
    }
}

TEST(GameMissions, FightIsJudgedEveryTwoSecondsAndWonOnceTheWreckHasGone) {
    MissionBattle b(MissionType::fight);
    b.options.enemyGravity = false;
    b.Start();
    ASSERT_TRUE(b.UntilMissionRuns());
    EXPECT_TRUE(Log::Contains("[Mission] destroy enemies: 1"));
    // Held at sea level from the start, so the 10 s to removal begin as soon as the enemy is shot
    // down.
    b.Freeze(b.Enemy(0), Vector3(0.0f, 0.0f, 3000.0f));
    b.Enemy(0).ApplyDamage(Airplane::CRASH_DAMAGE);

    // A check puts the timer back up: note the frames where it rises.
    std::vector<int> checks;
    // -1 means not seen yet. Both become frame numbers of this loop, so they can be compared with
    // the noted checks.
    int removedAt = -1, wonAt = -1;
    float timer = b.Missions().checkMissionTimer;
    for (int frame = 0; frame < 60 * 14 && wonAt < 0; ++frame) {
        b.Frame();
        // The timer otherwise only falls, so a rise marks a check. The winning check sets a longer
        // wait, which is a rise too, and that is why the last entry must equal wonAt.
        if (b.Missions().checkMissionTimer > timer) checks.push_back(frame);
        timer = b.Missions().checkMissionTimer;
        if (removedAt < 0 && !b.Enemy(0).GetGameObject().IsActiveSelf()) removedAt = frame;
        if (Log::Contains("[Mission] Targets eliminated, well done!")) wonAt = frame;
    }
    ASSERT_GE(removedAt, 0) << "the wreck is removed 10 s after it came down";
    ASSERT_GE(wonAt, removedAt) << "no win while the wreck still floats";
    // In the worst case the wreck goes just after a check, leaving 2 s, or 120 frames, and one
    // more for rounding.
    EXPECT_LE(wonAt - removedAt, 121) << "won at the next check";
    // Removal takes about 10 s with a check every 2 s, so fewer than four would mean the spacing
    // below was hardly tested.
    ASSERT_GE(checks.size(), 4u);
    EXPECT_EQ(checks.back(), wonAt);
    // Starts at 1 because each entry is compared with the one before it. The gap before the
    // winning check is a normal one, as the longer wait begins only there.
    for (size_t i = 1; i < checks.size(); ++i) {
        EXPECT_GE(checks[i] - checks[i - 1], 120) << "check " << i;
        EXPECT_LE(checks[i] - checks[i - 1], 121) << "check " << i;
    }
    EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::none);
    EXPECT_EQ(b.Gm().GetMatchScore(), 400);
    EXPECT_TRUE(SameCall(b.Queue().back(), MissionType::fight, true));
    // The loop stopped on the winning frame, so this is the full wait before any of it has run
    // down.
    const float wait = b.Missions().checkMissionTimer;
    EXPECT_GE(wait, 10.0f);
    EXPECT_LT(wait, 15.0f);

    // The next mission comes when that wait has run out.
    int frames = 0;
    // The first mission already logged this line once, so the second one makes two. The cap of 16
    // s is longer than the longest wait.
    while (Log::Count("[Mission] starting new mission: ") < 2 && frames < 60 * 16) {
        b.Frame();
        ++frames;
    }
    // A few frames of slack cover the timer passing zero and the set-up that takes a further
    // frame.
    EXPECT_NEAR(frames / 60.0f, wait, 3.0f / 60.0f);
    EXPECT_EQ(b.Missions().missionCount, 2);
    EXPECT_TRUE(Log::Contains("[Mission] destroy enemies: 2")) << "the second wave is of two";
}

TEST(GameMissions, EscortIsReinforcedOnlyInItsWindowAndWonAtItsEnd) {
    // Holds means the check changes nothing and the escort goes on.
    enum class Outcome { Holds, Reinforced, Won };
    struct Case {
        float secondsLeft;
        int enemies;
        Outcome outcome;
    };
    // With one enemy or none, 75 and 61 s call for more, while 95, 90 and 55 s do not. Two enemies
    // at 75 s are enough to hold. Late on, an empty sky wins with 30 s left, and at 0 s the clock
    // wins even with two enemies around.
    const Case cases[] = {
        {75.0f, 1, Outcome::Reinforced}, {61.0f, 0, Outcome::Reinforced}, {75.0f, 2, Outcome::Holds},
        {95.0f, 1, Outcome::Holds},      {90.0f, 1, Outcome::Holds},      {55.0f, 1, Outcome::Holds},
        {30.0f, 0, Outcome::Won},        {0.0f, 2, Outcome::Won},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.secondsLeft << " s left, " << c.enemies << " enemies");
        MissionBattle b(MissionType::escort);
        b.Start();
        ASSERT_TRUE(b.UntilMissionRuns());
        b.Freeze(b.Escort(), Vector3(0.0f, 700.0f, 4000.0f));
        // The mission starts with a wave of one, so two needs another summoned and none needs that
        // one removed.
        if (c.enemies == 2) b.Gm().SummonAirEnemy(1);
        if (c.enemies == 0) b.Enemy(0).DestroyMe();
        b.Frame();
        for (int i = 0; i < c.enemies; ++i) b.Park(b.Enemy(i), 400.0f * static_cast<float>(i));
        ASSERT_EQ(b.ActiveEnemies(), c.enemies);
        // Taken just before the check, so the sizes below show what this one check queued.
        const size_t calls = b.Queue().size();
        // The clock is set before the check is forced, so the very next frame judges the escort
        // with this much time left.
        b.Gm().escortCountDown = c.secondsLeft;
        b.CheckNextFrame();
        b.Frame();

        const int added = b.ActiveEnemies() - c.enemies;
        EXPECT_EQ(Log::Contains("[Mission] calling more enemies: "), c.outcome == Outcome::Reinforced);
        if (c.outcome == Outcome::Reinforced) {
            // Either size is allowed, but the number in the log must match the enemies that really
            // arrived.
            EXPECT_TRUE(added == 1 || added == 2) << added;
            EXPECT_TRUE(Log::Contains("[Mission] calling more enemies: " + std::to_string(added)));
            // The one frame taken off allows for the timer already having counted down once after
            // it was set.
            EXPECT_GE(b.Missions().checkMissionTimer, 10.0f - 1.0f / 60.0f) << "judged again 10-14 s later";
        } else {
            EXPECT_EQ(added, 0);
        }
        if (c.outcome == Outcome::Won) {
            EXPECT_TRUE(Log::Contains("[Mission] Escort successful, well done!"));
            EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::none);
            EXPECT_EQ(b.Gm().GetMatchScore(), 800);
            EXPECT_EQ(b.Gm().GetEscortCount(), 1);
            // In the 30 s case this shows that winning also ends the countdown and does not leave
            // it running.
            EXPECT_LE(b.Gm().GetEscortCountDown(), 0.0f);
            EXPECT_GE(b.Gm().flightHeight, 80.0f);
            EXPECT_LT(b.Gm().flightHeight, 120.0f);
            ASSERT_EQ(b.Queue().size(), calls + 1);
            EXPECT_TRUE(SameCall(b.Queue().back(), MissionType::escort, true));
        } else {
            EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::escort);
            EXPECT_EQ(b.Gm().GetMatchScore(), 0);
            EXPECT_EQ(b.Queue().size(), calls);
        }
        EXPECT_FALSE(Log::Contains("[Mission] Escort failed!"));
    }
}

TEST(GameMissions, LostEscortFailsAtTheNextCheckWithNoPointsAndTheWaveStays) {
    MissionBattle b(MissionType::escort);
    b.Start();
    ASSERT_TRUE(b.UntilMissionRuns());
    b.Park(b.Enemy(0), 0.0f);
    b.Freeze(b.Escort(), Vector3(0.0f, 700.0f, 4000.0f));
    // The loss is set directly on the health, with the escort still in the air and its object
    // active, so it is health that decides the failure.
    b.Escort().health = 0.0f;
    const size_t calls = b.Queue().size();
    // Too early for reinforcements or for a win by the clock, so nothing but the lost escort can
    // end the mission at this check.
    b.Gm().escortCountDown = 100.0f;
    b.CheckNextFrame();
    b.Frame();
    EXPECT_TRUE(Log::Contains("[Mission] Escort failed!")) << "even with its clock still running";
    EXPECT_FALSE(Log::Contains("[Mission] Escort successful, well done!"));
    EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::none);
    EXPECT_EQ(b.Gm().GetMatchScore(), 0);
    EXPECT_EQ(b.Gm().GetEscortCount(), 0);
    EXPECT_LE(b.Gm().GetEscortCountDown(), 0.0f);
    EXPECT_EQ(b.Queue().size(), calls) << "a failure has no radio call";
    EXPECT_EQ(b.ActiveEnemies(), 1);
    // A failed escort leaves the enemy alive as well as present, so it can still be fought.
    EXPECT_GT(b.Enemy(0).health, 0.0f);
    EXPECT_GE(b.Gm().flightHeight, 80.0f);
    EXPECT_LT(b.Gm().flightHeight, 120.0f);
    EXPECT_GE(b.Missions().checkMissionTimer, 10.0f - 1.0f / 60.0f);
}

// Two parked enemies keep the escort under way through its last minute, and
// never thin out enough to be reinforced: only the clock can end it.
TEST(GameMissions, EscortClockRunsDownToItsEnd) {
    MissionBattle b(MissionType::escort);
    b.Start();
    ASSERT_TRUE(b.UntilMissionRuns());
    b.Gm().SummonAirEnemy(1);
    b.Frame();
    b.Park(b.Enemy(0), 0.0f);
    b.Park(b.Enemy(1), 400.0f);
    int frames = 0;
    // The cap leaves room beyond the 122 s allowed below, so a late win is reported as late and
    // not as missing.
    while (!Log::Contains("[Mission] Escort successful, well done!") && frames < 60 * 130) {
        b.Frame();
        ++frames;
    }
    // One frame of the two minutes was spent before counting began, when the second enemy was
    // summoned; the slack makes up for it.
    EXPECT_GE(frames / 60.0f, 120.0f - 1.0f / 60.0f) << "the escort lasts its two minutes";
    EXPECT_LE(frames / 60.0f, 122.0f + 1.0f / 60.0f) << "and is judged within a check of its end";
    EXPECT_FALSE(Log::Contains("[Mission] calling more enemies: "));
    EXPECT_EQ(b.Gm().GetMatchScore(), 800);
    EXPECT_GT(b.Escort().health, 0.0f);
    EXPECT_EQ(b.ActiveEnemies(), 2) << "what is left of the wave stays";
}

TEST(GameMissions, ForcedLocateRescuesPayAndTheNextMissionIsALocateAgain) {
    MissionBattle b(MissionType::locate);
    b.Start();
    ASSERT_TRUE(b.UntilMissionRuns());
    // Long enough for about two checks, each of which must leave the search open.
    b.Seconds(4.0f);
    EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::locate) << "not spotted: still searching";
    // Set by hand so that no flight to the raft is needed; the check reads only the result of the
    // spotting.
    b.Gm().locateObjective.spotted = true;
    b.CheckNextFrame();
    b.Frame();
    EXPECT_TRUE(Log::Contains("[Mission] Located, well done!"));
    EXPECT_EQ(b.Gm().GetMatchScore(), 200);
    EXPECT_EQ(b.Gm().GetRescueCount(), 1);
    EXPECT_EQ(b.Gm().GetLocateObjective().searchPos, Vector3::zero());
    EXPECT_TRUE(SameCall(b.Queue().back(), MissionType::locate, true));
    // Longer than the longest wait of 15 s between missions, so the next one has started by now.
    b.Seconds(16.0f);
    // This count and the count of all mission starts are both 2, which rules out a mission of
    // another kind in between.
    EXPECT_EQ(Log::Count("[Mission] starting new mission: locate"), 2);
    EXPECT_EQ(Log::Count("[Mission] starting new mission: "), 2);
    EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::locate);
}

TEST(GameMissions, PlayerDownClearsTheMissionAndNothingMoreIsStartedOrCalled) {
    for (MissionType type : {MissionType::fight, MissionType::escort, MissionType::locate}) {
        SCOPED_TRACE(GameMissions::GetMissionName(type));
        MissionBattle b(type);
        b.Start();
        ASSERT_TRUE(b.UntilMissionRuns());
        b.Frame();
        b.Plane().ApplyDamage(Airplane::CRASH_DAMAGE);
        b.CheckNextFrame();
        b.Frame();
        EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::none);
        for (EnemyPlane* enemy : Live(b.Gm().enemyAirplaneCache)) {
            // Idle enemies in the pool are passed over; only those in the air must have been
            // brought down.
            if (enemy->GetGameObject().IsActiveSelf()) {
                EXPECT_EQ(enemy->GetComponent<Airplane>()->health, 0.0f);
            }
        }
        // Holds for all three mission types, including those in which the escort never took off.
        EXPECT_EQ(b.Escort().health, 0.0f);
        EXPECT_EQ(b.Gm().GetLocateObjective().searchPos, Vector3::zero());
        EXPECT_EQ(b.Gm().GetMatchScore(), 0);

        // The results take the scene away once tapped through; until then checks go on and do nothing.
        size_t calls = b.Queue().size();
        // Index 2 is the battle, and the loop runs until another scene replaces it. The cap of
        // 3600 frames, about a minute, keeps results that never close from hanging the test.
        for (int frame = 0; b.engine.GetScene()->GetIndex() == 2 && frame < 60 * 60; ++frame) {
            // Calls may finish and leave the queue, but it must not grow from one frame to the
            // next.
            EXPECT_LE(b.Queue().size(), calls);
            calls = b.Queue().size();
            // About one tap a second moves the results on, while the frames between give them time
            // to run.
            if (frame % 60 == 59) b.Tap();
            else b.Frame();
        }
        // Still the one mission from before the player went down.
        EXPECT_EQ(Log::Count("[Mission] starting new mission: "), 1);
        EXPECT_EQ(Log::Count("[Mission] introducing commander.."), 1);
        EXPECT_EQ(GameMissions::Instance, nullptr) << "the director goes with its scene";
        EXPECT_EQ(RadioCalls::Instance, nullptr);
    }
}

// The commander's introduction is already on the air when the mission is set up a frame later.
TEST(GameMissions, PlayerLostWhileAMissionIsSetUpStartsNoMission) {
    MissionBattle b(MissionType::fight);
    b.Start();
    // Stops in the one-frame gap between the introduction and the mission's own set-up.
    for (int i = 0; i < 60 * 8 && !Log::Contains("[Mission] introducing commander.."); ++i) b.Frame();
    ASSERT_TRUE(Log::Contains("[Mission] introducing commander.."));
    const size_t calls = b.Queue().size();
    b.Plane().ApplyDamage(Airplane::CRASH_DAMAGE);
    b.Frame();
    EXPECT_FALSE(Log::Contains("[Mission] starting new mission: "));
    EXPECT_EQ(b.Missions().GetCurrentMission(), MissionType::none);
    // The set-up must end for good; one left waiting could still start the mission later.
    EXPECT_FALSE(b.Missions().missionRoutine.IsRunning());
    EXPECT_EQ(b.ActiveEnemies(), 0);
    // The introduction stays queued and no call for the mission joins it.
    EXPECT_EQ(b.Queue().size(), calls);
}
