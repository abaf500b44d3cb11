// The battle (scene 2): every designer value of the battle, grouped per object
// (those of the camera and the HUD beside their builder in battle_view.cpp),
// and the objects built in the order of the frame: the
// autopilot's input first (when asked for), then the player pilot and its body,
// the enemy and escort templates, the gun-carrying models, the camera and the
// HUD, the missions and the radio, and last the match manager.
//
// Physics layers: the player's aircraft, other aircraft, the player's rounds,
// everybody else's rounds and the ships. Rounds never touch rounds, the
// player's rounds never touch the player's aircraft, other aircraft do not push
// each other about, and ships are triggers so that wrecks sink through them.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/animation.h"
#include "engine/scene/scene.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_graphics.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/bullet.h"
#include "game/flight/enemy_plane.h"
#include "game/flight/escort_airplane.h"
#include "game/flight/player.h"
#include "game/flight/warship.h"
#include "game/scenes/art/art.h"
#include "game/scenes/battle_tools.h"
#include "game/scenes/battle_view.h"
#include "game/scenes/battle_world.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ship_model_chooser.h"

using engine::AudioSource;
using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::Vector3;

namespace {

// ---- Designer values -------------------------------------------------------------

namespace Layer {
constexpr int PLAYER = 8;
constexpr int AIRCRAFT = 9;
constexpr int PLAYER_ROUND = 10;
constexpr int ENEMY_ROUND = 11;
constexpr int SHIP = 12;
}  // namespace Layer

struct FighterTuning {
    AircraftType type = AircraftType::Mitsubishi_A6M_Zero;
    float topSpeed = 140.0f;
    float mass = 2400.0f;
    float drag = 0.5f;
    float angularDrag = 2.0f;
    // The collider is the model's own box, scaled by this, so rounds hit what the sight covers.
    float colliderScale = 1.0f;
    int layer = Layer::AIRCRAFT;
};

struct GunTuning {
    float fireRate = 3.0f;
    bool overheats = false;
    float gunVolume = 0.8f;
    float spatialBlend = 0.0f;
};

// The battle's mix. Every clip is made peaking at -1 dBFS, so the levels here
// decide how loud the loudest moments stack: the player's engine is the steady
// bed the rest sits on, and the sounds that come in bursts (hits, guns, the
// whistles of falling aircraft) are set so that a hit taken while firing, with
// enemies falling and the radio on, still peaks below full scale.
struct EngineSoundTuning {
    float playerVolume = 0.45f;
    float distantVolume = 0.9f;
    float distantMinDistance = 40.0f;
    float distantMaxDistance = 2500.0f;
    float whistleVolume = 0.6f;
};

// Hits on the player's own aircraft: an impact and, one time in two, a
// ricochet over it, on one source, so the two overlap at this level each.
struct HitSoundTuning {
    float volume = 0.45f;
};

struct SplashSoundTuning {
    float volume = 0.8f;
    float spatialBlend = 0.8f;
    float maxDistance = 3000.0f;
};

struct WingTrailTuning {
    // Subtracted from the trails' strength: only a clear sideslip shows vapour.
    float strengthOffset = 0.4f;
    // The player's own trails stay short, so that they never sweep past the chase camera.
    float playerTrailTime = 0.1f;
};

struct BulletTuning {
    float mass = 1.0f;
    float radius = 0.6f;
};

struct MatchTuning {
    float flightHeight = 100.0f;
    bool startWithIntro = true;
    GameManager::Language radioLanguage = GameManager::Language::english;
    GameManager::Language subtitleLanguage = GameManager::Language::english;
    int warshipCount = 16;
    // One ship in this many is a carrier, the others destroyers.
    int carrierEvery = 4;
};

constexpr FighterTuning PLAYER_ZERO{
    .type = AircraftType::Mitsubishi_A6M_Zero, .topSpeed = 140.0f, .mass = 2400.0f, .drag = 0.9f,
    .angularDrag = 2.0f, .colliderScale = 1.0f, .layer = Layer::PLAYER};
constexpr FighterTuning ENEMY_HELLCAT{
    .type = AircraftType::Grumman_F6F_Hellcat, .topSpeed = 125.0f, .mass = 4100.0f, .drag = 0.35f,
    .angularDrag = 2.0f, .colliderScale = 1.4f, .layer = Layer::AIRCRAFT};
constexpr FighterTuning ESCORT_L2D{
    .type = AircraftType::Nakajima_L2D, .topSpeed = 110.0f, .mass = 11000.0f, .drag = 0.3f,
    .angularDrag = 2.0f, .colliderScale = 1.2f, .layer = Layer::AIRCRAFT};
constexpr GunTuning ZERO_GUNS{.fireRate = 9.0f, .overheats = true, .gunVolume = 0.55f, .spatialBlend = 0.0f};
constexpr GunTuning HELLCAT_GUNS{.fireRate = 4.0f, .overheats = false, .gunVolume = 0.9f, .spatialBlend = 1.0f};
constexpr EngineSoundTuning ENGINE_SOUNDS{};
constexpr HitSoundTuning HIT_SOUNDS{};
constexpr SplashSoundTuning SPLASH_SOUND{};
constexpr WingTrailTuning WING_TRAILS{};
constexpr BulletTuning BULLET{.mass = 1.0f, .radius = 0.6f};
constexpr MatchTuning MATCH{};
constexpr Vector3 RAFT_PARKED = {0.0f, 0.0f, -60000.0f};

// ---- Helpers ---------------------------------------------------------------------

engine::AudioClipPtr Clip(const char* _path) { return engine::Resources::LoadAudioClip(_path); }

AudioSource* AddSound(GameObject& _object, const char* _clip, float _volume, bool _loop, float _spatialBlend) {
    AudioSource* source = _object.AddComponent<AudioSource>();
    if (_clip) source->SetClip(Clip(_clip));
    source->SetVolume(_volume);
    source->SetLoop(_loop);
    source->SetSpatialBlend(_spatialBlend);
    return source;
}

void SetupPhysicsLayers() {
    using engine::Physics;
    Physics::IgnoreLayerCollision(Layer::PLAYER_ROUND, Layer::PLAYER_ROUND);
    Physics::IgnoreLayerCollision(Layer::ENEMY_ROUND, Layer::ENEMY_ROUND);
    Physics::IgnoreLayerCollision(Layer::PLAYER_ROUND, Layer::ENEMY_ROUND);
    Physics::IgnoreLayerCollision(Layer::PLAYER_ROUND, Layer::PLAYER);
    Physics::IgnoreLayerCollision(Layer::AIRCRAFT, Layer::AIRCRAFT);
    Physics::IgnoreLayerCollision(Layer::SHIP, Layer::SHIP);
}

// A slow sway of the model about its long axis, played at the "Speed" parameter.
engine::AnimationClip SwayClip(const std::string& _modelName) {
    engine::AnimationClip clip;
    clip.name = "Sway";
    clip.length = 4.0f;
    clip.loop = true;
    engine::AnimationTrack roll;
    roll.path = _modelName + "/Anim";
    roll.property = engine::AnimatedProperty::LocalEulerZ;
    roll.curve = engine::AnimationCurve({{0.0f, 0.0f}, {1.0f, 2.5f}, {3.0f, -2.5f}, {4.0f, 0.0f}});
    roll.curve.postWrapMode = engine::WrapMode::Loop;
    clip.tracks.push_back(roll);
    return clip;
}

art::AircraftModel ArtModel(AircraftType _type) { return static_cast<art::AircraftModel>(static_cast<int>(_type)); }

std::string ModelName(AircraftType _type) { return std::string("Model_") + AircraftTypeName(_type); }

// ---- Aircraft ----------------------------------------------------------------------

struct ModelBuild {
    GameObject* root;
    engine::Vector3 colliderSize;
};

void AddGun(GameObject& _root, const art::AircraftParts& _parts, const GunTuning& _tuning) {
    AirplaneMachineGun* gun = _root.AddComponent<AirplaneMachineGun>();
    gun->bulletShellEject = _parts.shellEject;
    for (size_t i = 0; i < _parts.muzzles.size(); ++i) {
        AirplaneMachineGun::GunPoint point;
        point.fireRate = _tuning.fireRate;
        point.muzzlePoint = _parts.muzzles[i];
        point.muzzleFlash = i < _parts.muzzleFlashes.size() ? _parts.muzzleFlashes[i] : nullptr;
        gun->gunPoints.push_back(point);
    }
    gun->machineGunSound = AddSound(_root, nullptr, _tuning.gunVolume, true, _tuning.spatialBlend);
    gun->machineGunClips = {Clip("sounds/mg_loop"), Clip("sounds/mg_tail")};
    if (_tuning.overheats) {
        gun->gunOverHeatSound = AddSound(_root, "sounds/overheat", 0.0f, true, 0.0f);
        gun->gunOverHeatSound->SetPlayOnAwake(true);
    }
}

// The model template: root (visuals, gun, sounds) > Anim (swayed by the animator) > Body (banks).
ModelBuild BuildModelTemplate(Scene& _scene, AircraftType _type, const GunTuning* _guns,
                              std::shared_ptr<engine::Material> _paint) {
    GameObject* root = _scene.CreateTemplate(ModelName(_type));
    GameObject* anim = _scene.CreateObject("Anim", &root->GetTransform());
    GameObject* body = _scene.CreateObject("Body", &anim->GetTransform());
    const art::AircraftParts parts = art::BuildAircraft(_scene, body->GetTransform(), ArtModel(_type), std::move(_paint));
    AirplaneGraphics* graphics = root->AddComponent<AirplaneGraphics>();
    graphics->myGraphics = &body->GetTransform();
    graphics->ailerons.assign(parts.ailerons.begin(), parts.ailerons.end());
    graphics->rotorWire = parts.rotorWire;
    graphics->myRotor.assign(parts.rotors.begin(), parts.rotors.end());
    graphics->wingTrailAdd = engine::AnimationCurve::Constant(0.0f, 1.0f, WING_TRAILS.strengthOffset);
    graphics->wingTrails.assign(parts.wingTrails.begin(), parts.wingTrails.end());
    if (_type == AircraftType::Mitsubishi_A6M_Zero)
        for (engine::TrailRenderer* trail : parts.wingTrails) trail->time = WING_TRAILS.playerTrailTime;
    graphics->engineSound = AddSound(*root, "sounds/engine_player", ENGINE_SOUNDS.playerVolume, true, 0.0f);
    graphics->distanceSound = AddSound(*root, "sounds/engine_distant", ENGINE_SOUNDS.distantVolume, true, 1.0f);
    graphics->distanceSound->SetMinDistance(ENGINE_SOUNDS.distantMinDistance);
    graphics->distanceSound->SetMaxDistance(ENGINE_SOUNDS.distantMaxDistance);
    graphics->whistleSound = AddSound(*root, "sounds/whistle_fall", ENGINE_SOUNDS.whistleVolume, false, 0.6f);
    graphics->smokeParticle = parts.smoke;
    graphics->explosionParticles.assign(parts.explosion.begin(), parts.explosion.end());
    if (_guns) AddGun(*root, parts, *_guns);
    return {root, parts.colliderSize};
}

// An aircraft root: pilot first, then the body, its rigid body and collider, then the
// model's parent with the animator.
template <class Pilot>
GameObject* BuildAircraft(Scene& _scene, GameObject* _root, const FighterTuning& _tuning, Vector3 _modelBox,
                          bool _localPlayer) {
    _root->SetLayer(_tuning.layer);
    _root->AddComponent<Pilot>();
    Airplane* plane = _root->AddComponent<Airplane>();
    plane->airplaneType = _tuning.type;
    plane->isLocalPlayer = _localPlayer;
    plane->topSpeed = _tuning.topSpeed;
    engine::Rigidbody* body = _root->AddComponent<engine::Rigidbody>();
    body->SetMass(_tuning.mass);
    body->SetDrag(_tuning.drag);
    body->SetAngularDrag(_tuning.angularDrag);
    engine::BoxCollider* box = _root->AddComponent<engine::BoxCollider>();
    box->SetSize(_modelBox * _tuning.colliderScale);
    GameObject* graphicsParent = _scene.CreateObject("GraphicsParent", &_root->GetTransform());
    engine::Animator* animator = graphicsParent->AddComponent<engine::Animator>();
    animator->speedParameter = "Speed";
    animator->clips.push_back(SwayClip(ModelName(_tuning.type)));
    plane->graphicsParent = &graphicsParent->GetTransform();
    return _root;
}

// ---- Other objects -----------------------------------------------------------------

GameObject* BuildBulletTemplate(Scene& _scene) {
    GameObject* root = _scene.CreateTemplate("Bullet");
    root->SetTag("Bullet");
    root->SetLayer(Layer::ENEMY_ROUND);
    engine::Rigidbody* body = root->AddComponent<engine::Rigidbody>();
    body->SetMass(BULLET.mass);
    body->SetDrag(0.0f);
    body->SetUseGravity(false);
    engine::SphereCollider* sphere = root->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(BULLET.radius);
    GameObject* tracer = _scene.CreateObject("Tracer", &root->GetTransform());
    art::BuildTracer(_scene, tracer->GetTransform(), true);
    Bullet* bullet = root->AddComponent<Bullet>();
    bullet->bulletRigid = body;
    bullet->bulletCollider = sphere;
    bullet->bulletGraphics = &tracer->GetTransform();
    bullet->playerLayer = Layer::PLAYER_ROUND;
    bullet->enemyLayer = Layer::ENEMY_ROUND;
    return root;
}

GameObject* BuildShipModel(Scene& _scene, Transform& _parent, const char* _name, art::ShipModel _model,
                           engine::Ref<engine::ParticleSystem>& _smoke) {
    GameObject* model = _scene.CreateObject(_name, &_parent);
    model->SetLayer(Layer::SHIP);
    const art::ShipParts parts = art::BuildShip(_scene, model->GetTransform(), _model);
    engine::BoxCollider* hull = model->AddComponent<engine::BoxCollider>();
    hull->SetTrigger(true);
    hull->SetSize(parts.hullSize);
    hull->SetCenter(parts.hullCenter);
    _smoke = parts.smoke;
    return model;
}

GameObject* BuildWarshipTemplate(Scene& _scene) {
    GameObject* root = _scene.CreateTemplate("Warship");
    root->SetLayer(Layer::SHIP);
    ShipModelChooser* chooser = root->AddComponent<ShipModelChooser>();
    chooser->clonesMade = std::make_shared<int>(0);
    chooser->carrierEvery = MATCH.carrierEvery;
    chooser->carrier = BuildShipModel(_scene, root->GetTransform(), "Carrier", art::ShipModel::Carrier, chooser->carrierSmoke);
    chooser->destroyer =
        BuildShipModel(_scene, root->GetTransform(), "Destroyer", art::ShipModel::Destroyer, chooser->destroyerSmoke);
    Warship* ship = root->AddComponent<Warship>();
    ship->smokeParticle = chooser->carrierSmoke;
    return root;
}

void FillSounds(GameManager& _gm, Scene& _scene) {
    GameObject* local = _scene.CreateObject("LocalBattleSound");
    _gm.localBattleSound = AddSound(*local, nullptr, HIT_SOUNDS.volume, false, 0.0f);
    _gm.bulletImpactMetalClips = {Clip("sounds/impact_metal_1"), Clip("sounds/impact_metal_2"),
                                  Clip("sounds/impact_metal_3")};
    _gm.bulletRicochet = {Clip("sounds/ricochet_1"), Clip("sounds/ricochet_2"), Clip("sounds/ricochet_3")};
    GameObject* rain = _scene.CreateObject("RainSound");
    _gm.rainSound = AddSound(*rain, "sounds/rain", 0.0f, true, 0.0f);
    _gm.rainSound->SetPlayOnAwake(true);
    if (engine::AudioSystem* audio = engine::AudioSystem::Current()) _gm.audioMixer = &audio->GetMixer();
}

}  // namespace

void BuildBattleScene(Scene& _scene) {
    SetupPhysicsLayers();
    const RunFlags flags = GetRunFlags();
    if (flags.autopilot) _scene.CreateObject("Autopilot")->AddComponent<BattleAutopilot>();

    const auto paints = art::BuildZeroPaints();
    const auto paintMaterial = art::BuildZeroPaintMaterial(paints);
    const ModelBuild zero = BuildModelTemplate(_scene, AircraftType::Mitsubishi_A6M_Zero, &ZERO_GUNS, paintMaterial);
    const ModelBuild hellcat = BuildModelTemplate(_scene, AircraftType::Grumman_F6F_Hellcat, &HELLCAT_GUNS, nullptr);
    const ModelBuild l2d = BuildModelTemplate(_scene, AircraftType::Nakajima_L2D, nullptr, nullptr);

    GameObject* playerObject = _scene.CreateObject("Player_Mitsubishi_A6M_Zero");
    playerObject->GetTransform().SetPosition(Vector3(0.0f, MATCH.flightHeight, 0.0f));
    BuildAircraft<Player>(_scene, playerObject, PLAYER_ZERO, zero.colliderSize, true);
    Player* player = playerObject->GetComponent<Player>();
    player->paintMaterial = paintMaterial;
    for (const auto& texture : paints) player->paintTextures.push_back(texture);
    // Hidden when the aircraft is lost: the pilot's marker light.
    _scene.CreateObject("PilotLight", &playerObject->GetTransform());

    GameObject* enemy = BuildAircraft<EnemyPlane>(_scene, _scene.CreateTemplate("Enemy_Grumman_F6F_Hellcat"),
                                                  ENEMY_HELLCAT, hellcat.colliderSize, false);
    GameObject* escort = BuildAircraft<EscortAirplane>(_scene, _scene.CreateTemplate("Escort_Nakajima_L2D"), ESCORT_L2D,
                                                       l2d.colliderSize, false);
    GameObject* bulletTemplate = BuildBulletTemplate(_scene);
    GameObject* warshipTemplate = BuildWarshipTemplate(_scene);
    GameObject* splash = _scene.CreateTemplate("WaterSplashMed");
    art::BuildSplash(_scene, splash->GetTransform());
    AudioSource* splashSound = AddSound(*splash, "sounds/splash", SPLASH_SOUND.volume, false, SPLASH_SOUND.spatialBlend);
    splashSound->SetPlayOnAwake(true);
    splashSound->SetMaxDistance(SPLASH_SOUND.maxDistance);
    GameObject* raft = _scene.CreateObject("LifeRaft");
    raft->GetTransform().SetPosition(RAFT_PARKED);
    art::BuildLifeRaft(_scene, raft->GetTransform());
    GameObject* bulletPool = _scene.CreateObject("BulletPool");

    BuildBattleView(_scene, MATCH.flightHeight);

    if (flags.endAfter >= 0.0f) _scene.CreateObject("TimedLoss")->AddComponent<BattleTimedLoss>()->endAfter = flags.endAfter;
    BuildBattleMissions(_scene);
    BuildBattleFrontend(_scene);

    GameManager* gm = _scene.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->startWithIntro = MATCH.startWithIntro;
    gm->radioLanguage = MATCH.radioLanguage;
    gm->subtitleLanguage = MATCH.subtitleLanguage;
    gm->flightHeight = MATCH.flightHeight;
    gm->warshipCount = MATCH.warshipCount;
    gm->warshipTemplate = warshipTemplate;
    gm->bulletTemplate = bulletTemplate;
    gm->bulletPoolParent = bulletPool;
    gm->enemyAirplaneTemplate = enemy;
    gm->airplaneTemplates = {zero.root, hellcat.root, l2d.root};
    gm->waterSplashMedTemplate = splash;
    gm->escortPlaneTemplate = escort;
    gm->lifeRaft = raft;
    FillSounds(*gm, _scene);

    BuildBattleWorld(_scene);
}
