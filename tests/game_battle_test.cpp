// The real battle scene, headless: its build, a match flown by the autopilot,
// the end of a match asked for by time, reproducibility from a seed, and clones
// that keep to themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image_effect.h"
#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/music_player.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_calls.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ship_model_chooser.h"
#include "tests/game_fixture.h"

using namespace gametest;
namespace fs = std::filesystem;

namespace {

// The real battle, loaded at once with the run's flags; no frame has run yet.
struct BattleRun : GameScenes {
    explicit BattleRun(RunFlags _flags, uint64_t _seed = 1, const std::string& _assets = "") : GameScenes(_seed) {
        SetRunFlags(_flags);
        if (!_assets.empty()) Resources::SetAssetsRoot(_assets);
        LoadNow(2);
    }
    ~BattleRun() { SetRunFlags({}); }
};

// One line per object of a template tree: its pose, its flags and the state of the
// parts a clone drives (sounds, particles, trails). Floats in hex, so any write shows.
void DescribeTree(const Transform& _t, const std::string& _path, std::vector<std::string>& _out) {
    const GameObject& o = _t.GetGameObject();
    std::ostringstream line;
    line << std::hexfloat << _path << " active=" << o.IsActiveSelf();
    for (Vector3 v : {_t.GetLocalPosition(), _t.GetLocalEulerAngles(), _t.GetLocalScale()})
        line << " (" << v.x << " " << v.y << " " << v.z << ")";
    for (const auto& c : o.GetComponents()) {
        line << " | enabled=" << c->IsEnabled();
        if (const auto* a = dynamic_cast<const AudioSource*>(c.get()))
            line << " playing=" << a->IsPlaying() << " time=" << a->GetTime() << " pitch=" << a->GetPitch()
                 << " volume=" << a->GetVolume() << " oneShots=" << a->GetOneShotCount();
        if (const auto* p = dynamic_cast<const ParticleSystem*>(c.get()))
            line << " playing=" << p->IsPlaying() << " particles=" << p->GetParticleCount();
        if (const auto* r = dynamic_cast<const TrailRenderer*>(c.get())) {
            const Color k = r->GetStartColor();
            line << " trail=" << k.r << " " << k.g << " " << k.b << " " << k.a << " width=" << r->GetWidthMultiplier()
                 << " points=" << r->GetPositionCount();
        }
    }
    _out.push_back(line.str());
    for (int i = 0; i < _t.GetChildCount(); ++i) {
        const Transform& child = *_t.GetChild(i);
        DescribeTree(child, _path + "/" + child.GetGameObject().GetName(), _out);
    }
}

std::vector<std::string> DescribeTemplates(const GameManager& _gm) {
    std::vector<const GameObject*> roots = {_gm.bulletTemplate.Get(), _gm.warshipTemplate.Get(),
                                            _gm.enemyAirplaneTemplate.Get(), _gm.escortPlaneTemplate.Get(),
                                            _gm.waterSplashMedTemplate.Get()};
    for (const GameObject* model : Live(_gm.airplaneTemplates)) roots.push_back(model);
    std::vector<std::string> lines;
    for (const GameObject* root : roots)
        if (root) DescribeTree(root->GetTransform(), root->GetName(), lines);
    return lines;
}

// One sound of a mix: a clip at a gain, from `_start` seconds in; a loop wraps.
struct Layer {
    const AudioClip* clip = nullptr;
    float gain = 0.0f;
    double start = 0.0;
    bool loop = false;
};

// The highest sample of the layers summed into one channel over `_seconds`,
// as the sound device adds them: at the highest rate among the clips, each
// clip read at its own rate (the nearest sample; the music has a lower rate).
float MixedPeak(const std::vector<Layer>& _layers, double _seconds) {
    int rate = 0;
    for (const Layer& layer : _layers) {
        EXPECT_EQ(layer.clip->GetChannels(), 1) << layer.clip->GetName();
        rate = std::max(rate, layer.clip->GetFrequency());
    }
    const auto count = static_cast<size_t>(_seconds * rate);
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / rate;
        float sum = 0.0f;
        for (const Layer& layer : _layers) {
            const std::vector<int16_t>& data = layer.clip->GetData();
            size_t at = static_cast<size_t>((layer.start + time) * layer.clip->GetFrequency());
            if (layer.loop) at %= data.size();
            if (at < data.size()) sum += layer.gain * static_cast<float>(data[at]) / 32768.0f;
        }
        peak = std::max(peak, std::fabs(sum));
    }
    return peak;
}

}  // namespace

// A clone wired to its template by mistake (a reference that was not pointed into the
// copy) would spin the template's rotors, play its sounds or its smoke: the template
// trees must read exactly as built after a fight up close and a death.
TEST(GameBattle, ClonesInPlayNeverActOnTheirTemplates) {
    BattleRun run({});
    const GameManager& gm = *GameManager::Instance;
    const std::vector<std::string> built = DescribeTemplates(gm);
    ASSERT_GT(built.size(), 20u);
    run.Frame();

    GameManager::Instance->SummonAirEnemy(1);
    EnemyPlane* enemy = nullptr;
    for (EnemyPlane* e : Live(gm.enemyAirplaneCache))
        if (e->GetGameObject().IsActiveSelf()) enemy = e;
    ASSERT_NE(enemy, nullptr);
    const Airplane& own = *Player::Instance->GetMyPlane();
    // Untouchable, so the fight can go on up close without ending the match.
    std::vector<Collider*> shields;
    own.GetGameObject().GetComponentsInChildren(shields, true);
    for (Collider* c : shields) c->SetEnabled(false);
    Airplane& plane = *enemy->GetComponent<Airplane>();
    enemy->GetTransform().SetPosition(own.GetTransform().GetPosition() + own.GetTransform().Forward() * 150.0f);
    for (int i = 0; i < 120; ++i) {
        own.GetMachineGun()->Fire();
        plane.GetMachineGun()->Fire();
        run.Frame();
    }
    plane.health = 0.0f;
    bool smoked = false;
    for (int i = 0; i < 60 * 60 && enemy->GetGameObject().IsActiveSelf(); ++i) {
        run.Frame();
        smoked = smoked || plane.GetGraphics()->smokeParticle->IsPlaying();
    }
    EXPECT_TRUE(smoked) << "the clone's own smoke plays at its death";
    EXPECT_FALSE(enemy->GetGameObject().IsActiveSelf()) << "the enemy fell, sank and left play";

    ASSERT_EQ(run.SceneIndex(), 2);
    const std::vector<std::string> after = DescribeTemplates(gm);
    ASSERT_EQ(after.size(), built.size());
    for (size_t i = 0; i < built.size(); ++i) EXPECT_EQ(after[i], built[i]) << "a template changed in play";
}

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

TEST(GameBattle, RadioLoadsEveryShippedNoiseBurst) {
    const fs::path assets = ShippedAssets();
    int shipped = 0;
    while (fs::exists(assets / "sounds" / ("radio_break_" + std::to_string(shipped) + ".ogg"))) ++shipped;
    BattleRun run({}, 1, assets.string());
    ASSERT_NE(RadioCalls::Instance, nullptr);
    EXPECT_GE(shipped, 4);
    EXPECT_EQ(RadioCalls::Instance->radioBreaks.size(), static_cast<size_t>(shipped));
    for (const auto& burst : RadioCalls::Instance->radioBreaks) EXPECT_FALSE(burst->IsEmpty());
}

// The loudest moment a battle makes: a hit on the player's aircraft (an impact
// and a ricochet over it) while its guns fire over the engine and the music.
// A centred sound reaches each channel of a stereo output 3 dB down, so the
// one-channel sum may reach 1.26 for a peak of -1 dBFS; every pairing of the
// shipped clips, at any phase of the loops, must stay under it.
TEST(GameBattle, AHitTakenWhileFiringPeaksBelowFullScale) {
    BattleRun run({}, 1, ShippedAssets().string());
    const auto musicPlays = [] {
        const MusicPlayer* player = MusicPlayer::Instance;
        return player && player->audioSource && player->audioSource->IsPlaying();
    };
    for (int i = 0; i < 120 && !musicPlays(); ++i) run.Frame();
    ASSERT_TRUE(musicPlays());
    const GameManager& gm = *GameManager::Instance;
    const Airplane& player = *Player::Instance->GetMyPlane();
    const AudioSource& engine = *player.GetGraphics()->engineSound;
    const AirplaneMachineGun& gun = *player.GetMachineGun();
    const AudioSource& music = *MusicPlayer::Instance->audioSource;
    const float hit = gm.localBattleSound->GetVolume();
    const double skipped = 0.15;  // the impact starts this far in
    const float loudestOnTwoChannels = 1.26f;
    float loudest = 0.0f;
    for (const AudioClipPtr& impact : gm.bulletImpactMetalClips)
        for (const AudioClipPtr& ricochet : gm.bulletRicochet)
            for (double phase = 0.0; phase < 1.0; phase += 0.125) {
                loudest = std::max(loudest, MixedPeak({{impact.get(), hit, skipped},
                                                       {ricochet.get(), hit},
                                                       {gun.machineGunClips[0].get(), gun.machineGunSound->GetVolume(), phase, true},
                                                       {engine.GetClip().get(), engine.GetVolume(), 3.0 * phase, true},
                                                       {music.GetClip().get(), music.GetVolume(), 7.0 * phase, true}},
                                                      0.4));
            }
    EXPECT_LT(loudest, loudestOnTwoChannels) << "the one-channel sum peaks at " << 20.0f * std::log10(loudest) << " dB";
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
    run.Frame();
    // Only fights bring enemies; which mission comes first is the seed's draw.
    GameManager::Instance->forceMission = GameMissions::MissionType::fight;
    int mostKills = 0;
    for (int i = 0; i < 60 * 120; ++i) {
        run.Frame();
        if (GameManager::Instance) mostKills = std::max(mostKills, GameManager::Instance->GetKillCount());
    }
    EXPECT_GE(mostKills, 1) << "two minutes of autopilot should bring an enemy down";
}

// Matches of an engine that is gone never count towards a later one's summary,
// whether the later engine runs the game's own scenes or a battle built by hand.
TEST(GameBattle, ANewRunCountsNoKillsOfAnEarlierOne) {
    const auto flyAKill = [] {
        BattleRun earlier({.autopilot = true});
        earlier.Frame();
        GameManager::Instance->forceMission = GameMissions::MissionType::fight;
        for (int i = 0; i < 60 * 120 && GetRunSummary().kills == 0; ++i) earlier.Frame();
        ASSERT_GE(GetRunSummary().kills, 1) << "the earlier run needs a kill to leak";
    };
    flyAKill();
    {
        BattleRun run({});
        run.Frame();
        const RunSummary summary = GetRunSummary();
        EXPECT_EQ(summary.kills, 0) << "a new run of the game's scenes";
        EXPECT_EQ(summary.score, 0) << "a new run of the game's scenes";
    }
    flyAKill();
    TinyBattle tiny;
    tiny.Start();
    EXPECT_EQ(GetRunSummary().kills, 0) << "a battle built by hand";
    EXPECT_EQ(GetRunSummary().score, 0) << "a battle built by hand";
}

TEST(GameBattle, EndAfterLosesTheAircraftAndTheResultsPayAndReturn) {
    BattleRun run({.autopilot = false, .endAfter = 20.0f});
    int frame = 0;
    while (run.SceneIndex() == 2 && frame < 60 * 60) {
        // A tap a second: the results move on at the first tap after their statistics.
        if (frame % 60 == 0) run.Tap(Vector2(640, 360));
        else run.Frame();
        frame += frame % 60 == 0 ? 2 : 1;
    }
    EXPECT_EQ(run.SceneIndex(), 1);
    EXPECT_EQ(Log::Count("[GameManager] game ended."), 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("MY_CREDITS"));
    EXPECT_GE(PlayerPrefs::GetInt("MY_CREDITS"), 2) << "20 s of flight pay at least 2";
    EXPECT_FALSE(PlayerPrefs::HasKey("SHOW_AD")) << "a match of 20 s is too short for an advert";
    // Death shot 5 s, panel 1 s, lines 2 s, a tap, fades 1 s, count-up 3 s, a tap, 1 s out.
    EXPECT_NEAR(frame / 60.0f, 20.0f + 14.0f, 2.0f);
    // The menu's start flies the next battle half a second later.
    run.Frame();
    ASSERT_NE(MainMenu::Instance, nullptr);
    MainMenu::Instance->StartGame();
    for (int i = 0; i < 40; ++i) run.Frame();
    EXPECT_EQ(run.SceneIndex(), 2);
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
