// GameManager: the battle's match manager, one per battle scene (Instance).
//
// Owns the match: clock, score and counters, pause, the end of the match, the
// audio and graphics settings applied at the start, and the pools and spawners
// of everything that moves (a ring of 300 bullets, 10 enemies, the escort, the
// warships) plus the search-and-rescue target. Pools are filled once before the
// first frame and only switched active and inactive afterwards: nothing here
// creates or destroys objects during play, and the per-frame step allocates
// nothing. Random draws follow the order written in each operation.
// Log lines carry the "[GameManager] " tag.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "game/missions/game_missions.h"

namespace engine {
class AudioMixer;
class AudioSource;
class Camera;
}  // namespace engine

class Warship;
class Bullet;
class EnemyPlane;
class EscortAirplane;

class GameManager : public engine::Component {
public:
    enum class Language { off = 0, english = 1, japanese = 2 };

    struct LocateObjective {
        bool spotted = false;
        engine::Vector3 searchPos;
        engine::Vector3 locatePos;
    };

    static constexpr int BULLET_POOL_SIZE = 300;
    static constexpr int ENEMY_POOL_SIZE = 10;
    static constexpr float ESCORT_DURATION = 120.0f;
    static constexpr float SPOT_DISTANCE = 500.0f;
    static constexpr float PLAYED_ENOUGH_TIME = 60.0f;

    static GameManager* Instance;

    GameMissions::MissionType forceMission = GameMissions::MissionType::none;
    bool startWithIntro = true;
    Language radioLanguage = Language::english;
    Language subtitleLanguage = Language::english;
    engine::Ref<engine::Camera> cam;
    float flightHeight = 100.0f;
    int warshipCount = 16;
    engine::Ref<engine::GameObject> warshipTemplate;
    std::vector<engine::Ref<Warship>> warshipCache;
    engine::Ref<engine::GameObject> bulletTemplate;
    engine::Ref<engine::GameObject> bulletPoolParent;
    std::vector<engine::Ref<Bullet>> bulletCache;
    int curBullet = 0;
    engine::Ref<engine::GameObject> enemyAirplaneTemplate;
    std::vector<engine::Ref<EnemyPlane>> enemyAirplaneCache;
    std::vector<engine::Ref<engine::GameObject>> airplaneTemplates;
    engine::Ref<engine::GameObject> waterSplashMedTemplate;
    engine::Ref<engine::AudioSource> localBattleSound;
    std::vector<engine::AudioClipPtr> bulletImpactMetalClips;
    std::vector<engine::AudioClipPtr> bulletRicochet;
    engine::Ref<engine::GameObject> escortPlaneTemplate;
    engine::Ref<EscortAirplane> escortPlane;
    float escortCountDown = 0.0f;
    engine::Ref<engine::GameObject> lifeRaft;
    LocateObjective locateObjective;
    engine::Ref<engine::AudioSource> rainSound;
    // The engine's mixer, not a scene object.
    engine::AudioMixer* audioMixer = nullptr;
    float matchTime = 0.0f;
    int matchScore = 0;
    int highestScore = 0;
    int killCount = 0;
    int escortCount = 0;
    int rescueCount = 0;
    bool showingResults = false;
    bool pauseGame = false;
    bool playedLongEnough = false;
    bool debug = false;

    engine::Camera* GetActiveCamera() const;
    const std::vector<engine::Ref<EnemyPlane>>& GetEnemyAirplaneCache() const { return enemyAirplaneCache; }
    EscortAirplane* GetEscortPlane() const;
    float GetEscortCountDown() const { return escortCountDown; }
    const LocateObjective& GetLocateObjective() const { return locateObjective; }
    float GetMatchTime() const { return matchTime; }
    int GetMatchScore() const { return matchScore; }
    int GetHighestScore() const { return highestScore; }
    int GetKillCount() const { return killCount; }
    int GetEscortCount() const { return escortCount; }
    int GetRescueCount() const { return rescueCount; }
    bool IsGamePaused() const { return pauseGame; }

    void GiveScore(int _score) { matchScore += _score; }
    void AddKillCount() { ++killCount; }
    void AddEscortCount() { ++escortCount; }
    void AddRescueCount() { ++rescueCount; }
    // Adds the match's credits to the stored balance and stores a new best score.
    void SubmitCredits(int _credits);
    void TogglePause() { pauseGame = !pauseGame; }
    void QuitGame();

    // The next bullet of the ring; it may still be flying, and is then relaunched.
    Bullet* GetBullet();
    // Brings up to `_amount` idle enemies into play on a wide circle around the player.
    void SummonAirEnemy(int _amount);
    // Shoots down every enemy in play; they fall and are removed like any other.
    void DestroyAirEnemies();
    void SummonEscortPlane();
    void ResetEscort() { escortCountDown = 0.0f; }
    int GetAirEnemyCount(bool _alive) const;
    // A new raft position, or with `_reset` no locate target at all.
    void SetLocateObjective(bool _reset);
    // A hit on the player's aircraft.
    void SoundBulletImpact();
    void ToggleWarships();

    // The developer overlay's four read-outs, as its boxes show them.
    struct DebugReadout {
        std::string mission;
        std::string input;
        std::string velocity;
        std::string speed;
    };
    DebugReadout GetDebugReadout() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The developer overlay while `debug` is set (game_manager_debug.cpp).
    void OnGUI() override;

private:
    void ApplyStoredSettings();
    void SetupWeaponResources();
    void LoadWarships();
    void LoadEnemyAirplanes();
    void EndMatchOnce();
    void SpotLifeRaft();
    engine::Vector3 PlayerPosition() const;
};
