// The game's test fixtures, each on the headless engine with the null sound
// device and in-memory settings:
// - TinyBattle: a small battle, a scene 2 with one player aircraft, simple
//   models with one-barrel guns, the enemy, escort, bullet and warship
//   templates, a camera with the chase controller, the battle's own HUD (with
//   its typewriter and black overlay) and the match manager, built in the
//   battle's own component order. Scene 1 is an empty stand-in for the main
//   menu. Each test tunes it through Options before loading.
// - HeadlessGame: the program's engine and systems, for scenes of the test's
//   own; GameScenes: with the game's three scenes, as the program registers them.
// - AssetsFolder and SilentWav: a temporary assets folder of the test's own,
//   and the bytes of a silent WAV file to put in it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/ads/advertising.h"
#include "engine/ads/house_advertising.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/animation.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_graphics.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/bullet.h"
#include "game/flight/enemy_plane.h"
#include "game/flight/escort_airplane.h"
#include "game/flight/player.h"
#include "game/flight/warship.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/battle_view.h"
#include "game/scenes/scenes.h"
#include "game/view/camera_control.h"
#include "game/view/custom_cam_rain_effect.h"
#include "game/view/game_hud.h"

namespace gametest {

using namespace engine;

constexpr int PLAYER_LAYER = 8;
constexpr int AIRCRAFT_LAYER = 9;
constexpr int PLAYER_ROUND_LAYER = 10;
constexpr int ENEMY_ROUND_LAYER = 11;

struct Options {
    float playerTopSpeed = 140.0f;
    float playerDrag = 0.0f;
    float playerHeight = 100.0f;
    float enemyTopSpeed = 125.0f;
    bool enemyGravity = true;
    bool playerOverheats = true;
    int warshipCount = 4;
    // Runs after the HUD is built and before the match manager (the missions' place).
    std::function<void(Scene&)> beforeManager;
    // Runs on the built scene, before it wakes.
    std::function<void(Scene&)> extra;
};

inline AudioClipPtr SilentClip(const char* _name, double _seconds) {
    return AudioClip::CreateSilent(_name, 1, 8000, _seconds);
}

// A finger resting on the screen at `_x`, low on the screen.
inline Touch TouchAt(float _x) {
    Touch t;
    t.position = Vector2(_x, 300.0f);
    t.phase = TouchPhase::Stationary;
    return t;
}

inline void PutLittleEndian(std::string& _out, uint32_t _value, int _bytes) {
    for (int i = 0; i < _bytes; ++i) _out.push_back(static_cast<char>((_value >> (8 * i)) & 0xFF));
}

// The bytes of a silent 16-bit mono WAV file of `_seconds` at `_rate` samples a second.
inline std::string SilentWav(double _seconds, uint32_t _rate = 8000) {
    const uint32_t bytes = static_cast<uint32_t>(_seconds * _rate) * 2u;
    std::string out = "RIFF";
    PutLittleEndian(out, 36 + bytes, 4);
    out += "WAVEfmt ";
    for (uint32_t v : {16u, 1u | (1u << 16), _rate, _rate * 2u, 2u | (16u << 16)}) PutLittleEndian(out, v, 4);
    out += "data";
    PutLittleEndian(out, bytes, 4);
    out.append(bytes, '\0');
    return out;
}

// A temporary folder named after the running test, with the given subfolders;
// removed with everything in it when the folder goes.
class AssetsFolder {
public:
    explicit AssetsFolder(const std::string& _prefix, std::initializer_list<const char*> _folders = {}) {
        root_ = std::filesystem::temp_directory_path() /
                (_prefix + "_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_);
        for (const char* folder : _folders) std::filesystem::create_directories(root_ / folder);
    }
    ~AssetsFolder() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    AssetsFolder(const AssetsFolder&) = delete;
    AssetsFolder& operator=(const AssetsFolder&) = delete;

    void Write(const std::string& _relative, const std::string& _bytes) const {
        std::ofstream(root_ / _relative, std::ios::binary) << _bytes;
    }
    const std::filesystem::path& Root() const { return root_; }
    std::string Path() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

// A model root named after its type, with one barrel 3 units ahead of the root.
inline GameObject* MakeModel(Scene& _s, const char* _name, bool _gun, bool _overheats) {
    GameObject* root = _s.CreateTemplate(_name);
    GameObject* anim = _s.CreateObject("Anim", &root->GetTransform());
    GameObject* body = _s.CreateObject("Body", &anim->GetTransform());
    AirplaneGraphics* graphics = root->AddComponent<AirplaneGraphics>();
    graphics->myGraphics = &body->GetTransform();
    for (const char* name : {"AileronL", "AileronR", "Hub", "Disc"}) _s.CreateObject(name, &body->GetTransform());
    graphics->ailerons = {body->GetTransform().Find("AileronL"), body->GetTransform().Find("AileronR")};
    graphics->myRotor = {body->GetTransform().Find("Hub"), body->GetTransform().Find("Disc")};
    graphics->wingTrails = {_s.CreateObject("Trail", &body->GetTransform())->AddComponent<TrailRenderer>()};
    graphics->engineSound = root->AddComponent<AudioSource>();
    graphics->distanceSound = root->AddComponent<AudioSource>();
    graphics->engineSound->SetClip(SilentClip("engine", 1.0));
    graphics->distanceSound->SetClip(SilentClip("distant", 1.0));
    graphics->whistleSound = root->AddComponent<AudioSource>();
    graphics->whistleSound->SetClip(SilentClip("whistle", 4.0));
    ParticleSystem* smoke = _s.CreateObject("Smoke", &body->GetTransform())->AddComponent<ParticleSystem>();
    smoke->playOnAwake = false;
    graphics->smokeParticle = smoke;
    if (!_gun) return root;
    GameObject* muzzle = _s.CreateObject("Muzzle", &body->GetTransform());
    muzzle->GetTransform().SetLocalPosition(Vector3(0, 0, 3));
    AirplaneMachineGun* gun = root->AddComponent<AirplaneMachineGun>();
    AirplaneMachineGun::GunPoint point;
    point.muzzlePoint = &muzzle->GetTransform();
    gun->gunPoints.push_back(point);
    gun->machineGunSound = root->AddComponent<AudioSource>();
    gun->machineGunClips = {SilentClip("loop", 1.0), SilentClip("tail", 0.5)};
    if (_overheats) gun->gunOverHeatSound = root->AddComponent<AudioSource>();
    return root;
}

template <class Pilot>
Airplane* MakeAircraft(Scene& _s, GameObject* _root, AircraftType _type, float _topSpeed, int _layer, bool _gravity,
                       float _drag) {
    _root->SetLayer(_layer);
    _root->AddComponent<Pilot>();
    Airplane* plane = _root->AddComponent<Airplane>();
    plane->airplaneType = _type;
    plane->topSpeed = _topSpeed;
    Rigidbody* body = _root->AddComponent<Rigidbody>();
    body->SetMass(1000.0f);
    body->SetDrag(_drag);
    body->SetUseGravity(_gravity);
    _root->AddComponent<BoxCollider>()->SetSize(Vector3(10, 3, 10));
    GameObject* graphicsParent = _s.CreateObject("GraphicsParent", &_root->GetTransform());
    graphicsParent->AddComponent<Animator>()->speedParameter = "Speed";
    plane->graphicsParent = &graphicsParent->GetTransform();
    return plane;
}

inline void BuildTinyBattle(Scene& _s, const Options& _o) {
    Physics::IgnoreLayerCollision(PLAYER_ROUND_LAYER, PLAYER_ROUND_LAYER);
    Physics::IgnoreLayerCollision(ENEMY_ROUND_LAYER, ENEMY_ROUND_LAYER);
    Physics::IgnoreLayerCollision(PLAYER_ROUND_LAYER, ENEMY_ROUND_LAYER);
    Physics::IgnoreLayerCollision(PLAYER_ROUND_LAYER, PLAYER_LAYER);
    Physics::IgnoreLayerCollision(AIRCRAFT_LAYER, AIRCRAFT_LAYER);

    GameObject* zero = MakeModel(_s, "Model_Mitsubishi_A6M_Zero", true, _o.playerOverheats);
    GameObject* hellcat = MakeModel(_s, "Model_Grumman_F6F_Hellcat", true, false);
    GameObject* l2d = MakeModel(_s, "Model_Nakajima_L2D", false, false);

    GameObject* playerObject = _s.CreateObject("Player");
    playerObject->GetTransform().SetPosition(Vector3(0, _o.playerHeight, 0));
    Airplane* player = MakeAircraft<Player>(_s, playerObject, AircraftType::Mitsubishi_A6M_Zero, _o.playerTopSpeed,
                                            PLAYER_LAYER, true, _o.playerDrag);
    player->isLocalPlayer = true;
    _s.CreateObject("PilotLight", &playerObject->GetTransform());

    GameObject* enemy = _s.CreateTemplate("Enemy");
    MakeAircraft<EnemyPlane>(_s, enemy, AircraftType::Grumman_F6F_Hellcat, _o.enemyTopSpeed, AIRCRAFT_LAYER,
                             _o.enemyGravity, 0.0f);
    GameObject* escort = _s.CreateTemplate("Escort");
    MakeAircraft<EscortAirplane>(_s, escort, AircraftType::Nakajima_L2D, 100.0f, AIRCRAFT_LAYER, true, 0.0f);

    GameObject* bulletTemplate = _s.CreateTemplate("Bullet");
    bulletTemplate->SetTag("Bullet");
    Rigidbody* bulletBody = bulletTemplate->AddComponent<Rigidbody>();
    bulletBody->SetUseGravity(false);
    SphereCollider* sphere = bulletTemplate->AddComponent<SphereCollider>();
    sphere->SetRadius(0.5f);
    Bullet* bullet = bulletTemplate->AddComponent<Bullet>();
    bullet->bulletRigid = bulletBody;
    bullet->bulletCollider = sphere;
    bullet->playerLayer = PLAYER_ROUND_LAYER;
    bullet->enemyLayer = ENEMY_ROUND_LAYER;

    GameObject* ship = _s.CreateTemplate("Warship");
    Warship* warship = ship->AddComponent<Warship>();
    GameObject* smoke = _s.CreateObject("Smoke", &ship->GetTransform());
    ParticleSystem* smokeParticle = smoke->AddComponent<ParticleSystem>();
    smokeParticle->playOnAwake = false;
    warship->smokeParticle = smokeParticle;

    GameObject* splash = _s.CreateTemplate("Splash");
    GameObject* raft = _s.CreateObject("LifeRaft");
    GameObject* pool = _s.CreateObject("BulletPool");

    GameObject* camera = _s.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->AddComponent<CustomCamRainEffect>()->SetEnabled(false);
    CameraControl* control = camera->AddComponent<CameraControl>();
    control->playerPosOffset = Vector3(0, 3, -15);
    GameObject* dirt = _s.CreateObject("LensDirt", &camera->GetTransform());
    dirt->GetTransform().SetLocalPosition(Vector3(0, 0, 1));
    ParticleSystem* dirtParticle = dirt->AddComponent<ParticleSystem>();
    dirtParticle->playOnAwake = false;
    control->lensDirtParticle = dirtParticle;

    BuildBattleHud(_s);

    if (_o.beforeManager) _o.beforeManager(_s);
    GameManager* gm = _s.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->startWithIntro = false;
    gm->warshipCount = _o.warshipCount;
    gm->warshipTemplate = ship;
    gm->bulletTemplate = bulletTemplate;
    gm->bulletPoolParent = pool;
    gm->enemyAirplaneTemplate = enemy;
    gm->airplaneTemplates = {zero, hellcat, l2d};
    gm->waterSplashMedTemplate = splash;
    gm->escortPlaneTemplate = escort;
    gm->lifeRaft = raft;
    gm->localBattleSound = _s.CreateObject("LocalBattleSound")->AddComponent<AudioSource>();
    gm->bulletImpactMetalClips = {SilentClip("impact", 0.5)};
    gm->bulletRicochet = {SilentClip("ricochet", 0.5)};
    gm->rainSound = _s.CreateObject("Rain")->AddComponent<AudioSource>();
    if (AudioSystem::Current()) gm->audioMixer = &AudioSystem::Current()->GetMixer();
    if (_o.extra) _o.extra(_s);
}

// The engine and its systems, in the program's order: a new engine brings fresh
// services (clock, input, in-memory settings, log); the seed is the test's.
struct TinyBattle {
    Options options;
    InputState input;
    Engine engine;
    PhysicsWorld physics;
    AudioSystem audio;
    PrefsSystem prefs;

    TinyBattle() {
        Log::SetEcho(false);
        Random::InitState(1);
        engine.AddSystem(&physics);
        engine.AddSystem(&audio);
        engine.AddSystem(&prefs);
        engine.RegisterScene(1, [](Scene& _s) { _s.CreateObject("Menu"); });
        engine.RegisterScene(2, [this](Scene& _s) { BuildTinyBattle(_s, options); });
        input.screenWidth = 1280;
        input.screenHeight = 720;
        input.pointerPosition = Vector2(640, 360);
    }
    ~TinyBattle() { engine.UnloadScene(); }

    // Loads the battle and runs its first frame (pools filled, everything started).
    void Start() {
        Input::BeginFrame(input);
        engine.LoadScene(2);
        Frame();
    }
    void Frame() {
        Input::BeginFrame(input);
        engine.RunFrame(1.0 / 60.0);
    }
    void Frames(int _count) {
        for (int i = 0; i < _count; ++i) Frame();
    }
    void Seconds(float _seconds) { Frames(static_cast<int>(_seconds * 60.0f + 0.5f)); }
    // A press of the primary pointer on one frame and its release on the next.
    void Tap() {
        input.pointerHeld = true;
        Frame();
        input.pointerHeld = false;
        Frame();
    }

    GameManager& Gm() { return *GameManager::Instance; }
    Player& Pilot() { return *Player::Instance; }
    Airplane& Plane() { return *Player::Instance->GetMyPlane(); }
    Rigidbody& Body(Airplane& _plane) { return *_plane.GetRigidbody(); }
    // Holds an aircraft still where it is put (its pilot's pushes then do nothing).
    void Freeze(Airplane& _plane, Vector3 _position) {
        Body(_plane).SetKinematic(true);
        Body(_plane).SetVelocity(Vector3::zero());
        Body(_plane).SetPosition(_position);
    }
    Airplane& Enemy(int _index) { return *Gm().enemyAirplaneCache[static_cast<size_t>(_index)]->GetComponent<Airplane>(); }
    AirplaneMachineGun& PlayerGun() { return *Plane().GetMachineGun(); }
    // One enemy brought into play from the pool, its pilot off, so it stays
    // where the test puts it.
    Airplane& SummonIdleEnemy() {
        Gm().SummonAirEnemy(1);
        Frame();
        Airplane& enemy = Enemy(0);
        enemy.GetComponent<EnemyPlane>()->SetEnabled(false);
        return enemy;
    }
    // Runs frames until one holds exactly one physics step, so a velocity
    // change over it is one step's worth.
    void FrameWithOneStep() {
        for (int i = 0; i < 6; ++i) {
            Frame();
            if (engine.GetFixedStepsLastFrame() == 1) return;
        }
    }
};

// The headless engine with the program's systems (physics, sound, settings,
// UI, the house adverts) and its 1280x720 screen, the pointer at its centre:
// a new engine, so fresh settings, log and clock; the seed is the test's.
// Scenes are the test's to register.
struct HeadlessGame {
    InputState input;
    Engine engine;
    PhysicsWorld physics;
    AudioSystem audio;
    PrefsSystem prefs;
    UiSystem ui;
    HouseAdvertising ads{engine};

    explicit HeadlessGame(uint64_t _seed = 1) {
        Log::SetEcho(false);
        Random::InitState(_seed);
        for (EngineSystem* system : {static_cast<EngineSystem*>(&physics), static_cast<EngineSystem*>(&audio),
                                     static_cast<EngineSystem*>(&prefs), static_cast<EngineSystem*>(&ui)})
            engine.AddSystem(system);
        Advertisement::SetService(&ads);
        input.pointerPosition = Vector2(640, 360);
    }
    ~HeadlessGame() {
        engine.UnloadScene();
        Advertisement::SetService(nullptr);
    }
    HeadlessGame(const HeadlessGame&) = delete;

    // Loads a scene at once; none of its frames has run yet.
    void LoadNow(int _scene) {
        Input::BeginFrame(input);
        engine.LoadScene(_scene);
    }
    // Loads a scene and runs its first frame.
    void Load(int _scene) {
        LoadNow(_scene);
        Frame();
    }
    void Frame() {
        Input::BeginFrame(input);
        engine.RunFrame(1.0 / 60.0);
    }
    void Seconds(float _seconds) {
        for (int i = 0; i < static_cast<int>(_seconds * 60.0f + 0.5f); ++i) Frame();
    }
    // Presses the pointer at `_at` on one frame and lets go on the next.
    void Tap(Vector2 _at) {
        input.pointerPosition = _at;
        input.pointerHeld = true;
        Frame();
        input.pointerHeld = false;
        Frame();
    }
    int SceneIndex() const { return engine.GetScene() ? engine.GetScene()->GetIndex() : -1; }
};

// The game's own scenes (start screen, menu, battle) as the program registers them.
struct GameScenes : HeadlessGame {
    explicit GameScenes(uint64_t _seed = 1) : HeadlessGame(_seed) { RegisterGameScenes(engine); }
};

// The assets the build made, beside the test program's folder.
inline std::filesystem::path ShippedAssets() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

}  // namespace gametest
