// The real battle scene, headless: its build, a match flown by the autopilot,
// the end of a match asked for by time, and reproducibility from a seed.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/image_effect.h"
#include "game/missions/game_missions.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ship_model_chooser.h"
#include "tests/game_fixture.h"

using namespace gametest;

namespace {

struct BattleRun {
    InputState input;
    Engine engine;
    PhysicsWorld physics;
    AudioSystem audio;
    PrefsSystem prefs;

    explicit BattleRun(RunFlags _flags, uint64_t _seed = 1) {
        Log::SetEcho(false);
        Random::InitState(_seed);
        engine.AddSystem(&physics);
        engine.AddSystem(&audio);
        engine.AddSystem(&prefs);
        SetRunFlags(_flags);
        RegisterGameScenes(engine);
        Input::BeginFrame(input);
        engine.LoadScene(2);
    }
    ~BattleRun() {
        engine.UnloadScene();
        SetRunFlags({});
    }
    void Frame() {
        Input::BeginFrame(input);
        engine.RunFrame(1.0 / 60.0);
    }
    int SceneIndex() const { return engine.GetScene() ? engine.GetScene()->GetIndex() : -1; }
};

}  // namespace

TEST(GameBattle, SceneHoldsTheFleetThePoolsAndTheTypedModels) {
    BattleRun run({});
    run.Frame();
    GameManager& gm = *GameManager::Instance;
    EXPECT_EQ(gm.warshipCache.size(), 16u);
    int carriers = 0;
    for (Warship* ship : engine::Live(gm.warshipCache)) {
        const ShipModelChooser* chooser = ship->GetComponent<ShipModelChooser>();
        ASSERT_NE(chooser, nullptr);
        carriers += chooser->carrier->IsActiveSelf() ? 1 : 0;
        EXPECT_NE(chooser->carrier->IsActiveSelf(), chooser->destroyer->IsActiveSelf());
        EXPECT_EQ(ship->GetTransform().GetPosition().y, 0.0f);
    }
    EXPECT_EQ(carriers, 4);
    ASSERT_EQ(gm.bulletCache.size(), 300u);
    EXPECT_EQ(gm.bulletCache[0]->GetGameObject().GetTag(), "Bullet");
    Airplane& player = *Player::Instance->GetMyPlane();
    EXPECT_EQ(player.airplaneType, AircraftType::Mitsubishi_A6M_Zero);
    ASSERT_NE(player.GetMachineGun(), nullptr);
    EXPECT_GE(player.GetMachineGun()->gunPoints.size(), 1u);
    EXPECT_NE(player.GetMachineGun()->gunOverHeatSound, nullptr);
    EXPECT_NE(Player::Instance->paintMaterial, nullptr);
    EXPECT_GE(Player::Instance->paintTextures.size(), 5u);
    Airplane& enemy = *gm.enemyAirplaneCache[0]->GetComponent<Airplane>();
    EXPECT_EQ(enemy.airplaneType, AircraftType::Grumman_F6F_Hellcat);
    EXPECT_NE(enemy.GetMachineGun(), nullptr);
    EXPECT_EQ(gm.GetEscortPlane()->GetComponent<Airplane>()->GetMachineGun(), nullptr) << "the transport carries no gun";
    EXPECT_TRUE(CameraControl::Instance->IsCinematic()) << "the match opens with the intro";
    const RunSummary summary = GetRunSummary();
    EXPECT_EQ(summary.health, 100);
    EXPECT_EQ(summary.kills, 0);
    EXPECT_EQ(summary.credits, 0);
}

TEST(GameBattle, FirstMissionComesAfterSixOrSevenSecondsAndTheLogHoldsNoStandIn) {
    BattleRun run({});
    for (int i = 0; i < 60 * 8; ++i) run.Frame();
    EXPECT_EQ(Log::Count("[Mission] starting new mission: "), 1);
    EXPECT_EQ(Log::Count("[Mission] introducing commander.."), 1);
    EXPECT_FALSE(Log::Contains("[Battle]"));
    ASSERT_NE(GameMissions::Instance, nullptr);
    EXPECT_NE(GameMissions::Instance->GetCurrentMission(), GameMissions::MissionType::none);
}

TEST(GameBattle, AutopilotShootsDownEnemies) {
    BattleRun run({.autopilot = true});
    int mostKills = 0;
    for (int i = 0; i < 60 * 120; ++i) {
        run.Frame();
        if (GameManager::Instance) mostKills = std::max(mostKills, GameManager::Instance->GetKillCount());
    }
    EXPECT_GE(mostKills, 1) << "two minutes of autopilot should bring an enemy down";
}

TEST(GameBattle, EndAfterLosesTheAircraftAndTheResultsPayAndReturn) {
    BattleRun run({.autopilot = false, .endAfter = 20.0f});
    int frame = 0;
    while (run.SceneIndex() == 2 && frame < 60 * 40) {
        run.Frame();
        ++frame;
    }
    EXPECT_EQ(run.SceneIndex(), 1);
    EXPECT_EQ(Log::Count("[GameManager] game ended."), 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("MY_CREDITS"));
    EXPECT_GE(PlayerPrefs::GetInt("MY_CREDITS"), 2) << "20 s of flight pay at least 2";
    EXPECT_FALSE(PlayerPrefs::HasKey("SHOW_AD")) << "a match of 20 s is too short for an advert";
    EXPECT_NEAR(frame / 60.0f, 20.0f + 5.0f, 0.2f);
    for (int i = 0; i < 60 * 4; ++i) run.Frame();
    EXPECT_EQ(run.SceneIndex(), 2) << "the stand-in menu flies again after 3 s";
    EXPECT_EQ(GetRunSummary().health, 100);
}

TEST(GameBattle, SameSeedFliesTheSameBattle) {
    Vector3 first, second;
    for (Vector3* out : {&first, &second}) {
        BattleRun run({.autopilot = true});
        for (int i = 0; i < 60 * 40; ++i) run.Frame();
        *out = Player::Instance->GetTransform().GetPosition();
    }
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.z, second.z);
}

TEST(GameBattle, QualityGraphicsSwitchBloomOnAndTheIntroHandsOverToTheChase) {
    BattleRun run({});
    PlayerPrefs::SetInt("GRAPHICS_VALUE", 1);
    run.Frame();
    const Bloom* bloom = Camera::GetMain()->GetComponent<Bloom>();
    ASSERT_NE(bloom, nullptr);
    EXPECT_TRUE(bloom->IsEnabled());
    EXPECT_TRUE(CameraControl::Instance->IsCinematic());
    for (int i = 0; i < 60 * 13; ++i) run.Frame();
    EXPECT_FALSE(CameraControl::Instance->IsCinematic()) << "the intro lasts about 12.25 s";
}
