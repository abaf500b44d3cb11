// The HUD's target indicators: a shape and a distance that glide to each enemy,
// to the escort's transport and to the search area or the found survivors, and
// the auto-fire trigger that rides on the enemies' pass.
#include <algorithm>
#include <cmath>

#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_manager.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/enemy_plane.h"
#include "game/flight/escort_airplane.h"
#include "game/flight/player.h"
#include "game/view/game_hud.h"

namespace Mathf = engine::Mathf;
using engine::Vector3;

namespace {

// The values index targetShapes in MakeIndicator, so the sprite list must hold its shapes in this
// order.
enum Shape { ENEMY_SHAPE = 0, ESCORT_SHAPE = 1, RESCUE_SHAPE = 2 };

constexpr engine::Color ESCORT_COLOUR = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr engine::Color RESCUE_COLOUR = {1.0f, 0.9215686f, 0.01568627f, 1.0f};
constexpr float MISSION_FONT_SIZE = 22.0f;
// A rate per second: in a frame of 0.02 s the shape covers 0.06 of the scale still to go, so from
// 1 towards 0.5 it first drops to 0.97.
constexpr float SHAPE_SHRINK_RATE = 3.0f;
constexpr Vector3 SPOTTED_SCALE = {0.5f, 0.5f, 0.5f};
constexpr const char* ESCORT_WORD = "<size=18>ESCORT</size>";
constexpr const char* SEARCH_WORD = "<size=18>SEARCH</size>";
constexpr const char* LOCATED_WORD = "<size=18><b>LOCATED</b></size>";

void Show(const GameHUD::TargetUI& _target, bool _shown) { _target.rect->GetGameObject().SetActive(_shown); }

}  // namespace

// Root: the rect; child 0: the distance text; child 1: the shape.
GameHUD::TargetUI GameHUD::MakeIndicator(int _shape) {
    engine::GameObject* copy = GetGameObject().GetScene().Instantiate(*targetUITemplate, targetUIParent.Get());
    TargetUI target;
    target.rect = copy->GetComponent<engine::RectTransform>();
    target.meterText = copy->GetTransform().GetChild(0)->GetGameObject().GetComponent<engine::Text>();
    target.shape = copy->GetTransform().GetChild(1)->GetGameObject().GetComponent<engine::Image>();
    target.shape->SetSprite(targetShapes[static_cast<size_t>(_shape)]);
    PrimeText(*target.meterText, PRIMED_READOUT);
    return target;
}

void GameHUD::SetupOtherTargets() {
    // Both mission markers start hidden. The per-frame updates use their rects without a check, so
    // this setup has to run before UpdateMissionIndicators.
    const auto mission = [this](int _shape, engine::Color _colour) {
        TargetUI target = MakeIndicator(_shape);
        target.shape->SetColor(_colour);
        target.meterText->SetColor(_colour);
        target.meterText->SetFontSize(MISSION_FONT_SIZE);
        target.meterText->SetAlignment(engine::TextAnchor::UpperCenter);
        Show(target, false);
        return target;
    };
    escortUICache = mission(ESCORT_SHAPE, ESCORT_COLOUR);
    locateUICache = mission(RESCUE_SHAPE, RESCUE_COLOUR);
}

void GameHUD::RegisterTarget(Airplane* _thePlane) {
    // UpdateEnemyIndicator dereferences thePlane unchecked and relies on null being turned away
    // here. Nothing looks for an earlier entry, so a plane registered twice gets two markers.
    if (!_thePlane) return;
    TargetUI target = MakeIndicator(ENEMY_SHAPE);
    target.thePlane = _thePlane;
    target.theEnemyPlane = _thePlane->GetComponent<EnemyPlane>();
    targetsUICache.push_back(target);
}

void GameHUD::UpdateMissionIndicators() {
    for (TargetUI& target : targetsUICache) UpdateEnemyIndicator(target);
    UpdateEscortIndicator();
    UpdateLocateIndicator();
}

// Moves the marker a fraction of the remaining way each frame, so it starts fast and eases in. The
// clamp makes a long frame land on the goal instead of overshooting it. With no active camera the
// goal is (0, 0), and the marker drifts to that corner.
void GameHUD::Glide(TargetUI& _target, Vector3 _worldPos) const {
    const engine::Vector2 p = _target.rect->GetScreenPosition();
    const Vector3 screen = WorldToScreenPoint(_worldPos);
    const float t = Mathf::Clamp01(GLIDE_RATE * engine::Time::DeltaTime());
    _target.rect->SetScreenPosition(engine::Vector2(p.x + (screen.x - p.x) * t, p.y + (screen.y - p.y) * t));
}

// A destroyed or pooled enemy's marker vanishes at once and waits where it was left.
void GameHUD::UpdateEnemyIndicator(TargetUI& _target) {
    const Airplane& plane = *_target.thePlane;
    const bool shown = plane.GetGameObject().IsActiveInHierarchy() && plane.Health() > 0.0f;
    Show(_target, shown);
    // Leaving here also keeps a dead or inactive enemy from setting off the auto-fire below.
    if (!shown) return;
    Glide(_target, plane.GetTransform().GetPosition());
    _target.meterText->SetText(NiceDistanceFormat(plane.GetDistToPlayer()));
    const Player* player = Player::Instance;
    // The range is tested before the window, so distant enemies skip the screen test.
    if (!player || !player->HasAutoFire() || plane.GetDistToPlayer() >= AUTO_FIRE_RANGE) return;
    // The trigger reads the marker's position after this frame's glide, not the enemy's own screen
    // point. Fire therefore starts once the marker has caught up and entered the window, slightly
    // behind a fast enemy.
    const engine::Vector2 at = _target.rect->GetScreenPosition();
    if (!InAutoFireWindow(Vector3(at.x, at.y, 0.0f))) return;
    const Airplane* own = player->GetMyPlane();
    if (AirplaneMachineGun* gun = own ? own->GetMachineGun() : nullptr) gun->Fire();
}

// 0.04 of the screen wide when flying straight, widening to 0.6 at full sideslip.
bool GameHUD::InAutoFireWindow(Vector3 _screen) const {
    const Airplane* own = PlayerPlane();
    if (!own) return false;
    // Sideways speed, in either direction, shrinks k from 0.28 to 0 at topSpeed. At half of
    // topSpeed k is 0.14 and the window runs from 0.34 to 0.66 of the width. The height stays a
    // tenth of the screen throughout.
    const float k = 0.28f * (1.0f - std::fabs(own->GetRelativeVel().x) / own->topSpeed);
    const float sx = _screen.x / static_cast<float>(engine::Screen::GetWidth());
    const float sy = _screen.y / static_cast<float>(engine::Screen::GetHeight());
    return k + 0.2f < sx && sx < 0.8f - k && 0.45f < sy && sy < 0.55f;
}

// The mission word in odd bands of 500, the distance in even ones.
void GameHUD::SetBandedLabel(engine::Text& _text, float _distance, std::string_view _word) const {
    // With bands of 500, a distance of 700 gives band 1 and shows the word, while 1200 gives band
    // 2 and shows "1.2km". The label thus alternates as the player closes in, without a timer.
    const long long band = static_cast<long long>(std::floor(_distance / LABEL_BAND));
    if (band % 2 == 1) _text.SetText(_word);
    else _text.SetText(NiceDistanceFormat(_distance));
}

void GameHUD::UpdateEscortIndicator() {
    const GameManager* gm = GameManager::Instance;
    const EscortAirplane* escort = gm ? gm->GetEscortPlane() : nullptr;
    // A null manager leaves escort null, so the short circuit also protects the gm call after it.
    const bool shown = escort && gm->GetEscortCountDown() > 0.0f;
    Show(escortUICache, shown);
    if (!shown) return;
    const Vector3 at = escort->GetTransform().GetPosition();
    Glide(escortUICache, at);
    // Without a player the distance counts as 0, which falls in band 0 and reads as metres rather
    // than the word.
    const float d = Player::Instance ? Vector3::Distance(at, Player::Instance->GetTransform().GetPosition()) : 0.0f;
    SetBandedLabel(*escortUICache.meterText, d, ESCORT_WORD);
}

void GameHUD::UpdateLocateIndicator() {
    const GameManager* gm = GameManager::Instance;
    // A search position at the world origin stands for no search, so a real search area must not
    // lie exactly there. The tolerance is a length of 0.00001.
    if (!gm || gm->GetLocateObjective().searchPos.SqrMagnitude() < 1e-10f) {
        Show(locateUICache, false);
        return;
    }
    const GameManager::LocateObjective& l = gm->GetLocateObjective();
    Show(locateUICache, true);
    // Once spotted, the marker glides on from the search area to the found position instead of
    // jumping, because both share one rect.
    const Vector3 target = l.spotted ? l.locatePos : l.searchPos;
    Glide(locateUICache, target);
    if (l.spotted) {
        locateUICache.meterText->SetText(LOCATED_WORD);
    } else {
        const float d = Player::Instance ? Vector3::Distance(Player::Instance->GetTransform().GetPosition(), target) : 0.0f;
        SetBandedLabel(*locateUICache.meterText, d, SEARCH_WORD);
    }
    // Only the shape child is scaled, so the text keeps its size. The scale eases back to full
    // when a later search is not yet spotted, and it stands still while the marker is hidden.
    engine::Transform& shape = locateUICache.shape->GetTransform();
    const Vector3 s = shape.GetLocalScale();
    const Vector3 goal = l.spotted ? SPOTTED_SCALE : Vector3::one();
    shape.SetLocalScale(s + (goal - s) * Mathf::Clamp01(SHAPE_SHRINK_RATE * engine::Time::DeltaTime()));
}

Vector3 GameHUD::WorldToScreenPoint(Vector3 _worldPos) {
    const engine::Camera* cam = GameManager::Instance ? GameManager::Instance->GetActiveCamera() : nullptr;
    if (!cam) return Vector3::zero();
    const Vector3 p = cam->WorldToScreenPoint(_worldPos);
    const float w = static_cast<float>(engine::Screen::GetWidth());
    const float h = static_cast<float>(engine::Screen::GetHeight());
    // A point behind the camera projects mirrored, so x is flipped back and held within the
    // screen. A positive y is pinned to 0 and a negative one is turned positive, up to the screen
    // height: on a screen 1920 wide, (500, -300) becomes (1420, 300).
    if (p.z < 0.0f) return {Mathf::Clamp(w - p.x, 0.0f, w), p.y > 0.0f ? 0.0f : std::min(-p.y, h), 0.0f};
    // In front of the camera only x is clamped, so a marker can leave the screen at the top or
    // bottom but not at the sides.
    return {Mathf::Clamp(p.x, 0.0f, w), p.y, 0.0f};
}

std::string GameHUD::NiceDistanceFormat(float _distance) {
    // 850 reads "850m" and 1500 reads "1.5km"; exactly 1000 already counts as kilometres.
    if (_distance < 1000.0f) return engine::FormatNumber(_distance, "0m");
    return engine::FormatNumber(_distance / 1000.0f, "0.0km");
}
