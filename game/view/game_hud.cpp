#include "game/view/game_hud.h"

#include <cmath>

#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/time.h"
#include "game/core/game_manager.h"
#include "game/core/game_utility.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/enemy_plane.h"
#include "game/flight/player.h"

using engine::Vector3;

GameHUD* GameHUD::Instance = nullptr;

void GameHUD::Awake() {
    Instance = this;
    targetsUICache.reserve(GameManager::ENEMY_POOL_SIZE);
}

void GameHUD::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameHUD::RegisterTarget(Airplane* _thePlane) {
    if (!_thePlane) return;
    TargetUI target;
    target.thePlane = _thePlane;
    target.theEnemyPlane = _thePlane->GetComponent<EnemyPlane>();
    targetsUICache.push_back(target);
}

void GameHUD::SetSubtitle(const std::string& _content, float _duration) {
    const GameManager* gm = GameManager::Instance;
    if (gm && gm->subtitleLanguage == GameManager::Language::off) return;
    subtitleDuration = _duration;
    subtitleText = "<color=blue>[Commander]</color>\n" + _content;
}

void GameHUD::Update() {
    UpdateMissionIndicators();
    UpdateCrosshair();
}

void GameHUD::UpdateCrosshair() {
    hitMarkTimer = engine::Mathf::MoveTowards(hitMarkTimer, 0.0f, engine::Time::DeltaTime());
}

// Each indicator glides to its enemy; one inside the centre window fires the player's gun.
void GameHUD::UpdateMissionIndicators() {
    const float glide = engine::Mathf::Clamp01(GLIDE_RATE * engine::Time::DeltaTime());
    const Player* player = Player::Instance;
    for (TargetUI& target : targetsUICache) {
        const Airplane* thePlane = target.thePlane.Get();
        target.shown = thePlane && thePlane->GetGameObject().IsActiveInHierarchy() && thePlane->health > 0.0f;
        if (!target.shown) continue;
        const Airplane& plane = *thePlane;
        const Vector3 screen = WorldToScreenPoint(plane.GetTransform().GetPosition());
        target.position = target.position + (screen - target.position) * glide;
        if (!player || !player->HasAutoFire() || plane.GetDistToPlayer() >= AUTO_FIRE_RANGE) continue;
        if (!InAutoFireWindow(target.position)) continue;
        const Airplane* own = player->GetMyPlane();
        if (AirplaneMachineGun* gun = own ? own->GetMachineGun() : nullptr) gun->Fire();
    }
}

// 0.04 of the screen wide when flying straight, widening to 0.6 at full sideslip.
bool GameHUD::InAutoFireWindow(Vector3 _screen) const {
    const Airplane* own = Player::Instance ? Player::Instance->GetMyPlane() : nullptr;
    if (!own) return false;
    const float k = 0.28f * (1.0f - std::fabs(own->relativeVel.x) / own->topSpeed);
    const float sx = _screen.x / static_cast<float>(engine::Screen::GetWidth());
    const float sy = _screen.y / static_cast<float>(engine::Screen::GetHeight());
    return k + 0.2f < sx && sx < 0.8f - k && 0.45f < sy && sy < 0.55f;
}

Vector3 GameHUD::WorldToScreenPoint(Vector3 _worldPos) {
    const engine::Camera* cam = GameManager::Instance ? GameManager::Instance->GetActiveCamera() : nullptr;
    if (!cam) return Vector3::zero();
    const Vector3 p = cam->WorldToScreenPoint(_worldPos);
    const float w = static_cast<float>(engine::Screen::GetWidth());
    const float h = static_cast<float>(engine::Screen::GetHeight());
    if (p.z < 0.0f) return {engine::Mathf::Clamp(w - p.x, 0.0f, w), p.y > 0.0f ? 0.0f : std::min(-p.y, h), 0.0f};
    return {engine::Mathf::Clamp(p.x, 0.0f, w), p.y, 0.0f};
}

std::string GameHUD::NiceDistanceFormat(float _distance) {
    if (_distance < 1000.0f) return engine::FormatNumber(_distance, "0m");
    return engine::FormatNumber(_distance / 1000.0f, "0.0km");
}

float GameHUD::EstimateCredits(int _score, int _kills, float _matchTime) {
    return static_cast<float>(_score / 5) + 5.0f * static_cast<float>(_kills) + _matchTime / 10.0f;
}

// For now the results only pay out: wait for the death shot, pay, back to the menu.
engine::Routine GameHUD::ShowGameResults() {
    co_await engine::WaitForSeconds(RESULTS_DELAY);
    GameManager* gm = GameManager::Instance;
    if (gm) {
        const float estimated = EstimateCredits(gm->GetMatchScore(), gm->GetKillCount(), gm->GetMatchTime());
        // Halves go to the even neighbour.
        gm->SubmitCredits(static_cast<int>(std::nearbyint(estimated)));
    }
    GameUtility::SwitchScene(1);
}
