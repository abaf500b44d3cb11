// GameHUD: everything drawn over the battle, one per battle scene (Instance).
//
// For now it holds what the flight and match code relies on: the on-screen
// joystick object, the hit-mark timer, one target record per pooled enemy
// (whose screen position glides towards the enemy, and which fires the
// player's gun through AirplaneMachineGun::Fire when auto-fire is on and the
// enemy sits in the window round the screen centre), and the results routine
// that pays the match's credits and returns to the main menu. Target records
// are made before the first frame; the per-frame pass allocates nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

class Airplane;
class EnemyPlane;

class GameHUD : public engine::Component {
public:
    struct TargetUI {
        engine::Ref<Airplane> thePlane;
        engine::Ref<EnemyPlane> theEnemyPlane;
        // The indicator's screen position, pixels from the bottom left.
        engine::Vector3 position;
        bool shown = false;
    };

    static constexpr float AUTO_FIRE_RANGE = 2000.0f;
    static constexpr float GLIDE_RATE = 24.0f;
    static constexpr float RESULTS_DELAY = 5.0f;

    static GameHUD* Instance;

    engine::Ref<engine::GameObject> joystick;
    float hitMarkTimer = 0.0f;
    std::vector<TargetUI> targetsUICache;
    // The radio's subtitle line and the seconds it stays up.
    std::string subtitleText;
    float subtitleDuration = 0.0f;

    void HitMark() { hitMarkTimer = 0.25f; }
    // Shows a radio line under the commander's name, unless subtitles are off.
    void SetSubtitle(const std::string& _content, float _duration);
    // Gives a pooled enemy its indicator for the whole match.
    void RegisterTarget(Airplane* _thePlane);
    engine::Routine ShowGameResults();

    // A world point on screen, folded back onto the screen when it lies behind the camera.
    static engine::Vector3 WorldToScreenPoint(engine::Vector3 _worldPos);
    static std::string NiceDistanceFormat(float _distance);
    // Score, kills and time turned into credits, before rounding.
    static float EstimateCredits(int _score, int _kills, float _matchTime);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void UpdateMissionIndicators();
    void UpdateCrosshair();
    bool InAutoFireWindow(engine::Vector3 _screen) const;
};
