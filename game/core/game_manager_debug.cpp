// The match manager's developer overlay, drawn while `debug` is set (the
// back-quote key toggles it): the running mission, the tilt input, the
// player's speed, and buttons that switch the sky, clouds, ocean and warships
// off and on to judge what each costs. Numbers use a full stop whatever the
// device's language.
#include <charconv>
#include <string>

#include "engine/core/float_text.h"
#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/ui/overlay.h"
#include "game/core/game_manager.h"
#include "game/core/game_utility.h"
#include "game/flight/airplane.h"
#include "game/flight/player.h"
#include "game/missions/game_missions.h"
#include "game/world/environment_control.h"

namespace {

constexpr float AREA_RIGHT_INSET = 200.0f;
constexpr float AREA_TOP = 15.0f;
constexpr float AREA_WIDTH = 180.0f;
constexpr float AREA_HEIGHT = 1024.0f;
const engine::Color MISSION_TINT = {0.0f, 0.0f, 1.0f, 1.0f};
const engine::Color CONTROLS_TINT = {0.0f, 1.0f, 0.0f, 1.0f};

// "(x, y, z)", one decimal each.
std::string FormatTriple(engine::Vector3 _v) {
    return "(" + engine::FormatNumber(_v.x, "0.0") + ", " + engine::FormatNumber(_v.y, "0.0") + ", " +
           engine::FormatNumber(_v.z, "0.0") + ")";
}

// The shortest decimal that reads back as the same float: 120, 137.5.
std::string ShortestDecimal(float _value) {
    return engine::ShortestGeneral(_value);
}

}  // namespace

GameManager::DebugReadout GameManager::GetDebugReadout() const {
    DebugReadout readout;
    readout.velocity = "Velocity: ";
    readout.speed = "Speed: ";
    const GameMissions* missions = GameMissions::Instance;
    const GameMissions::MissionType mission = missions ? missions->GetCurrentMission() : GameMissions::MissionType::none;
    readout.mission = mission == GameMissions::MissionType::none
                          ? std::string("Searching Mission..")
                          : std::string("Mission: ") + GameMissions::GetMissionName(mission);
    readout.input = "INPUT: " + FormatTriple(GameUtility::GetAccelerometer(false));
    const Airplane* plane = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    if (!plane) return readout;
    const engine::Vector3 velocity = plane->GetRelativeVel();
    const engine::Vector3 share = plane->topSpeed != 0.0f ? velocity / plane->topSpeed : engine::Vector3::zero();
    readout.velocity = "Velocity: " + FormatTriple(share);
    readout.speed = "Speed: " + engine::FormatNumber(velocity.z, "0") + "/" + ShortestDecimal(plane->topSpeed);
    return readout;
}

void GameManager::OnGUI() {
    if (!debug) return;
    namespace GUI = engine::GUI;
    const float left = static_cast<float>(engine::Screen::GetWidth()) - AREA_RIGHT_INSET;
    GUI::BeginArea(engine::Rect(left, AREA_TOP, AREA_WIDTH, AREA_HEIGHT));
    const DebugReadout readout = GetDebugReadout();
    GUI::SetColor(MISSION_TINT);
    GUI::Box(readout.mission);
    GUI::SetColor(CONTROLS_TINT);
    EnvironmentControl* world = EnvironmentControl::Instance;
    if (GUI::Button("Sky") && world) world->ToggleSky();
    if (GUI::Button("Cloud") && world) world->ToggleClouds();
    if (GUI::Button("Ocean") && world) world->ToggleOcean();
    if (GUI::Button("Warships")) ToggleWarships();
    GUI::Box(readout.input);
    GUI::Box(readout.velocity);
    GUI::Box(readout.speed);
    GUI::EndArea();
}
