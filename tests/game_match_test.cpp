// The match manager through a small battle: the bullet ring, summoning from the
// pools, removal and the kill count, the clock and the advert flag, the end of
// the match, credits and the high score, pause and the raft.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/render/image_effect.h"

#include "tests/game_fixture.h"

using namespace gametest;

namespace {

// Height is left out, so a ring radius can be checked even when one point is on the sea and the
// other is in the air.
float Horizontal(Vector3 _a, Vector3 _b) { return std::hypot(_a.x - _b.x, _a.z - _b.z); }

// Looks only at whether the object is switched on, not at health: a shot-down enemy still counts
// until it is put back in the pool.
int ActiveEnemies(GameManager& _gm) {
    int n = 0;
    for (EnemyPlane* e : engine::Live(_gm.enemyAirplaneCache)) n += e->GetGameObject().IsActiveSelf() ? 1 : 0;
    return n;
}

}  // namespace

TEST(GameMatch, PoolsAreFilledBeforeTheFirstFrame) {
    TinyBattle b;
    b.Start();
    EXPECT_EQ(b.Gm().bulletCache.size(), 300u);
    EXPECT_EQ(b.Gm().enemyAirplaneCache.size(), 10u);
    EXPECT_EQ(b.Gm().warshipCache.size(), 4u);
    ASSERT_NE(b.Gm().GetEscortPlane(), nullptr);
    EXPECT_FALSE(b.Gm().GetEscortPlane()->GetGameObject().IsActiveSelf());
    EXPECT_EQ(ActiveEnemies(b.Gm()), 0);
    // As many target markers as pooled enemies, so a full sky of ten still leaves one marker each.
    EXPECT_EQ(GameHUD::Instance->targetsUICache.size(), 10u);
    for (const Bullet* bullet : engine::Live(b.Gm().bulletCache)) EXPECT_FALSE(bullet->GetGameObject().IsActiveSelf());
    // The pooled enemies already carry their model's gun.
    EXPECT_NE(b.Enemy(0).GetMachineGun(), nullptr);
    // A zero search position stands for no search under way; clearing the objective puts it back
    // to this value.
    EXPECT_EQ(b.Gm().GetLocateObjective().searchPos, Vector3::zero());
}

TEST(GameMatch, BulletRingStartsAtOneAndWraps) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    // One call more than the ring has entries. Call 1 expects entry 1, call 299 entry 299, call
    // 300 wraps to 300 % 300 = 0, and call 301 is back at entry 1. Entry 0 is therefore the last
    // of the first lap.
    for (int call = 1; call <= 301; ++call) {
        const Bullet* expected = gm.bulletCache[static_cast<size_t>(call % 300)].Get();
        // Stops at the first mismatch, since one wrong step would shift the calls after it as
        // well.
        ASSERT_EQ(gm.GetBullet(), expected) << "call " << call << " should hand out entry " << call % 300;
    }
}

TEST(GameMatch, SummonBringsOnlyIdleEnemiesOntoTheWideCircle) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    // Eight of the ten leaves two idle, which the next request for three will run short of.
    gm.SummonAirEnemy(8);
    EXPECT_EQ(ActiveEnemies(gm), 8);
    const Vector3 player = b.Pilot().GetTransform().GetPosition();
    for (EnemyPlane* e : engine::Live(gm.enemyAirplaneCache)) {
        if (!e->GetGameObject().IsActiveSelf()) continue;
        const Vector3 p = e->GetTransform().GetPosition();
        // The ring runs from 4000 up to, but not including, 8000. The small slack covers float
        // rounding when the distance is worked out again from two positions.
        EXPECT_GE(Horizontal(p, player), 4000.0f - 0.01f);
        EXPECT_LT(Horizontal(p, player), 8000.0f);
        EXPECT_EQ(p.y, player.y);
        EXPECT_EQ(e->GetComponent<Airplane>()->health, 100.0f);
    }
    // Three are asked for with two idle, so 8 + 2 = 10: the request is cut short, and the pool
    // neither grows nor takes back an enemy in flight.
    gm.SummonAirEnemy(3);
    EXPECT_EQ(ActiveEnemies(gm), 10) << "only the two idle enemies can come";
    EXPECT_EQ(gm.GetAirEnemyCount(true), 10);
    // With no idle enemy left the call changes nothing.
    gm.SummonAirEnemy(1);
    EXPECT_EQ(ActiveEnemies(gm), 10);
}

// Shot-down enemies still count until they are removed from the sea; each removal is a kill.
TEST(GameMatch, KillsCountOnRemovalNotOnDeath) {
    TinyBattle b;
    // Without this the enemy placed above the sea would fall to it, and its timer would start too.
    b.options.enemyGravity = false;
    b.Start();
    GameManager& gm = b.Gm();
    gm.SummonAirEnemy(2);
    b.Frame();
    // The two enemies differ only in height, so height alone explains why one is removed and the
    // other stays.
    b.Freeze(b.Enemy(0), Vector3(0, 0.0f, 3000));
    b.Freeze(b.Enemy(1), Vector3(0, 50.0f, 3000));
    gm.DestroyAirEnemies();
    // Half of the 10 s removal time: both are shot down, yet they are still active and no kill is
    // credited.
    b.Seconds(5.0f);
    EXPECT_EQ(gm.GetKillCount(), 0);
    EXPECT_EQ(gm.GetAirEnemyCount(true), 2);
    // Brings the total to 10.5 s, just past the removal time.
    b.Seconds(5.5f);
    EXPECT_EQ(gm.GetKillCount(), 1) << "the one at sea level is removed after 10 s";
    EXPECT_FALSE(b.Enemy(0).GetGameObject().IsActiveSelf());
    // Above the sea the death timer stands still: never removed.
    EXPECT_TRUE(b.Enemy(1).GetGameObject().IsActiveSelf());
    EXPECT_EQ(b.Enemy(1).deathTimer, 0.0f);
    EXPECT_EQ(gm.GetAirEnemyCount(false), 1);
}

TEST(GameMatch, SinkingStartsStrictlyBelowMinusOne) {
    TinyBattle b;
    b.options.enemyGravity = false;
    b.Start();
    b.Gm().SummonAirEnemy(2);
    b.Frame();
    Airplane& atEdge = b.Enemy(0);
    Airplane& below = b.Enemy(1);
    // Pilots off and no gravity: nothing moves them from where they are put.
    for (Airplane* p : {&atEdge, &below}) {
        b.Body(*p).SetVelocity(Vector3::zero());
        // A working pilot would steer the aircraft away from the height under test.
        p->GetComponent<EnemyPlane>()->SetEnabled(false);
    }
    // The pair sits on either side of the limit: exactly -1 must still fly, -1.001 must sink.
    b.Body(atEdge).SetPosition(Vector3(0, -1.0f, 3000));
    b.Body(below).SetPosition(Vector3(50, -1.001f, 3000));
    // Counted after both aircraft are in place, so a difference can only come from the one frame
    // that follows.
    const size_t objectsBefore = b.engine.GetScene()->GetObjectCount();
    b.Frame();
    EXPECT_FALSE(b.Body(atEdge).IsKinematic());
    EXPECT_EQ(atEdge.health, 100.0f);
    // Once sinking, the body is kinematic, so forces no longer move it.
    EXPECT_TRUE(b.Body(below).IsKinematic());
    EXPECT_EQ(below.health, 0.0f) << "a live aircraft below -1 dies";
    EXPECT_EQ(b.engine.GetScene()->GetObjectCount(), objectsBefore + 1) << "one splash";
    const GameObject* splash = b.engine.GetScene()->Find("Splash");
    ASSERT_NE(splash, nullptr);
    // The splash sits just above the water and not at the depth of the aircraft that caused it.
    EXPECT_FLOAT_EQ(splash->GetTransform().GetPosition().y, 0.5f);
    // The rotated forward vector has length 1, so a y of 1 leaves nothing for x and z: the splash
    // points straight up.
    EXPECT_NEAR((splash->GetTransform().GetRotation() * Vector3::forward()).y, 1.0f, 1e-5f);
    // The aircraft stays below -1 during these frames, so a splash thrown per frame rather than
    // per sinking would raise the count again.
    b.Frames(3);
    EXPECT_EQ(b.engine.GetScene()->GetObjectCount(), objectsBefore + 1) << "the splash is thrown once";
}

TEST(GameMatch, EscortAndPlayerRemovalsEarnNoKill) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    gm.SummonEscortPlane();
    // Summoning the escort also starts its two-minute clock.
    EXPECT_EQ(gm.GetEscortCountDown(), 120.0f);
    b.Frame();
    Airplane& escort = *gm.GetEscortPlane()->GetMyPlane();
    // At sea level the death timer can run; higher up the escort would never be removed and the
    // kill count would prove nothing.
    b.Freeze(escort, Vector3(0, 0, 500));
    escort.health = 0.0f;
    // Past the same 10 s as for an enemy, so the escort does go through removal, but without a
    // kill.
    b.Seconds(10.5f);
    EXPECT_FALSE(escort.GetGameObject().IsActiveSelf());
    EXPECT_EQ(gm.GetKillCount(), 0);
}

TEST(GameMatch, AdvertFlagIsStoredOnceAfterSixtySeconds) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    // Puts the clock right on the limit instead of playing a minute. The next frame's check still
    // sees 60, and the frames after it carry the clock past.
    gm.matchTime = 60.0f;
    b.Frame();
    EXPECT_FALSE(PlayerPrefs::HasKey("SHOW_AD")) << "60 s exactly is not past 60";
    b.Frames(5);
    EXPECT_TRUE(PlayerPrefs::HasKey("SHOW_AD"));
    EXPECT_EQ(Log::Count("[GameManager] played enough to show ads."), 1);
    // The clock is still past 60 here, so only the match's own memory of having stored the flag
    // can stop a second write.
    PlayerPrefs::DeleteKey("SHOW_AD");
    b.Frames(5);
    EXPECT_FALSE(PlayerPrefs::HasKey("SHOW_AD")) << "stored at most once per match";
}

TEST(GameMatch, EscapePausesTheClockAndResumes) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    // A countdown above zero has room to fall, so one that kept running through the pause would
    // show.
    gm.escortCountDown = 10.0f;
    // The key is down for a single frame, which makes one press and so one toggle.
    b.input.keys[static_cast<int>(KeyCode::Escape)] = true;
    b.Frame();
    b.input.keys[static_cast<int>(KeyCode::Escape)] = false;
    EXPECT_TRUE(gm.IsGamePaused());
    EXPECT_EQ(Time::GetTimeScale(), 0.0f);
    // Read after the pausing frame, so whatever that frame added is already in. With a time scale
    // of 0 the later values can be compared exactly.
    const float clock = gm.GetMatchTime();
    const float countDown = gm.GetEscortCountDown();
    b.Frames(30);
    EXPECT_EQ(gm.GetMatchTime(), clock);
    EXPECT_EQ(gm.GetEscortCountDown(), countDown);
    b.input.keys[static_cast<int>(KeyCode::Escape)] = true;
    b.Frame();
    b.input.keys[static_cast<int>(KeyCode::Escape)] = false;
    EXPECT_FALSE(gm.IsGamePaused());
    EXPECT_EQ(Time::GetTimeScale(), 1.0f);
    b.Frames(2);
    EXPECT_GT(gm.GetMatchTime(), clock);
}

// The results start once, pay the credits after the death shot and return to the menu.
TEST(GameMatch, EndOfMatchStartsTheResultsOnceAndPays) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    // These three values are the inputs of the credit estimate, which gives 311 for them.
    gm.matchScore = 1234;
    gm.killCount = 7;
    gm.matchTime = 300.0f;
    PlayerPrefs::SetInt("HIGHEST_SCORE", 1000);
    // Far more damage than is left: health must stop at 0 and not go below it.
    b.Plane().ApplyDamage(999);
    EXPECT_EQ(b.Plane().health, 0.0f);
    // Sixty frames with the player down give the end of the match sixty chances to start again;
    // the log must still show one.
    b.Frames(60);
    EXPECT_EQ(Log::Count("[GameManager] game ended."), 1);
    EXPECT_TRUE(gm.showingResults);
    EXPECT_EQ(gm.GetMatchTime(), 300.0f) << "the clock stops with the player";
    EXPECT_TRUE(CameraControl::Instance->IsCinematic()) << "the death shot runs";
    // The rest of the death shot, the panel opening and the typed lines.
    b.Seconds(7.5f);
    EXPECT_FALSE(PlayerPrefs::HasKey("MY_CREDITS")) << "the credits wait for a tap";
    b.Tap();
    b.Seconds(4.5f);
    EXPECT_TRUE(Log::Contains("[GameManager] earned 311 credits: 311"));
    EXPECT_EQ(PlayerPrefs::GetInt("MY_CREDITS"), 311);
    // The second tap leaves the results, and the wait covers the scene change.
    b.Tap();
    b.Seconds(1.1f);
    ASSERT_NE(b.engine.GetScene(), nullptr);
    EXPECT_EQ(b.engine.GetScene()->GetIndex(), 1);
    EXPECT_EQ(GameManager::Instance, nullptr) << "the singleton clears with its scene";
    EXPECT_EQ(Player::Instance, nullptr);
}

TEST(GameMatch, SubmitCreditsAddsToTheBalanceAndStoresOnlyABetterScore) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    // No balance is stored yet, so a missing key counts as 0 and the sum is 150; the next call
    // makes it 175.
    gm.SubmitCredits(150);
    EXPECT_EQ(PlayerPrefs::GetInt("MY_CREDITS"), 150);
    EXPECT_TRUE(Log::Contains("[GameManager] earned 150 credits: 150"));
    gm.SubmitCredits(25);
    EXPECT_EQ(PlayerPrefs::GetInt("MY_CREDITS"), 175);
    EXPECT_FALSE(PlayerPrefs::HasKey("HIGHEST_SCORE")) << "a score of 0 equals the best of 0";

    // Only the field is set and the store still has no key, so the comparison is against the best
    // held by the manager.
    gm.highestScore = 400;
    gm.matchScore = 400;
    // With zero credits the balance stays the same and only the score part of the call matters.
    gm.SubmitCredits(0);
    EXPECT_FALSE(PlayerPrefs::HasKey("HIGHEST_SCORE")) << "an equal score does not replace the best";
    gm.matchScore = 401;
    gm.SubmitCredits(0);
    EXPECT_EQ(PlayerPrefs::GetInt("HIGHEST_SCORE"), 401);
    EXPECT_TRUE(Log::Contains("[GameManager] new high score: 401"));
    EXPECT_EQ(gm.GetHighestScore(), 400) << "the best from before the match is kept for the results";
}

TEST(GameMatch, CreditEstimateDropsTheScoreRemainderAndRoundsHalvesToEven) {
    EXPECT_FLOAT_EQ(GameHUD::EstimateCredits(1234, 7, 300.0f), 311.0f);
    EXPECT_FLOAT_EQ(GameHUD::EstimateCredits(4, 0, 0.0f), 0.0f);
    // A time of 125 s is worth 12.5 and 135 s is worth 13.5. Halves go to the even neighbour,
    // giving 12 and 14, where rounding halves up would give 13 and 14.
    EXPECT_EQ(std::nearbyint(GameHUD::EstimateCredits(0, 0, 125.0f)), 12.0f);
    EXPECT_EQ(std::nearbyint(GameHUD::EstimateCredits(0, 0, 135.0f)), 14.0f);
}

TEST(GameMatch, StoredSettingsAreAppliedAtTheStart) {
    TinyBattle b;
    // The store is filled before Start, which is when the match reads it. The subtitle key is left
    // out on purpose, so that setting must stay at its default.
    PlayerPrefs::SetInt("LANG_RADIO", 2);
    PlayerPrefs::SetInt("HIGHEST_SCORE", 777);
    PlayerPrefs::SetFloat("GAME_VOL", 0.5f);
    b.Start();
    EXPECT_EQ(b.Gm().radioLanguage, GameManager::Language::japanese);
    EXPECT_EQ(b.Gm().subtitleLanguage, GameManager::Language::english);
    EXPECT_EQ(b.Gm().GetHighestScore(), 777);
    float db = 0.0f;
    ASSERT_TRUE(b.audio.GetMixer().GetFloat("GameVol", db));
    // std::log is the natural logarithm, so 0.5 comes to about -13.86; a base-10 logarithm would
    // give about -6.02 and fail here.
    EXPECT_NEAR(db, 20.0f * std::log(0.5f), 1e-4f);
    EXPECT_EQ(Application::GetTargetFrameRate(), 60);
}

// A damaged store (a value out of range, or of another type) must not turn into
// a language or a graphics level the game has no table for: the match keeps its
// own defaults, as when the key is absent, and agrees with what the menu shows.
TEST(GameMatch, InvalidStoredChoicesKeepTheDefaults) {
    // Each case carries its own way of writing the value, because the wrong type is as much a part
    // of the test as the wrong number.
    const struct {
        const char* what;
        std::function<void(const char*)> store;
    } cases[] = {
        {"3, one past the last", [](const char* _k) { PlayerPrefs::SetInt(_k, 3); }},
        {"-1", [](const char* _k) { PlayerPrefs::SetInt(_k, -1); }},
        {"9", [](const char* _k) { PlayerPrefs::SetInt(_k, 9); }},
        {"the lowest int", [](const char* _k) { PlayerPrefs::SetInt(_k, std::numeric_limits<int>::min()); }},
        {"a string", [](const char* _k) { PlayerPrefs::SetString(_k, "2"); }},
        {"a float", [](const char* _k) { PlayerPrefs::SetFloat(_k, 1.0f); }},
    };
    for (const auto& c : cases) {
        TinyBattle b;
        // Start values that differ from the usual ones: a reset to english would be noticed, and
        // so would a graphics level that switches the bloom on.
        b.options.extra = [](Scene& _s) {
            GameManager* gm = _s.FindComponent<GameManager>();
            gm->radioLanguage = GameManager::Language::japanese;
            gm->subtitleLanguage = GameManager::Language::off;
            _s.Find("Main Camera")->AddComponent<Bloom>()->SetEnabled(false);
        };
        // The same bad value goes under all three keys, and before Start reads them.
        for (const char* key : {"LANG_RADIO", "LANG_SUBTITLE", "GRAPHICS_VALUE"}) c.store(key);
        b.Start();
        EXPECT_EQ(b.Gm().radioLanguage, GameManager::Language::japanese) << c.what;
        EXPECT_EQ(b.Gm().subtitleLanguage, GameManager::Language::off) << c.what;
        EXPECT_FALSE(Camera::GetMain()->GetComponent<Bloom>()->IsEnabled()) << c.what << ": performance, no bloom";
    }
}

TEST(GameMatch, RaftIsSpottedWithinFiveHundredOfThePlayersPointOnTheSea) {
    TinyBattle b;
    // A pilot well above the sea shows that the search point is dropped to height 0 and not taken
    // at the pilot's height.
    b.options.playerHeight = 300.0f;
    b.Start();
    GameManager& gm = b.Gm();
    // The flag means clear: false sets up a new search, true ends it.
    gm.SetLocateObjective(false);
    // A copy, so these positions stay usable after the manager's own objective changes.
    const GameManager::LocateObjective l = gm.GetLocateObjective();
    EXPECT_EQ(l.searchPos.y, 0.0f);
    // The raft's offset is limited on each axis separately, so it lies in a square around the
    // search point and can be up to about 1414 away at a corner.
    EXPECT_LE(std::fabs(l.locatePos.x - l.searchPos.x), 1000.0f);
    EXPECT_LE(std::fabs(l.locatePos.z - l.searchPos.z), 1000.0f);
    const float fromPlayer = Horizontal(l.searchPos, b.Pilot().GetTransform().GetPosition());
    EXPECT_GE(fromPlayer, 3000.0f - 0.01f);
    EXPECT_LT(fromPlayer, 6000.0f);
    EXPECT_EQ(gm.lifeRaft->GetTransform().GetPosition(), l.locatePos);

    // The limit itself is outside: 500 along x with no z offset is exactly 500 across the sea.
    b.Freeze(b.Plane(), l.locatePos + Vector3(500.0f, 300.0f, 0.0f));
    b.Frames(2);
    EXPECT_FALSE(gm.GetLocateObjective().spotted) << "500 away is not spotted";
    // Counting the 300 of height, the distance would be about 582, which is over 500. Being
    // spotted here shows that only x and z are used.
    b.Freeze(b.Plane(), l.locatePos + Vector3(499.0f, 300.0f, 0.0f));
    b.Frames(2);
    EXPECT_TRUE(gm.GetLocateObjective().spotted) << "499 away is spotted, whatever the height";

    const Vector3 raft = gm.lifeRaft->GetTransform().GetPosition();
    gm.SetLocateObjective(true);
    EXPECT_EQ(gm.GetLocateObjective().searchPos, Vector3::zero());
    EXPECT_EQ(gm.lifeRaft->GetTransform().GetPosition(), raft) << "clearing leaves the raft where it was";
}

TEST(GameMatch, ToggleWarshipsSetsAllToTheOppositeOfTheFirst) {
    TinyBattle b;
    b.Start();
    GameManager& gm = b.Gm();
    // One ship is made to disagree with the first. Flipping each ship by itself would bring this
    // one back on, while following the first turns all of them off.
    gm.warshipCache[2]->GetGameObject().SetActive(false);
    gm.ToggleWarships();
    for (Warship* ship : engine::Live(gm.warshipCache)) EXPECT_FALSE(ship->GetGameObject().IsActiveSelf());
    // The first ship is now off, so this call turns every ship on.
    gm.ToggleWarships();
    for (Warship* ship : engine::Live(gm.warshipCache)) EXPECT_TRUE(ship->GetGameObject().IsActiveSelf());
}
