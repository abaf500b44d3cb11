/*
 * Runs a battle from its first frame to its results and hands out the objects that take part in
 * it. Awake publishes the manager, then Start reads the stored settings and fills the bullet,
 * warship and enemy lists, which hold nothing before that. Each Update turns the pause flag into
 * the time scale and advances the match clock while the player lives; afterwards it starts the
 * results instead. Calls from elsewhere bring pooled aircraft into play around the player, take
 * bullets from the ring and set the raft to look for. Credits and the best score go to
 * PlayerPrefs.
 */
#include "game/core/game_manager.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/fixed_text.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/scene/scene.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "game/core/game_utility.h"
#include "game/frontend/comfort_settings.h"
#include "game/flight/airplane.h"
#include "game/flight/bullet.h"
#include "game/flight/enemy_plane.h"
#include "game/flight/escort_airplane.h"
#include "game/flight/player.h"
#include "game/flight/warship.h"
#include "game/view/camera_control.h"
#include "game/view/custom_cam_rain_effect.h"
#include "game/view/game_hud.h"

using engine::PlayerPrefs;
using engine::Vector3;

GameManager* GameManager::Instance = nullptr;

engine::Camera* GameManager::GetActiveCamera() const { return cam.Get(); }

EscortAirplane* GameManager::GetEscortPlane() const { return escortPlane.Get(); }

namespace {

// A stored language replaces the designer's; an invalid one leaves it.
GameManager::Language StoredLanguage(const char* _key, GameManager::Language _designer) {
    return static_cast<GameManager::Language>(
        GameUtility::GetStoredChoice(_key, GameUtility::LANGUAGE_COUNT, static_cast<int>(_designer)));
}

}  // namespace

void GameManager::Awake() {
    Instance = this;
    radioLanguage = StoredLanguage(GameUtility::LANG_RADIO, radioLanguage);
    subtitleLanguage = StoredLanguage(GameUtility::LANG_SUBTITLE, subtitleLanguage);
}

void GameManager::OnDestroy() {
    // A newer manager may already have put itself in Instance; the check keeps this one's removal
    // from wiping out that pointer.
    if (Instance == this) Instance = nullptr;
}

void GameManager::Start() {
    engine::Application::SetTargetFrameRate(60);
    // The battery saver halves drawing only; the match runs on its fixed step.
    ComfortSettings::Load().ApplyFrameRate();
    cam = engine::Camera::GetMain();
    if (PlayerPrefs::HasKey(GameUtility::HIGHEST_SCORE_KEY))
        highestScore = PlayerPrefs::GetInt(GameUtility::HIGHEST_SCORE_KEY);
    // Needs `cam` from above: with no camera, the bloom setting is skipped.
    ApplyStoredSettings();
    // Even this clearing call takes random draws, so moving it among the start steps would change
    // what later draws give.
    SetLocateObjective(true);
    SetupWeaponResources();
    LoadWarships();
    LoadEnemyAirplanes();
}

// A volume with no stored key leaves the mixer at its own level. Bloom is only ever switched on
// here: without quality graphics the camera's effect keeps the state the scene gave it.
void GameManager::ApplyStoredSettings() {
    engine::Camera* camera = cam.Get();
    if (audioMixer && PlayerPrefs::HasKey(GameUtility::GAME_VOL))
        audioMixer->SetFloat("GameVol", GameUtility::VolumeToDecibels(PlayerPrefs::GetFloat(GameUtility::GAME_VOL)));
    if (audioMixer && PlayerPrefs::HasKey(GameUtility::MUSIC_VOL))
        audioMixer->SetFloat("MusicVol", GameUtility::VolumeToDecibels(PlayerPrefs::GetFloat(GameUtility::MUSIC_VOL)));
    if (GameUtility::IsQualityGraphics() && camera) {
        if (engine::Bloom* bloom = camera->GetComponent<engine::Bloom>()) bloom->SetEnabled(true);
    }
}

void GameManager::Update() {
    const float dt = engine::Time::DeltaTime();
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) pauseGame = !pauseGame;
    // Written every frame, so a time scale set elsewhere lasts only until the next Update. `dt`
    // was read before this, so a pause pressed now does not alter this frame's step.
    engine::Time::SetTimeScale(pauseGame ? 0.0f : 1.0f);
    // Tests the clock as the previous frame left it, and the flag limits the write and the log
    // line to once a match.
    if (matchTime > PLAYED_ENOUGH_TIME && !playedLongEnough) {
        playedLongEnough = true;
        PlayerPrefs::SetInt(GameUtility::SHOW_AD, 1);
        engine::Log::Raw("[GameManager] played enough to show ads.");
    }
    const Airplane* player = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    // A missing player counts as a lost one: the clock stops and the match ends. This branch is
    // taken again on every later frame, which is why EndMatchOnce keeps its own latch.
    if (player && player->health > 0.0f) matchTime += dt;
    else EndMatchOnce();
    // Nothing stops this at zero; it runs on into negative values until SummonEscortPlane sets it
    // to 120 or ResetEscort to 0.
    escortCountDown -= dt;
    SpotLifeRaft();
    if (rainSound && CameraControl::Instance) {
        if (const CustomCamRainEffect* rain = CameraControl::Instance->GetRainEffect()) rainSound->SetVolume(rain->strength);
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::BackQuote)) debug = !debug;
}

void GameManager::EndMatchOnce() {
    if (showingResults) return;
    // Set before the HUD is looked up, so a match that ends without a HUD is still over and shows
    // no results later.
    showingResults = true;
    if (GameHUD::Instance) StartRoutine(GameHUD::Instance->ShowGameResults());
    engine::Log::Raw("[GameManager] game ended.");
}

// The raft counts as found within 500 units of the player's point on the sea.
void GameManager::SpotLifeRaft() {
    LocateObjective& l = locateObjective;
    // A zero searchPos stands for no target, which is what SetLocateObjective leaves after a
    // reset. Once spotted, the raft stays so until a new objective replaces this one.
    if (l.searchPos == Vector3::zero() || l.spotted) return;
    const Vector3 player = PlayerPosition();
    if (Vector3::Distance(l.locatePos, Vector3(player.x, 0.0f, player.z)) < SPOT_DISTANCE) l.spotted = true;
}

// Every call adds its credits again, so it must run once per match. `highestScore` is not changed
// here: after a record it still holds the earlier best.
void GameManager::SubmitCredits(int _credits) {
    const int balance = PlayerPrefs::HasKey(GameUtility::CREDITS_KEY) ? PlayerPrefs::GetInt(GameUtility::CREDITS_KEY) : 0;
    const int newBalance = GameUtility::AddCredits(balance, _credits);
    PlayerPrefs::SetInt(GameUtility::CREDITS_KEY, newBalance);
    engine::Log::Raw(engine::FixedText<80>("[GameManager] earned ", _credits, " credits: ", newBalance));
    if (matchScore > highestScore) {
        PlayerPrefs::SetInt(GameUtility::HIGHEST_SCORE_KEY, matchScore);
        engine::Log::Raw(engine::FixedText<64>("[GameManager] new high score: ", matchScore));
    }
}

void GameManager::QuitGame() { GameUtility::SwitchScene(1); }

Vector3 GameManager::PlayerPosition() const {
    // With no player the origin stands in, and the spawners then place their circles around it.
    return Player::Instance ? Player::Instance->GetTransform().GetPosition() : Vector3::zero();
}

// ---- Pools and spawners -------------------------------------------------------

void GameManager::SetupWeaponResources() {
    bulletCache.clear();
    bulletCache.reserve(BULLET_POOL_SIZE);
    const engine::GameObject* model = bulletTemplate.Get();
    // Without a template the ring stays empty and GetBullet returns null, so its callers must
    // allow for that.
    if (!model) return;
    engine::Transform* parent = bulletPoolParent ? &bulletPoolParent->GetTransform() : nullptr;
    for (int i = 0; i < BULLET_POOL_SIZE; ++i) {
        engine::GameObject* copy = GetGameObject().GetScene().Instantiate(*model, parent);
        Bullet* bullet = copy->GetComponent<Bullet>();
        copy->SetActive(false);
        if (bullet) bulletCache.push_back(bullet);
    }
}

// One index step round the ring: the first bullet of a match is entry 1.
Bullet* GameManager::GetBullet() {
    if (bulletCache.empty()) return nullptr;
    ++curBullet;
    // With 300 bullets, index 299 steps to 300, which is past the last entry and wraps to 0. A
    // bullet therefore comes round again after 300 calls.
    if (curBullet > static_cast<int>(bulletCache.size()) - 1) curBullet = 0;
    return bulletCache[static_cast<size_t>(curBullet)].Get();
}

void GameManager::LoadWarships() {
    warshipCache.clear();
    const engine::GameObject* model = warshipTemplate.Get();
    if (!model) return;
    // A negative count cast straight to size_t would become a huge number and make reserve throw;
    // the loop below already treats it as none.
    warshipCache.reserve(static_cast<size_t>(warshipCount > 0 ? warshipCount : 0));
    for (int i = 0; i < warshipCount; ++i) {
        engine::GameObject* copy = GetGameObject().GetScene().Instantiate(*model);
        Warship* ship = copy->GetComponent<Warship>();
        if (!ship) continue;
        // Unlike bullets and enemies, the ships are not switched off after loading; they are
        // placed at once.
        ship->Reposition();
        warshipCache.push_back(ship);
    }
}

void GameManager::LoadEnemyAirplanes() {
    enemyAirplaneCache.clear();
    enemyAirplaneCache.reserve(ENEMY_POOL_SIZE);
    engine::Scene& scene = GetGameObject().GetScene();
    const engine::GameObject* enemyModel = enemyAirplaneTemplate.Get();
    // The template is tested in the loop condition rather than by an early return, so a scene
    // without enemies still gets its escort below.
    for (int i = 0; enemyModel && i < ENEMY_POOL_SIZE; ++i) {
        engine::GameObject* copy = scene.Instantiate(*enemyModel);
        EnemyPlane* enemy = copy->GetComponent<EnemyPlane>();
        copy->SetActive(false);
        Airplane* plane = copy->GetComponent<Airplane>();
        // A copy lacking either component stays inactive in the scene and never joins the pool.
        if (!enemy || !plane) continue;
        plane->SetupPlane();
        enemyAirplaneCache.push_back(enemy);
        // The HUD is told of each aircraft only here, so it must exist by the time Start runs.
        if (GameHUD::Instance) GameHUD::Instance->RegisterTarget(plane);
    }
    const engine::GameObject* escortModel = escortPlaneTemplate.Get();
    if (!escortModel) return;
    engine::GameObject* copy = scene.Instantiate(*escortModel);
    escortPlane = copy->GetComponent<EscortAirplane>();
    if (Airplane* plane = copy->GetComponent<Airplane>()) plane->SetupPlane();
    copy->SetActive(false);
}

// Takes inactive aircraft in pool order and stops early when they run out: with 7 of 10 in play, a
// request for 5 brings in 3. Position and setup come before activation, so a reused aircraft does
// not appear where it last was.
void GameManager::SummonAirEnemy(int _amount) {
    int n = 0;
    for (EnemyPlane* enemy : engine::Live(enemyAirplaneCache)) {
        if (n >= _amount) break;
        engine::GameObject& object = enemy->GetGameObject();
        if (object.IsActiveSelf()) continue;
        const float radius = static_cast<float>(engine::Random::Range(4000, 8000));
        object.GetTransform().SetPosition(GameUtility::GetRandomPosEdge(PlayerPosition(), radius));
        if (Airplane* plane = object.GetComponent<Airplane>()) plane->SetupPlane();
        object.SetActive(true);
        ++n;
    }
}

void GameManager::DestroyAirEnemies() {
    for (EnemyPlane* enemy : engine::Live(enemyAirplaneCache)) {
        if (!enemy->GetGameObject().IsActiveSelf()) continue;
        if (Airplane* plane = enemy->GetComponent<Airplane>()) plane->health = 0.0f;
    }
}

void GameManager::SummonEscortPlane() {
    // The countdown restarts even when there is no escort to send. An escort already in play is
    // not left alone: it is moved and set up afresh.
    escortCountDown = ESCORT_DURATION;
    if (!escortPlane) return;
    engine::GameObject& object = escortPlane->GetGameObject();
    const float radius = static_cast<float>(engine::Random::Range(3000, 4000));
    object.GetTransform().SetPosition(GameUtility::GetRandomPosEdge(PlayerPosition(), radius));
    if (Airplane* plane = object.GetComponent<Airplane>()) plane->SetupPlane();
    object.SetActive(true);
}

// An aircraft shot down still counts until it has been removed from the sea.
int GameManager::GetAirEnemyCount(bool _alive) const {
    int count = 0;
    for (const EnemyPlane* enemy : engine::Live(enemyAirplaneCache)) {
        if (!enemy->GetGameObject().IsActiveSelf()) continue;
        const Airplane* plane = enemy->GetComponent<Airplane>();
        if (_alive && plane && plane->health < 0.0f) continue;
        ++count;
    }
    return count;
}

// Both draws are made even when clearing, so the random sequence does not depend on it.
void GameManager::SetLocateObjective(bool _reset) {
    const float radius = static_cast<float>(engine::Random::Range(3000, 6000));
    const Vector3 edge = GameUtility::GetRandomPosEdge(PlayerPosition(), radius);
    const Vector3 jitter = GameUtility::GetVector3Jitter(Vector3(1000.0f, 0.0f, 1000.0f));
    LocateObjective objective;
    // On a reset the raft object stays where it was; only the objective is cleared. Otherwise the
    // raft lies off the search point by the jitter, so searchPos is only a rough guide to it.
    if (!_reset) {
        objective.searchPos = Vector3(edge.x, 0.0f, edge.z);
        objective.locatePos = objective.searchPos + jitter;
        if (lifeRaft) lifeRaft->GetTransform().SetPosition(objective.locatePos);
    }
    locateObjective = objective;
}

void GameManager::SoundBulletImpact() {
    engine::AudioSource* sound = localBattleSound.Get();
    if (!sound) return;
    if (!bulletImpactMetalClips.empty()) {
        // Relies on Range leaving out its upper bound: with 3 clips, k is 0, 1 or 2.
        const int k = engine::Random::Range(0, static_cast<int>(bulletImpactMetalClips.size()));
        sound->SetClip(bulletImpactMetalClips[static_cast<size_t>(k)]);
        sound->Play();
        // Moves playback 0.15 seconds into the clip, and so has to follow the choice of clip.
        sound->SetTime(0.15f);
    }
    // The draw stands before the test for clips, so it is made on every hit that gets this far,
    // whether or not there are ricochet sounds.
    if (engine::Random::Range(0, 2) == 1 && !bulletRicochet.empty()) {
        const int k = engine::Random::Range(0, static_cast<int>(bulletRicochet.size()));
        sound->PlayOneShot(bulletRicochet[static_cast<size_t>(k)], 1.0f);
    }
}

void GameManager::ToggleWarships() {
    const Warship* first = warshipCache.empty() ? nullptr : warshipCache.front().Get();
    if (!first) return;
    // The first ship decides for all, so ships in mixed states end up alike. If that first entry
    // is gone, nothing is toggled.
    const bool show = !first->GetGameObject().IsActiveSelf();
    for (Warship* ship : engine::Live(warshipCache)) ship->GetGameObject().SetActive(show);
}
