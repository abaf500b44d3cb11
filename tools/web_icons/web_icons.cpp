// velmora_web_icons: draws one square home-screen icon for the browser build:
// the player's Zero banking over the sea under the game's own sky, framed so
// that it fills the given share of the square.
//
//   velmora_web_icons --size N --fill F --out FILE
//
// A maskable icon is cut to a circle or a rounded square by the phone, which
// keeps only its middle 80%: draw it with a smaller fill (0.55) so the
// aircraft stays whole under any mask.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/camera.h"
#include "game/scenes/art/art.h"
#include "game/scenes/battle_world.h"
#include "tools/common/window_shot.h"

namespace {

using namespace engine;

struct IconOptions {
    int size = 512;
    float fill = 0.9f;
    std::string out = "icon.png";
};

struct IconShot {
    Vector3 aircraft{0.0f, 80.0f, 0.0f};
    float yaw = 35.0f;
    float bank = -28.0f;
    // from in front, to the right and a little above: the wing, the roundels and the nose all show.
    Vector3 viewDirection{0.7f, 0.25f, 0.75f};
    // The distance at which the aircraft fills the whole square.
    float fullFrameDistance = 10.5f;
    float fieldOfView = 55.0f;
    int settleFrames = 30;  // lets the sea and the sky's first frames settle
};
constexpr IconShot SHOT{};

void BuildIconScene(Scene& _scene, float _fill) {
    BuildBattleWorld(_scene);
    GameObject* root = _scene.CreateObject("Aircraft");
    root->GetTransform().SetPositionAndRotation(SHOT.aircraft, Quaternion::Euler(0, SHOT.yaw, 0));
    GameObject* model = _scene.CreateObject("Model", &root->GetTransform());
    art::AircraftParts parts = art::BuildAircraft(_scene, model->GetTransform(), art::AircraftModel::Zero);
    parts.body->SetLocalEulerAngles({0, 0, SHOT.bank});

    GameObject* camera = _scene.CreateObject("Camera");
    camera->SetTag("MainCamera");
    const Vector3 eye = SHOT.aircraft + SHOT.viewDirection.Normalized() * (SHOT.fullFrameDistance / _fill);
    camera->GetTransform().SetPosition(eye);
    camera->GetTransform().SetRotation(Quaternion::LookRotation(SHOT.aircraft - eye));
    Camera* c = camera->AddComponent<Camera>();
    c->SetFieldOfView(SHOT.fieldOfView);
    c->SetNearClipPlane(0.5f);
    c->SetFarClipPlane(15000.0f);
}

bool Parse(int _argc, char** _argv, IconOptions& _o) {
    for (int i = 1; i + 1 < _argc; i += 2) {
        const std::string a = _argv[i];
        if (a == "--size") _o.size = std::atoi(_argv[i + 1]);
        else if (a == "--fill") _o.fill = static_cast<float>(std::atof(_argv[i + 1]));
        else if (a == "--out") _o.out = _argv[i + 1];
        else return false;
    }
    return _argc % 2 == 1 && _o.size >= 16 && _o.fill > 0.05f && _o.fill <= 1.0f;
}

}  // namespace

int main(int _argc, char** _argv) {
    IconOptions options;
    if (!Parse(_argc, _argv, options)) {
        std::fprintf(stderr, "usage: velmora_web_icons --size N --fill F --out FILE\n");
        return 2;
    }
    const tools::WindowShot shot{.width = options.size, .height = options.size, .title = "Velmora icon",
                                 .frames = SHOT.settleFrames, .out = options.out};
    return tools::DrawWindowShot(shot, [&options](Scene& _s) { BuildIconScene(_s, options.fill); });
}
