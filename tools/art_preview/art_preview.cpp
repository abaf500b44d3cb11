// velmora_art_preview: shows the battle's art from a set camera and writes a
// screenshot, so the models can be judged the way the player will see them.
//
//   velmora_art_preview --shot NAME [--out FILE] [--seconds S] [--size WxH]
//   velmora_art_preview --list
//
// Shots: chase (the player's fighter from the chase camera with enemies ahead),
// zero, hellcat, l2d (close three-quarter views), zero_behind, hellcat_behind,
// l2d_behind (from the chase camera's place), paints (the five schemes),
// ships (carrier and destroyer with smoke), far (the fleet and fighters from
// afar, in the fog), effects (guns firing, tracers, trails, smoke, a splash and
// the raft), smoke (a burning fighter from the side), destroyer (close), battle
// (16 ships and 12 aircraft all firing and trailing in view: the worst frame).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/desktop_backend.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "game/scenes/art/art.h"
#include "game/scenes/battle_world.h"
#include "tools/common/window_shot.h"

namespace {

using namespace engine;

// Each field's initial value is what applies when Parse never sees the matching option, so a run
// without arguments draws chase at 1280x720 after one second, which is 60 frames.
struct PreviewOptions {
    std::string shot = "chase";
    std::string out = "art_preview.png";
    double seconds = 1.0;
    int width = 1280, height = 720;
    bool list = false;
};

// Moves its object at a constant velocity (so trails and smoke have a path).
class Fly : public Component {
public:
    explicit Fly(Vector3 _velocity) : velocity_(_velocity) {}
    // The step is scaled by the frame's time, so the distance covered depends on elapsed scene
    // time and not on the frame count: a velocity of 120 along z covers 120 units in one second.
    void Update() override { GetTransform().SetPosition(GetTransform().GetPosition() + velocity_ * Time::DeltaTime()); }

private:
    Vector3 velocity_;
};

// Fires an aircraft's guns the way the game does: a flash per barrel and a shell per shot.
class Firing : public Component {
public:
    // The parts hold pointers to the aircraft's particle systems, not the systems themselves, so
    // those objects have to live as long as this component is updated.
    explicit Firing(art::AircraftParts _parts) : parts_(std::move(_parts)) {}
    void Update() override {
        // The cooldown starts at zero, so the first update with any elapsed time fires. It is then
        // set back to 0.12 without carrying the overshoot over: with steps of 1/60 s, seven steps
        // leave about 0.003 and the eighth fires.
        cooldown_ -= Time::DeltaTime();
        if (cooldown_ > 0.0f) return;
        cooldown_ = 0.12f;
        for (ParticleSystem* f : parts_.muzzleFlashes) f->Play();
        if (parts_.shellEject) parts_.shellEject->Emit(1);
    }

private:
    art::AircraftParts parts_;
    float cooldown_ = 0.0f;
};

// Position and target are both world coordinates, even when a parent is given; the parent only
// makes the camera travel along afterwards. The two must differ, since their difference is the
// viewing direction.
Camera* AddCamera(Scene& _scene, Transform* _parent, Vector3 _position, Vector3 _target) {
    GameObject* o = _scene.CreateObject("Camera", _parent);
    o->SetTag("MainCamera");
    Transform& t = o->GetTransform();
    t.SetPosition(_position);
    t.SetRotation(Quaternion::LookRotation(_target - _position));
    Camera* c = o->AddComponent<Camera>();
    c->SetFarClipPlane(15000.0f);
    c->SetNearClipPlane(0.5f);
    c->SetFieldOfView(55.0f);
    return c;
}

// Builds two levels: the root carries position and yaw, and the model hangs below it. Callers
// reach the root again through body->GetRoot() to move the whole aircraft.
art::AircraftParts AddAircraft(Scene& _scene, art::AircraftModel _model, Vector3 _position, float _yaw,
                               float _bank = 0.0f, std::shared_ptr<Material> _paint = nullptr) {
    GameObject* root = _scene.CreateObject("Aircraft");
    root->GetTransform().SetPositionAndRotation(_position, Quaternion::Euler(0, _yaw, 0));
    GameObject* model = _scene.CreateObject("Model", &root->GetTransform());
    art::AircraftParts parts = art::BuildAircraft(_scene, model->GetTransform(), _model, std::move(_paint));
    // Banking turns only the body, so the root's forward direction stays level and Fly can use it
    // as the heading.
    parts.body->SetLocalEulerAngles({0, 0, _bank});
    return parts;
}

void AddShip(Scene& _scene, art::ShipModel _model, Vector3 _position, float _yaw, bool _smoke) {
    GameObject* root = _scene.CreateObject("Ship");
    root->GetTransform().SetPositionAndRotation(_position, Quaternion::Euler(0, _yaw, 0));
    art::ShipParts parts = art::BuildShip(_scene, root->GetTransform(), _model);
    // Smoke is switched through its object's active state, and a ship built without smoke has a
    // null pointer here.
    if (parts.smoke) parts.smoke->GetGameObject().SetActive(_smoke);
}

void AddTracer(Scene& _scene, Vector3 _position, Vector3 _direction, float _scale, bool _player) {
    GameObject* bullet = _scene.CreateObject("Bullet");
    bullet->GetTransform().SetPositionAndRotation(_position, Quaternion::LookRotation(_direction));
    // The scale sits on the outer object, so whatever BuildTracer puts under the child is enlarged
    // with it.
    bullet->GetTransform().SetLocalScale(Vector3::one() * _scale);
    GameObject* graphics = _scene.CreateObject("Tracer", &bullet->GetTransform());
    art::BuildTracer(_scene, graphics->GetTransform(), _player);
}

void ShotChase(Scene& _s) {
    const Vector3 player(0, 500, 0);
    AddAircraft(_s, art::AircraftModel::Zero, player, 0, -12);
    AddAircraft(_s, art::AircraftModel::Hellcat, player + Vector3(25, 8, 140), 20, 25);
    AddAircraft(_s, art::AircraftModel::Hellcat, player + Vector3(-70, -10, 260), -30, -35);
    AddAircraft(_s, art::AircraftModel::L2D, player + Vector3(90, -30, 380), 5);
    AddShip(_s, art::ShipModel::Carrier, {300, 0, 1500}, 30, true);
    AddShip(_s, art::ShipModel::Destroyer, {-500, 0, 1900}, -60, true);
    AddCamera(_s, nullptr, player + Vector3(0, 6, -24), player + Vector3(0, 2, 30));
}

void ShotClose(Scene& _s, art::AircraftModel _model, float _distance) {
    const Vector3 at(0, 60, 0);
    AddAircraft(_s, _model, at, 0, 0);
    // Normalizing makes _distance the true range to the aircraft. At 16 the offset is about (11.6,
    // 5.4, 9.6): to one side, above, and ahead of the nose, because yaw 0 faces +z.
    const Vector3 eye = at + Vector3(0.75f, 0.35f, 0.62f).Normalized() * _distance;
    AddCamera(_s, nullptr, eye, at);
}

// From the chase camera's place: behind, a little above, the aircraft banking.
void ShotBehind(Scene& _s, art::AircraftModel _model, float _distance) {
    const Vector3 at(0, 300, 0);
    AddAircraft(_s, _model, at, 0, -25);
    // Here _distance is only the setback along z, and the height is a quarter of it. A value of 24
    // gives 6 up and 24 back, the same offsets ShotChase uses, plus 4 to the side.
    AddCamera(_s, nullptr, at + Vector3(4, _distance * 0.25f, -_distance), at + Vector3(0, 0, 30));
}

void ShotPaints(Scene& _s) {
    const auto paints = art::BuildZeroPaints();
    // The materials are handed raw texture pointers, so something must own the textures after this
    // function returns. The static vector does that while the frames are drawn.
    static std::vector<std::shared_ptr<Texture>> keep;
    keep = paints;
    for (size_t i = 0; i < paints.size(); ++i) {
        auto m = art::BuildZeroPaintMaterial(paints);
        m->SetMainTexture(paints[i].get());
        // Subtracting 2 centres a row of five on the camera's x of 0: the aircraft stand at -28,
        // -14, 0, 14 and 28. Another number of paints would need another offset.
        AddAircraft(_s, art::AircraftModel::Zero, {(static_cast<float>(i) - 2.0f) * 14.0f, 60, 0}, 0, 0, m);
    }
    AddCamera(_s, nullptr, {0, 88, -30}, {0, 58, 4});
}

void ShotShips(Scene& _s) {
    AddShip(_s, art::ShipModel::Carrier, {0, 0, 0}, 0, true);
    AddShip(_s, art::ShipModel::Destroyer, {140, 0, 160}, 10, true);
    AddCamera(_s, nullptr, {-150, 55, -120}, {20, 10, 40});
}

void ShotFar(Scene& _s) {
    const Vector3 player(0, 500, 0);
    AddAircraft(_s, art::AircraftModel::Zero, player, 0, 0);
    AddAircraft(_s, art::AircraftModel::Hellcat, player + Vector3(40, 10, 500), 160, 30);
    AddAircraft(_s, art::AircraftModel::Hellcat, player + Vector3(-120, -20, 900), 120, -20);
    AddAircraft(_s, art::AircraftModel::L2D, player + Vector3(200, -40, 700), 10);
    for (int i = 0; i < 6; ++i) {
        // The ships stand on an arc of radius 3000 around the origin, with angle 0 straight ahead
        // along +z. The angles run from -1.2 to 1.3 radians; ship 3, the smoking one, is at 0.3,
        // or about x 887, z 2866.
        const float a = static_cast<float>(i) * 0.5f - 1.2f;
        const Vector3 p(std::sin(a) * 3000.0f, 0, std::cos(a) * 3000.0f);
        AddShip(_s, i % 2 ? art::ShipModel::Destroyer : art::ShipModel::Carrier, p, static_cast<float>(i * 47), i == 3);
    }
    GameObject* raft = _s.CreateObject("Raft");
    raft->GetTransform().SetPosition({-300, 0, 1200});
    art::BuildLifeRaft(_s, raft->GetTransform());
    AddCamera(_s, nullptr, player + Vector3(0, 6, -24), player + Vector3(0, -60, 300));
}

void ShotEffects(Scene& _s) {
    const Vector3 start(0, 60, 0);
    art::AircraftParts zero = AddAircraft(_s, art::AircraftModel::Zero, start, 0, 0);
    GameObject& root = zero.body->GetRoot().GetGameObject();
    // Fly goes on the root so that the model, its trails and the camera parented below all move
    // together.
    root.AddComponent<Fly>(Vector3(0, 0, 120));
    root.AddComponent<Firing>(zero);
    for (TrailRenderer* t : zero.wingTrails) t->SetEnabled(true);
    zero.smoke->Play();
    AddCamera(_s, &root.GetTransform(), start + Vector3(-14, 7, -22), start + Vector3(0, 0, 25));
    for (int i = 0; i < 8; ++i) {
        // The tracers are placed from z 120 + d because the fighter has flown 120 units after the
        // default one second. With another --seconds value it ends up short of them or past their
        // start. The pairs also close in with distance: the side offset shrinks from about 2.14 at
        // d = 20 to 1.27 at d = 174.
        const float d = 20.0f + static_cast<float>(i) * 22.0f;
        for (float side : {-2.25f, 2.25f})
            AddTracer(_s, start + Vector3(side * (1.0f - d / 400.0f), -0.2f, 120 + d), {0, 0, 1}, 2.0f + d / 400.0f,
                      true);
        AddTracer(_s, start + Vector3(30 - d * 0.1f, 6, 300 - d), {0.1f, 0, -1}, 1.5f, false);
    }
    GameObject* splash = _s.CreateObject("Splash");
    // The quarter turn about x brings the splash's own z axis to the vertical, and 0.5 lifts it
    // just above height 0, where the ships and the raft are placed.
    splash->GetTransform().SetPositionAndRotation({-40, 0.5f, 260}, Quaternion::Euler(-90, 0, 0));
    art::BuildSplash(_s, splash->GetTransform());
    GameObject* raft = _s.CreateObject("Raft");
    raft->GetTransform().SetPosition({35, 0, 230});
    art::BuildLifeRaft(_s, raft->GetTransform());
}

void ShotDestroyer(Scene& _s) {
    AddShip(_s, art::ShipModel::Destroyer, {0, 0, 0}, 0, true);
    AddCamera(_s, nullptr, {-70, 30, 60}, {0, 4, 5});
}

// A battle's worth of everything at once, all in view: the frame budget's worst case.
void ShotBattle(Scene& _s) {
    const Vector3 player(0, 500, 0);
    for (int i = 0; i < 16; ++i) {
        // The angles run from -0.7 to 0.6125 radians, with ship 8 straight ahead.
        const float a = (static_cast<float>(i) / 16.0f - 0.5f) * 1.4f;
        AddShip(_s, i % 2 ? art::ShipModel::Destroyer : art::ShipModel::Carrier,
                {std::sin(a) * 3000.0f, 0, std::cos(a) * 3000.0f}, static_cast<float>(i * 37), i % 6 == 3);
    }
    // Order matters below: index 0 is the player's fighter, which carries the camera, 1 to 10 are
    // the Hellcats and 11 is the L2D.
    std::vector<art::AircraftParts> all;
    all.push_back(AddAircraft(_s, art::AircraftModel::Zero, player, 0, -10));
    for (int i = 0; i < 10; ++i)
        all.push_back(AddAircraft(_s, art::AircraftModel::Hellcat,
                                  player + Vector3(static_cast<float>(i - 5) * 40.0f, 0, 200.0f + static_cast<float>(i) * 60.0f),
                                  180, 20));
    all.push_back(AddAircraft(_s, art::AircraftModel::L2D, player + Vector3(60, 0, 150), 0));
    for (size_t i = 0; i < all.size(); ++i) {
        GameObject& root = all[i].body->GetRoot().GetGameObject();
        // The Hellcats are yawed by 180, so they fly towards the player at a closing speed of 300
        // units per second. The --seconds value therefore decides which of them are still ahead in
        // the picture.
        root.AddComponent<Fly>(root.GetTransform().Forward() * 150.0f);
        root.AddComponent<Firing>(all[i]);
        for (TrailRenderer* t : all[i].wingTrails) t->SetEnabled(true);
        // Only the first three Hellcats trail smoke.
        if (i >= 1 && i <= 3) all[i].smoke->Play();
    }
    GameObject& player_root = all[0].body->GetRoot().GetGameObject();
    Camera* c = AddCamera(_s, &player_root.GetTransform(), player + Vector3(0, 6, -24), player + Vector3(0, 2, 30));
    // Replaces the 55 degrees set by AddCamera, to take in the wider spread of ships and aircraft.
    c->SetFieldOfView(90.0f);
}

// A burning fighter flying past, seen from the side.
void ShotSmoke(Scene& _s) {
    // Starting at z -60 with 120 units per second, the fighter reaches z 60 after one second. The
    // camera stays fixed and aims at z 30, so the smoke is strung out across the view.
    art::AircraftParts zero = AddAircraft(_s, art::AircraftModel::Zero, {0, 60, -60}, 0, 0);
    zero.body->GetRoot().GetGameObject().AddComponent<Fly>(Vector3(0, 0, 120));
    zero.smoke->Play();
    AddCamera(_s, nullptr, {-70, 70, 40}, {0, 60, 30});
}

struct Shot {
    const char* name;
    std::function<void(Scene&)> build;
};

// The table is built on the first call and the same one is returned afterwards, which lets main
// keep a pointer to an entry beyond its loop.
const std::vector<Shot>& Shots() {
    static const std::vector<Shot> shots = {
        {"chase", ShotChase},
        {"zero", [](Scene& _s) { ShotClose(_s, art::AircraftModel::Zero, 16.0f); }},
        {"hellcat", [](Scene& _s) { ShotClose(_s, art::AircraftModel::Hellcat, 17.0f); }},
        {"l2d", [](Scene& _s) { ShotClose(_s, art::AircraftModel::L2D, 36.0f); }},
        {"zero_behind", [](Scene& _s) { ShotBehind(_s, art::AircraftModel::Zero, 24.0f); }},
        {"hellcat_behind", [](Scene& _s) { ShotBehind(_s, art::AircraftModel::Hellcat, 26.0f); }},
        {"l2d_behind", [](Scene& _s) { ShotBehind(_s, art::AircraftModel::L2D, 45.0f); }},
        {"paints", ShotPaints},
        {"ships", ShotShips},
        {"far", ShotFar},
        {"effects", ShotEffects},
        {"smoke", ShotSmoke},
        {"destroyer", ShotDestroyer},
        {"battle", ShotBattle},
    };
    return shots;
}

// Returns false for an unknown argument, and also for an option whose value is missing: a trailing
// --shot fails its hasValue test and falls through to the last else. Options not given keep their
// defaults, and a repeated one takes its last value.
bool Parse(int _argc, char** _argv, PreviewOptions& _o) {
    for (int i = 1; i < _argc; ++i) {
        const std::string a = _argv[i];
        const bool hasValue = i + 1 < _argc;
        if (a == "--shot" && hasValue) _o.shot = _argv[++i];
        else if (a == "--out" && hasValue) _o.out = _argv[++i];
        else if (a == "--seconds" && hasValue) _o.seconds = std::atof(_argv[++i]);
        else if (a == "--list") _o.list = true;
        else if (a == "--size" && hasValue) {
            // Both numbers must be read, so 1280x720 passes while 1280 alone is rejected.
            if (std::sscanf(_argv[++i], "%dx%d", &_o.width, &_o.height) != 2) return false;
        } else return false;
    }
    return true;
}

}  // namespace

int main(int _argc, char** _argv) {
    PreviewOptions options;
    if (!Parse(_argc, _argv, options)) {
        std::fprintf(stderr, "usage: velmora_art_preview --shot NAME [--out FILE] [--seconds S] [--size WxH] | --list\n");
        return 2;
    }
    const Shot* shot = nullptr;
    // One pass serves both listing and lookup. Listing returns before the lookup result is
    // checked, so --list succeeds whatever --shot says.
    for (const Shot& s : Shots()) {
        if (options.list) std::printf("%s\n", s.name);
        if (options.shot == s.name) shot = &s;
    }
    if (options.list) return 0;
    if (!shot) {
        std::fprintf(stderr, "no shot named %s (try --list)\n", options.shot.c_str());
        return 2;
    }

    // Seconds become frames at 60 per second, with at least one frame: 1.0 gives 60, while 0.004
    // rounds to 0 and is raised to 1. Text that atof cannot read gives 0 and so also one frame.
    const tools::WindowShot window{.width = options.width, .height = options.height, .title = "Velmora art preview",
                                   .frames = std::max(1LL, std::llround(options.seconds * 60.0)), .out = options.out};
    RenderStats s;
    // The shared battle world is built first and the shot adds its own objects and camera to it.
    // The statistics printed below come back through the last argument.
    const int exitCode = tools::DrawWindowShot(window, [shot](Scene& _s) {
        BuildBattleWorld(_s);
        shot->build(_s);
    }, &s);
    std::printf("%s: drawCalls=%d triangles=%d -> %s\n", shot->name, s.drawCalls, s.triangles, options.out.c_str());
    return exitCode;
}
