// GameHUD: everything drawn over the battle, one per battle scene (Instance).
//
// Owns the flight read-outs (time and score, crosshair with gun heat, hit mark,
// health bar, altimeter, track name, radio subtitle), the pause panel, the
// cinematic frame that hides the HUD while a camera cinematic runs, the target
// indicators (one per pooled enemy, plus the escort and the rescue markers,
// with auto-fire when an enemy marker sits in the middle of the screen), the
// typed intro title and the results screen that pays the match's credits.
//
// Every UI element is made by the scene builder and handed in; indicators are
// cloned from their template before the first frame. Read-outs fade by moving a
// group's alpha towards a target; a faded group's object is active exactly while
// its alpha is above 0. The pause panel and the HUD fade run on unscaled time so
// they move during a pause; everything else stands still with the game clock.
// The per-frame pass writes its texts into buffers kept between frames and
// allocates nothing. This object must not sit under hudCanvas or pausePanel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "game/frontend/comfort_settings.h"

namespace engine {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
class Texture;
}  // namespace engine

class Airplane;
class EnemyPlane;

class GameHUD : public engine::Component {
public:
    struct TargetUI {
        engine::Ref<Airplane> thePlane;
        engine::Ref<EnemyPlane> theEnemyPlane;
        engine::Ref<engine::RectTransform> rect;
        engine::Ref<engine::Image> shape;
        engine::Ref<engine::Text> meterText;
    };

    static constexpr float AUTO_FIRE_RANGE = 2000.0f;
    static constexpr float GLIDE_RATE = 24.0f;
    static constexpr float HIT_MARK_TIME = 0.25f;
    static constexpr float SLOW_UPDATE_PERIOD = 0.5f;
    static constexpr float RESULTS_DELAY = 5.0f;
    // Distance labels give way to the mission word in every other band of this width.
    static constexpr float LABEL_BAND = 500.0f;
    // The altimeter's scale repeats every this many displayed units.
    static constexpr float ALT_SCALE_STEP = 62.5f;

    static GameHUD* Instance;

    engine::Ref<engine::CanvasGroup> hudCanvas;
    engine::Ref<engine::Text> matchInfoText;
    engine::Ref<engine::Text> musicInfoText;
    std::string lastMusicName;
    float musicDisplayTimer = 0.0f;
    engine::Ref<engine::Image> crosshair;
    // [0] the normal sight, [1] the overheated one.
    std::vector<engine::Texture*> crosshairSprites;
    engine::Color crosshairCol;
    // Shown round the sight while the guns fire by themselves (with the aid on).
    engine::Ref<engine::Image> autoFireRing;
    engine::Ref<engine::Image> hitmark;
    engine::Color hitmarkCol;
    float hitMarkTimer = 0.0f;
    engine::Ref<engine::CanvasGroup> healthBarCanvas;
    engine::Ref<engine::Image> healthBarImg;
    float lastHealth = 0.0f;
    float healthBarVisibleTimer = 0.0f;
    engine::Ref<engine::GameObject> joystick;
    engine::Ref<engine::CanvasGroup> altCanvas;
    engine::Ref<engine::RectTransform> altAxis;
    engine::Ref<engine::Text> altCounter;
    float curAltitude = 0.0f;
    float lastAltitude = 0.0f;
    float altVisibleTimer = 0.0f;
    engine::Ref<engine::GameObject> targetUITemplate;
    // [0] enemy, [1] escort, [2] rescue.
    std::vector<engine::Texture*> targetShapes;
    engine::Ref<engine::Transform> targetUIParent;
    std::vector<TargetUI> targetsUICache;
    TargetUI escortUICache;
    TargetUI locateUICache;
    engine::Ref<engine::Text> subtitle;
    // Shown behind the subtitle while it has a line, so it reads over sea and sky alike.
    engine::Ref<engine::GameObject> subtitlePlate;
    float subtitleDuration = 0.0f;
    // The dark plate and its light line, for players who chose it over the pale slip.
    engine::Color subtitleDarkPlateCol;
    engine::Color subtitleDarkTextCol;
    engine::Ref<engine::RectTransform> cinematicRect;
    engine::Ref<engine::Text> introText;
    engine::Ref<engine::Text> resultText;
    engine::Ref<engine::CanvasGroup> pausePanel;
    float slowUpdateTimer = 0.0f;

    void SetSubtitle(const std::string& _content, float _duration);
    void HitMark() { hitMarkTimer = HIT_MARK_TIME; }
    void SlowUpdate();
    void UpdateHud();
    void UpdateSubtitle();
    void UpdateCrosshair();
    // Shows a newly selected track's name for a while, then fades it out.
    void UpdateMusicInfo(std::string_view _selectedMusic);

    // Subtitle size and plate, the auto-fire ring and the joystick's side, as the player chose.
    void ApplyComfort(const ComfortSettings& _comfort);

    void SetupOtherTargets();
    // Gives a pooled enemy its indicator for the whole match.
    void RegisterTarget(Airplane* _thePlane);
    void UpdateMissionIndicators();
    // A world point on screen, folded back onto the screen when it lies behind the camera.
    static engine::Vector3 WorldToScreenPoint(engine::Vector3 _worldPos);
    static std::string NiceDistanceFormat(float _distance);

    engine::Routine AnimateIntroText();
    engine::Routine ShowGameResults();
    // Score, kills and time turned into credits, before rounding.
    static float EstimateCredits(int _score, int _kills, float _matchTime);
    // The one rounding rule of the results, for the shown and the paid credits alike:
    // halves go to the even neighbour.
    static int RoundCredits(float _credits);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    const Airplane* PlayerPlane() const;
    void UpdatePausePanel();
    void UpdateMatchInfo();
    void UpdateCinematicFrame();
    void UpdateHealthBar();
    void UpdateCrosshairSprite();
    void UpdateAltimeter();
    static void PrimeText(engine::Text& _text, size_t _length);
    TargetUI MakeIndicator(int _shape);
    void UpdateEnemyIndicator(TargetUI& _target);
    void UpdateEscortIndicator();
    void UpdateLocateIndicator();
    void Glide(TargetUI& _target, engine::Vector3 _worldPos) const;
    bool InAutoFireWindow(engine::Vector3 _screen) const;
    void SetBandedLabel(engine::Text& _text, float _distance, std::string_view _word) const;
    void FitSubtitlePlate();
    void UpdateAutoFireRing();
    engine::Routine OpenResultsPanel(float _target, float _rate);
    engine::Routine FadeResultText(float _from, float _target);
    engine::Routine WaitForTap();
    void ShowCredits(float _credits);

    // Longest texts (in bytes) that a read-out and a typed screen or subtitle grow to.
    static constexpr size_t PRIMED_READOUT = 160;
    static constexpr size_t PRIMED_SCREEN = 640;
    static constexpr size_t PRIMED_LINE = 40;
    // Kept between frames so the read-outs are written without allocating.
    char matchInfoBuffer[64] = {};
    char altBuffer[32] = {};
    std::string subtitleBuffer;
    // The plate's authored height: the least it shrinks to.
    float subtitlePlateHeight = 0.0f;
    bool showAutoFireAid = true;
    const char* speakerTag = nullptr;
    std::string resultBuffer;
    std::string introBuffer;
    std::string musicBuffer;
};
