// Turns an aircraft design into the object tree the game's visuals drive:
//   root (given) > Motion (what the model's animation moves) > Graphics (banks
//   and pitches: the merged body) > aileron hinges > ailerons, rotor hubs and
//   propellers, wing-tip trails, gun muzzles with flashes, shell ejection and
//   the engine's smoke.
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "game/scenes/art/art.h"
#include "game/scenes/art/art_library.h"
#include "game/scenes/art/effects.h"

namespace art {

using engine::GameObject;
using engine::Quaternion;
using engine::Scene;
using engine::Transform;
using engine::Vector3;

namespace {

// Shells drop out below the guns, a little forward; smoke streams back from the engine.
const Quaternion SHELL_EJECT_AIM = Quaternion::Euler(80, 0, 0);
const Quaternion SMOKE_AIM = Quaternion::Euler(0, 180, 0);
// A burst throws its fire and pieces upwards and outwards.
const Quaternion BURST_AIM = Quaternion::Euler(-90, 0, 0);

const AircraftDesign& GetDesign(ArtLibrary& _lib, AircraftModel _model) {
    const int index = static_cast<int>(_model);
    auto& slot = _lib.aircraft[index];
    if (!slot) {
        switch (_model) {
            case AircraftModel::Zero: slot = std::make_shared<const AircraftDesign>(DesignZero()); break;
            case AircraftModel::Hellcat: slot = std::make_shared<const AircraftDesign>(DesignHellcat()); break;
            case AircraftModel::L2D: slot = std::make_shared<const AircraftDesign>(DesignL2D()); break;
        }
    }
    return *slot;
}

std::shared_ptr<engine::Material> OwnPaint(const ArtLibrary& _lib, AircraftModel _model) {
    switch (_model) {
        case AircraftModel::Zero: return _lib.zero;
        case AircraftModel::Hellcat: return _lib.hellcat;
        case AircraftModel::L2D: return _lib.l2d;
    }
    return _lib.zero;
}

void AddAilerons(Scene& _scene, Transform& _body, const AircraftDesign& _d,
                 const std::shared_ptr<engine::Material>& _paint, AircraftParts& _parts) {
    const char* names[2] = {"Aileron_L", "Aileron_R"};
    for (int side = 0; side < 2; ++side) {
        // The hinge carries the wing's sweep and dihedral, so the aileron's own
        // rotation is free for the visuals to set about its local x.
        GameObject* hinge = _scene.CreateObject(std::string(names[side]) + "_hinge", &_body);
        hinge->GetTransform().SetLocalPosition(_d.hinges[side].position);
        hinge->GetTransform().SetLocalRotation(_d.hinges[side].rotation);
        GameObject* aileron = AddMeshObject(_scene, hinge->GetTransform(), names[side], _d.aileron, _paint);
        _parts.ailerons.push_back(&aileron->GetTransform());
    }
}

void AddRotors(Scene& _scene, Transform& _body, const AircraftDesign& _d, const ArtLibrary& _lib,
               AircraftParts& _parts) {
    for (size_t i = 0; i < _d.propellers.size(); ++i) {
        const std::string n = std::to_string(i);
        GameObject* hub = AddMeshObject(_scene, _body, "Rotor_hub_" + n, _d.hub, _lib.plain, _d.propellers[i]);
        // At speed the blades read as a blurred disc; its streaks turn with the rotor.
        GameObject* disc = AddMeshObject(_scene, _body, "Rotor_" + n, _d.blur, _lib.propBlur, _d.propellers[i]);
        _parts.rotors.push_back(&hub->GetTransform());
        _parts.rotors.push_back(&disc->GetTransform());
    }
}

void AddWingTrails(Scene& _scene, Transform& _body, const AircraftDesign& _d, const ArtLibrary& _lib,
                   AircraftParts& _parts) {
    const char* names[2] = {"WingTrail_L", "WingTrail_R"};
    for (int side = 0; side < 2; ++side) {
        GameObject* tip = _scene.CreateObject(names[side], &_body);
        tip->GetTransform().SetLocalPosition(_d.wingTips[side]);
        auto* trail = tip->AddComponent<engine::TrailRenderer>();
        SetUpWingTrail(*trail, _lib);
        _parts.wingTrails.push_back(trail);
    }
}

void AddGuns(Scene& _scene, Transform& _body, const AircraftDesign& _d, const ArtLibrary& _lib,
             AircraftParts& _parts) {
    for (size_t i = 0; i < _d.muzzles.size(); ++i) {
        auto* flash = AddEmitter(_scene, _body, "Muzzle_" + std::to_string(i), _d.muzzles[i], Quaternion::identity(),
                                 [&_lib](engine::ParticleSystem& _p) { SetUpMuzzleFlash(_p, _lib); });
        _parts.muzzles.push_back(&flash->GetTransform());
        _parts.muzzleFlashes.push_back(flash);
    }
    if (!_d.muzzles.empty())
        _parts.shellEject = AddEmitter(_scene, _body, "ShellEject", _d.shellEject, SHELL_EJECT_AIM,
                                       [&_lib](engine::ParticleSystem& _p) { SetUpShellEject(_p, _lib); });
}

}  // namespace

AircraftParts BuildAircraft(Scene& _scene, Transform& _body, AircraftModel _model,
                            std::shared_ptr<engine::Material> _paint) {
    ArtLibrary& lib = GetArtLibrary(_scene);
    const AircraftDesign& d = GetDesign(lib, _model);
    const std::shared_ptr<engine::Material> paint = _paint ? _paint : OwnPaint(lib, _model);

    AircraftParts parts;
    GameObject* motion = _scene.CreateObject("Motion", &_body);
    GameObject* graphics = AddMeshObject(_scene, motion->GetTransform(), "Graphics", d.body, paint);
    Transform& body = graphics->GetTransform();
    parts.body = &body;
    AddAilerons(_scene, body, d, paint, parts);
    AddRotors(_scene, body, d, lib, parts);
    AddWingTrails(_scene, body, d, lib, parts);
    AddGuns(_scene, body, d, lib, parts);
    parts.smoke = AddEmitter(_scene, body, "EngineSmoke", d.engineSmoke, SMOKE_AIM,
                             [&lib](engine::ParticleSystem& _p) { SetUpEngineSmoke(_p, lib); });
    parts.explosion = {AddEmitter(_scene, body, "Fireball", d.engineSmoke, BURST_AIM,
                                  [&lib](engine::ParticleSystem& _p) { SetUpFireball(_p, lib); }),
                       AddEmitter(_scene, body, "Debris", Vector3::zero(), BURST_AIM,
                                  [&lib](engine::ParticleSystem& _p) { SetUpDebris(_p, lib); })};
    parts.colliderSize = d.colliderSize;
    return parts;
}

}  // namespace art
