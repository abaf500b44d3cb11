/*
 * Runs the battle's read-outs from a per-frame pass. Most work from a countdown: an event such as
 * a health change, a new track or a hit refills a timer, each frame drains it, and the element's
 * alpha or colour follows from what is left. Start has to run before the first Update, since it
 * keeps the authored colours and finds the health bar's image that the pass then writes to. The
 * altitude links two rates: the frame pass stores it, and a slower tick compares it with its
 * previous sample to decide whether the altimeter shows.
 */
#include "game/view/game_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/format.h"
#include "engine/scene/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_manager.h"
#include "game/core/game_utility.h"
#include "game/flight/airplane.h"
#include "game/flight/airplane_machine_gun.h"
#include "game/flight/player.h"
#include "game/frontend/music_player.h"
#include "game/view/camera_control.h"

namespace Mathf = engine::Mathf;
using engine::Vector3;

GameHUD* GameHUD::Instance = nullptr;

namespace {

constexpr float HEALTH_BAR_TIME = 3.0f;
constexpr float ALT_VISIBLE_TIME = 3.0f;
// Measured in displayed units, which are twice the world height, between two slow ticks: more than
// 2.5 world units of climb or dive.
constexpr float ALT_CHANGE = 5.0f;
constexpr float MUSIC_DISPLAY_TIME = 10.0f;
// Alpha per second for the fading groups, so a full fade takes half a second.
constexpr float READOUT_FADE_RATE = 2.0f;
// The overheat time-out runs from 4 s down: a quarter of the ring per second.
constexpr float OVERHEAT_FILL_PER_SECOND = 0.25f;
// Only the height differs between the two scales, so the frame needs a quarter of a second to
// travel the 0.25 between them.
constexpr Vector3 FRAME_CINEMATIC = {1.0f, 1.0f, 1.0f};
constexpr Vector3 FRAME_FLIGHT = {1.0f, 1.25f, 1.0f};
constexpr const char* SPEAKER_TAG = "<color=blue>[Commander]</color>\n";
// Blue is lost on the dark plate: the tag takes a pale sky blue there.
constexpr const char* SPEAKER_TAG_ON_DARK = "<color=#9cc4ff>[Commander]</color>\n";

// Moves a group's alpha towards `_target`; its object shows exactly while the alpha is above 0.
float FadeGroup(engine::CanvasGroup& _group, float _target, float _maxDelta) {
    // MoveTowards lands exactly on its target, which lets the alpha reach 0 and the object switch
    // off.
    const float alpha = Mathf::MoveTowards(_group.GetAlpha(), _target, _maxDelta);
    _group.SetAlpha(alpha);
    _group.GetGameObject().SetActive(alpha > 0.0f);
    return alpha;
}

}  // namespace

// Lays a text out once at the longest it will grow to, so that the read-outs, the
// typing and the count-up never grow a buffer during play; its authored content
// comes back.
void GameHUD::PrimeText(engine::Text& _text, size_t _length) {
    const std::string authored = _text.GetText();
    std::string longest(_length, 'M');
    // Breaks the filler into lines of 40 characters: for a length of 160 the breaks fall at 40, 81
    // and 122.
    for (size_t i = PRIMED_LINE; i < _length; i += PRIMED_LINE + 1) longest[i] = '\n';
    _text.SetText(longest);
    // Called for the layout work alone; the result is not needed.
    _text.GetLayout();
    _text.SetText(authored);
}

void GameHUD::Awake() {
    Instance = this;
    targetsUICache.reserve(GameManager::ENEMY_POOL_SIZE);
    subtitleBuffer.reserve(PRIMED_SCREEN);
    resultBuffer.reserve(PRIMED_SCREEN);
    introBuffer.reserve(PRIMED_READOUT);
    lastMusicName.reserve(PRIMED_READOUT);
    // Two bytes more than the name, for the quotation marks round it.
    musicBuffer.reserve(PRIMED_READOUT + 2);
}

void GameHUD::OnDestroy() {
    // A newer HUD may already have put itself here, and its pointer must survive this one's end.
    if (Instance == this) Instance = nullptr;
}

void GameHUD::Start() {
    crosshairCol = crosshair->GetColor();
    hitmarkCol = hitmark->GetColor();
    // The bar's image has to sit on the canvas's first child; whatever the field held before is
    // replaced.
    healthBarImg = healthBarCanvas->GetTransform().GetChild(0)->GetGameObject().GetComponent<engine::Image>();
    // Before the priming, so the subtitle is laid out at the size the player chose.
    ApplyComfort(ComfortSettings::Load());
    for (engine::Text* text : {matchInfoText.Get(), altCounter.Get(), musicInfoText.Get()}) PrimeText(*text, PRIMED_READOUT);
    for (engine::Text* text : {introText.Get(), subtitle.Get(), resultText.Get()}) PrimeText(*text, PRIMED_SCREEN);
    // Read before any subtitle can stretch the plate, so that it is the authored height.
    if (subtitlePlate)
        if (const auto* plate = subtitlePlate->GetComponent<engine::RectTransform>()) subtitlePlateHeight = plate->GetSizeDelta().y;
    SetupOtherTargets();
}

namespace {

// A rect's mirror image across the vertical middle of its parent.
void MirrorHorizontally(engine::RectTransform& _rect) {
    // Both anchors are read first because each new edge comes from the opposite old one: a span of
    // 0.1 to 0.3 becomes 0.7 to 0.9.
    const engine::Vector2 min = _rect.GetAnchorMin(), max = _rect.GetAnchorMax(), pivot = _rect.GetPivot();
    _rect.SetAnchors({1.0f - max.x, min.y}, {1.0f - min.x, max.y});
    _rect.SetPivot({1.0f - pivot.x, pivot.y});
    const engine::Vector2 position = _rect.GetAnchoredPosition();
    _rect.SetAnchoredPosition({-position.x, position.y});
}

}  // namespace

void GameHUD::ApplyComfort(const ComfortSettings& _comfort) {
    // Multiplies the current size, so a second call would scale it again: at a scale of 1.5, 20
    // becomes 30 and then 45.
    subtitle->SetFontSize(subtitle->GetFontSize() * _comfort.GetSubtitleScale());
    speakerTag = SPEAKER_TAG;
    if (_comfort.subtitleDarkPlate) {
        speakerTag = SPEAKER_TAG_ON_DARK;
        subtitle->SetColor(subtitleDarkTextCol);
        if (subtitlePlate)
            if (auto* plate = subtitlePlate->GetComponent<engine::Image>()) plate->SetColor(subtitleDarkPlateCol);
    }
    showAutoFireAid = _comfort.autoFireAid;
    if (_comfort.leftHanded && joystick)
        if (auto* rect = joystick->GetComponent<engine::RectTransform>()) MirrorHorizontally(*rect);
}

void GameHUD::Update() {
    slowUpdateTimer -= engine::Time::DeltaTime();
    // The timer starts at 0, so the first frame with any elapsed time already runs a slow tick.
    if (slowUpdateTimer < 0.0f) {
        slowUpdateTimer = SLOW_UPDATE_PERIOD;
        SlowUpdate();
    }
    UpdateMissionIndicators();
    UpdateHud();
    UpdateSubtitle();
    UpdateCrosshair();
}

// Null while there is no player or it has no aircraft; callers check before use.
const Airplane* GameHUD::PlayerPlane() const { return Player::Instance ? Player::Instance->GetMyPlane() : nullptr; }

void GameHUD::SlowUpdate() {
    // Compares samples one slow tick apart: going from 100 to 106 shows the altimeter for three
    // seconds, while a drift of 4 per tick leaves it hidden. Continued climbing refills the timer
    // at each tick.
    if (std::fabs(lastAltitude - curAltitude) > ALT_CHANGE) altVisibleTimer = ALT_VISIBLE_TIME;
    lastAltitude = curAltitude;
}

void GameHUD::UpdateHud() {
    UpdatePausePanel();
    UpdateMatchInfo();
    UpdateCinematicFrame();
    if (const MusicPlayer* music = MusicPlayer::Instance) UpdateMusicInfo(music->GetSelectedMusic());
    UpdateHealthBar();
    UpdateCrosshairSprite();
    UpdateAltimeter();
    UpdateAutoFireRing();
}

void GameHUD::UpdateAutoFireRing() {
    if (!autoFireRing) return;
    const bool on = showAutoFireAid && Player::Instance && Player::Instance->HasAutoFire();
    autoFireRing->GetGameObject().SetActive(on);
}

void GameHUD::UpdatePausePanel() {
    const bool paused = GameManager::Instance && GameManager::Instance->IsGamePaused();
    FadeGroup(*pausePanel, paused ? 1.0f : 0.0f, GameUtility::MENU_TRANSITION_SPEED * engine::Time::UnscaledDeltaTime());
}

void GameHUD::UpdateMatchInfo() {
    const GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // Both pieces are short enough to stay in the strings' own inline storage.
    const std::string time = GameUtility::GetFormattedTime(gm->GetMatchTime(), true);
    const std::string score = engine::FormatNumber(gm->GetMatchScore(), "00000");
    // The output is cut to the buffer's size, terminator included.
    std::snprintf(matchInfoBuffer, sizeof(matchInfoBuffer), "TIME  %s\nSCORE  %s", time.c_str(), score.c_str());
    matchInfoText->SetText(matchInfoBuffer);
}

// The frame's bars sit off screen at a height of 1.25 and close in at 1; the HUD fades with them.
void GameHUD::UpdateCinematicFrame() {
    const bool cinematic = CameraControl::Instance && CameraControl::Instance->IsCinematic();
    engine::Transform& frame = cinematicRect->GetTransform();
    frame.SetLocalScale(Vector3::MoveTowards(frame.GetLocalScale(), cinematic ? FRAME_CINEMATIC : FRAME_FLIGHT,
                                             engine::Time::DeltaTime()));
    const bool paused = GameManager::Instance && GameManager::Instance->IsGamePaused();
    // Maps the frame's height to the HUD's alpha: 1.25 gives 1, 1.125 gives 0.5 and 1 gives 0. The
    // pause needs its own case because the frame moves on game time and would hold its height.
    const float target = paused ? 0.0f : (frame.GetLocalScale().y - 1.0f) * 4.0f;
    FadeGroup(*hudCanvas, target, GameUtility::MENU_TRANSITION_SPEED * engine::Time::UnscaledDeltaTime());
}

void GameHUD::UpdateMusicInfo(std::string_view _selectedMusic) {
    const float dt = engine::Time::DeltaTime();
    // Drained before the name check, so a new track starts with its full ten seconds.
    musicDisplayTimer = Mathf::MoveTowards(musicDisplayTimer, 0.0f, dt);
    if (lastMusicName != _selectedMusic) {
        lastMusicName.assign(_selectedMusic.data(), _selectedMusic.size());
        musicBuffer.assign("\"").append(lastMusicName).append("\"");
        musicInfoText->SetText(musicBuffer);
        musicDisplayTimer = MUSIC_DISPLAY_TIME;
    }
    const engine::Color target = musicDisplayTimer > 0.0f ? engine::Color(0, 1, 0, 1) : engine::Color(0, 0, 0, 0);
    // Covers a share of the remaining distance each frame, about 3% at 60 frames per second, so
    // the colour eases in and out instead of moving evenly.
    musicInfoText->SetColor(engine::Color::Lerp(musicInfoText->GetColor(), target, READOUT_FADE_RATE * dt));
}

void GameHUD::UpdateHealthBar() {
    const float dt = engine::Time::DeltaTime();
    healthBarVisibleTimer = Mathf::MoveTowards(healthBarVisibleTimer, 0.0f, dt);
    const Airplane* plane = PlayerPlane();
    // The stored health starts at 0, so an aircraft's first reading above that also brings the bar
    // up. Without an aircraft the last reading stays and the bar fades out.
    if (plane && lastHealth != plane->Health()) {
        healthBarVisibleTimer = HEALTH_BAR_TIME;
        lastHealth = plane->Health();
        healthBarImg->SetFillAmount(lastHealth / 100.0f);
        // Clamped for the colour, which runs from green to red: a health of 75 gives 0.25 red and
        // 0.75 green.
        const float f = Mathf::Clamp01(lastHealth / 100.0f);
        healthBarImg->SetColor(engine::Color(1.0f - f, f, 0.0f, 1.0f));
    }
    FadeGroup(*healthBarCanvas, healthBarVisibleTimer > 0.0f ? 1.0f : 0.0f, READOUT_FADE_RATE * dt);
}

// An aircraft without a gun shows the plain sight.
void GameHUD::UpdateCrosshairSprite() {
    const Airplane* plane = PlayerPlane();
    const AirplaneMachineGun* gun = plane ? plane->GetMachineGun() : nullptr;
    const float timeout = gun ? gun->GetOverHeatTimeout() : 0.0f;
    if (timeout > 0.0f) {
        crosshair->SetSprite(crosshairSprites[1]);
        // With 3 seconds left the ring is three quarters full, and it empties as the gun recovers.
        crosshair->SetFillAmount(timeout * OVERHEAT_FILL_PER_SECOND);
    } else {
        crosshair->SetSprite(crosshairSprites[0]);
        crosshair->SetFillAmount(1.0f);
    }
}

void GameHUD::UpdateAltimeter() {
    const float dt = engine::Time::DeltaTime();
    // Without a player the last altitude is kept.
    if (Player::Instance) curAltitude = 2.0f * Player::Instance->GetTransform().GetPosition().y;
    altVisibleTimer = Mathf::MoveTowards(altVisibleTimer, 0.0f, dt);
    const float alpha = FadeGroup(*altCanvas, altVisibleTimer > 0.0f ? 1.0f : 0.0f, READOUT_FADE_RATE * dt);
    // The fade comes first, so the frame that brings the altimeter back also refreshes its text
    // and scale; while hidden, neither is written.
    if (alpha == 0.0f) return;
    std::snprintf(altBuffer, sizeof(altBuffer), "ALT %.0f", static_cast<double>(std::nearbyint(curAltitude)));
    altCounter->SetText(altBuffer);
    // The remainder within one repeat of the scale, using floor so that negative altitudes also
    // land in range: 150 gives 25, and -10 gives 52.5. The axis then slides down by that amount.
    const float r = curAltitude - ALT_SCALE_STEP * std::floor(curAltitude / ALT_SCALE_STEP);
    altAxis->GetTransform().SetLocalPosition(Vector3(0.0f, -Mathf::Clamp(r, 0.0f, ALT_SCALE_STEP), 0.0f));
}

void GameHUD::UpdateSubtitle() {
    subtitleDuration -= engine::Time::DeltaTime();
    // The emptiness test keeps the text from being rewritten on every frame after the line has
    // expired.
    if (subtitleDuration < 0.0f && !subtitle->GetText().empty()) subtitle->SetText("");
    if (subtitlePlate) subtitlePlate->SetActive(!subtitle->GetText().empty());
}

void GameHUD::SetSubtitle(const std::string& _content, float _duration) {
    // With subtitles off, a line already on screen is left to run out.
    if (!GameManager::Instance || GameManager::Instance->subtitleLanguage == GameManager::Language::off) return;
    subtitleDuration = _duration;
    // The fallback covers a line that arrives before Start has chosen the tag.
    subtitleBuffer.assign(speakerTag ? speakerTag : SPEAKER_TAG).append(_content);
    subtitle->SetText(subtitleBuffer);
    FitSubtitlePlate();
}

// The plate keeps its padding round the text and grows to fit every wrapped line.
void GameHUD::FitSubtitlePlate() {
    if (!subtitlePlate) return;
    subtitlePlate->SetActive(true);
    engine::RectTransform* plate = subtitlePlate->GetComponent<engine::RectTransform>();
    const engine::RectTransform* text = subtitle->GetGameObject().GetComponent<engine::RectTransform>();
    // The padding below is only meaningful when the text is a direct child of the plate.
    if (!plate || !text || text->GetTransform().GetParent() != &plate->GetTransform()) return;
    // For a text stretched to its parent's height, the size delta is its height minus the plate's,
    // so -16 means 16 units of padding in total.
    const float padding = -text->GetSizeDelta().y;
    const engine::Vector2 size = plate->GetSizeDelta();
    // Measured against the authored height, not the current one, so the plate shrinks back after a
    // long line. With 16 of padding and an authored 60, a text of 50 gives 66 and a text of 30
    // gives 60.
    plate->SetSizeDelta(engine::Vector2(size.x, std::max(subtitlePlateHeight, subtitle->GetPreferredHeight() + padding)));
}

// A hit swaps the sight for the hit mark at once; both return over a quarter of a second.
void GameHUD::UpdateCrosshair() {
    hitMarkTimer = Mathf::MoveTowards(hitMarkTimer, 0.0f, engine::Time::DeltaTime());
    // The factor 4 is the inverse of HIT_MARK_TIME and must change with it. With 0.1 seconds left,
    // the sight is at 0.6 and the hit mark at 0.4.
    crosshairCol.a = 1.0f - 4.0f * hitMarkTimer;
    crosshair->SetColor(crosshairCol);
    hitmarkCol.a = 4.0f * hitMarkTimer;
    hitmark->SetColor(hitmarkCol);
}
