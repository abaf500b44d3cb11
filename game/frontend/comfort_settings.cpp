/*
 * Loads the comfort choices from the stored settings, holds each to a usable value, and ties them
 * to the controls of a menu page. The page keeps one in-memory copy: controls are filled from it
 * first, then each change edits the copy and goes through one store step that rewrites every key
 * and reapplies the frame cap. Recentering is the exception, as it writes its own key directly.
 * The tilt and subtitle getters only compute from the loaded values.
 */
#include "game/frontend/comfort_settings.h"

#include <cmath>
#include <cstdio>

#include "engine/core/math.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/core/game_utility.h"

using engine::PlayerPrefs;

namespace {

// The authored size is the middle one; small still reads on a phone held at arm's length.
constexpr float SUBTITLE_SCALES[] = {0.8f, 1.0f, 1.5f};
// A full-lock reading of the game's own tilt steering (0.5 g) times 2.
constexpr float TILT_GAIN = 2.0f;
// A neutral reading beyond a full g cannot come from gravity; it is held there.
constexpr float MAX_TILT_NEUTRAL = 1.0f;

// A missing key gives the default, but a stored number other than 1 reads as false even where the
// default is true.
bool ReadFlag(const char* _key, bool _default) {
    return PlayerPrefs::HasKey(_key) ? PlayerPrefs::GetInt(_key) == 1 : _default;
}

// A stored float that is not a number reads as the default.
float ReadFloat(const char* _key, float _default, float _min, float _max) {
    if (!PlayerPrefs::HasKey(_key)) return _default;
    const float value = PlayerPrefs::GetFloat(_key);
    // The finite test comes before the clamp because NaN compares false with both bounds and could
    // slip through. An infinity also gives the default, not the nearer bound.
    return std::isfinite(value) ? engine::Mathf::Clamp(value, _min, _max) : _default;
}

}  // namespace

ComfortSettings ComfortSettings::Load() {
    ComfortSettings s;
    s.tiltNeutral = ReadFloat(GameUtility::TILT_NEUTRAL_KEY, 0.0f, -MAX_TILT_NEUTRAL, MAX_TILT_NEUTRAL);
    s.tiltSensitivity =
        ReadFloat(GameUtility::TILT_SENSITIVITY_KEY, 1.0f, MIN_TILT_SENSITIVITY, MAX_TILT_SENSITIVITY);
    // Without the key, the size keeps its member initialiser, medium.
    if (PlayerPrefs::HasKey(GameUtility::SUBTITLE_SIZE_KEY)) {
        // Clamped before the cast because the enum value later indexes SUBTITLE_SCALES unchecked:
        // a stored 7 becomes 2 (large), a stored -3 becomes 0 (small).
        const int size = engine::Mathf::Clamp(PlayerPrefs::GetInt(GameUtility::SUBTITLE_SIZE_KEY), 0, 2);
        s.subtitleSize = static_cast<SubtitleSize>(size);
    }
    s.subtitleDarkPlate = ReadFlag(GameUtility::SUBTITLE_PLATE_KEY, false);
    s.batterySaver = ReadFlag(GameUtility::BATTERY_SAVER_KEY, false);
    s.leftHanded = ReadFlag(GameUtility::LEFT_HANDED_KEY, false);
    s.autoFireAid = ReadFlag(GameUtility::AUTO_FIRE_AID_KEY, true);
    return s;
}

// Writes all seven keys, defaults included, so after the first save the HasKey tests in Load find
// every one. Flags go out as 1 or 0 to match ReadFlag.
void ComfortSettings::Save() const {
    PlayerPrefs::SetFloat(GameUtility::TILT_NEUTRAL_KEY, tiltNeutral);
    PlayerPrefs::SetFloat(GameUtility::TILT_SENSITIVITY_KEY, tiltSensitivity);
    PlayerPrefs::SetInt(GameUtility::SUBTITLE_SIZE_KEY, static_cast<int>(subtitleSize));
    PlayerPrefs::SetInt(GameUtility::SUBTITLE_PLATE_KEY, subtitleDarkPlate ? 1 : 0);
    PlayerPrefs::SetInt(GameUtility::BATTERY_SAVER_KEY, batterySaver ? 1 : 0);
    PlayerPrefs::SetInt(GameUtility::LEFT_HANDED_KEY, leftHanded ? 1 : 0);
    PlayerPrefs::SetInt(GameUtility::AUTO_FIRE_AID_KEY, autoFireAid ? 1 : 0);
}

// The enum's numbers are the table's indices, so the two must change together; large (2) gives
// 1.5.
float ComfortSettings::GetSubtitleScale() const { return SUBTITLE_SCALES[static_cast<int>(subtitleSize)]; }

// A reading that is not finite resets straight ahead to 0. Only the neutral key is written, so
// callers need no Save after it.
void ComfortSettings::Recenter(float _reading) {
    tiltNeutral = std::isfinite(_reading) ? engine::Mathf::Clamp(_reading, -MAX_TILT_NEUTRAL, MAX_TILT_NEUTRAL) : 0.0f;
    PlayerPrefs::SetFloat(GameUtility::TILT_NEUTRAL_KEY, tiltNeutral);
}

void ComfortSettings::ApplyFrameRate() const { engine::Application::SetTargetFrameRate(GetTargetFrameRate()); }

// Full lock comes at 0.5 g from neutral with sensitivity 1, and at 0.25 g with 2. For example,
// neutral 0.1, sensitivity 1 and reading 0.35 give 2 * 1 * 0.25 = 0.5.
float ComfortSettings::TiltInput(float _accelerationX) const {
    return engine::Mathf::Clamp(TILT_GAIN * tiltSensitivity * (_accelerationX - tiltNeutral), -1.0f, 1.0f);
}

const char* ComfortPage::SubtitleSizeName(ComfortSettings::SubtitleSize _size) {
    switch (_size) {
        case ComfortSettings::SubtitleSize::small: return "SMALL";
        case ComfortSettings::SubtitleSize::large: return "LARGE";
        default: return "MEDIUM";
    }
}

// The stored values go in before the controls' actions are attached, so
// showing them never writes them back.
void ComfortPage::Start() {
    settings = ComfortSettings::Load();
    ShowSettings();
    tiltSensitivity->onValueChanged.AddListener([this](float _v) {
        settings.tiltSensitivity = _v;
        Store();
    });
    // The listener holds copies of the page pointer and the member pointer, so it does not depend
    // on `bind` or its reference parameter, both gone once Start returns.
    const auto bind = [this](engine::Toggle& _toggle, bool ComfortSettings::*_field) {
        _toggle.onValueChanged.AddListener([this, _field](bool _on) {
            settings.*_field = _on;
            Store();
        });
    };
    bind(*darkPlate, &ComfortSettings::subtitleDarkPlate);
    bind(*batterySaver, &ComfortSettings::batterySaver);
    bind(*leftHanded, &ComfortSettings::leftHanded);
    bind(*autoFireAid, &ComfortSettings::autoFireAid);
}

void ComfortPage::ShowSettings() {
    // The range goes in before the value, so the stored sensitivity is set against the slider's
    // final limits.
    tiltSensitivity->SetMinValue(ComfortSettings::MIN_TILT_SENSITIVITY);
    tiltSensitivity->SetMaxValue(ComfortSettings::MAX_TILT_SENSITIVITY);
    tiltSensitivity->SetValueWithoutNotify(settings.tiltSensitivity);
    subtitleSizeText->SetText(SubtitleSizeName(settings.subtitleSize));
    darkPlate->SetIsOnWithoutNotify(settings.subtitleDarkPlate);
    batterySaver->SetIsOnWithoutNotify(settings.batterySaver);
    leftHanded->SetIsOnWithoutNotify(settings.leftHanded);
    autoFireAid->SetIsOnWithoutNotify(settings.autoFireAid);
}

// The frame cap applies at once, so the menu itself shows what it saves.
void ComfortPage::Store() {
    settings.Save();
    settings.ApplyFrameRate();
}

// Steps stop at the ends and do not wrap: large plus 1 stays large.
void ComfortPage::StepSubtitleSize(int _step) {
    const int size = engine::Mathf::Clamp(static_cast<int>(settings.subtitleSize) + _step, 0, 2);
    settings.subtitleSize = static_cast<ComfortSettings::SubtitleSize>(size);
    subtitleSizeText->SetText(SubtitleSizeName(settings.subtitleSize));
    Store();
}

void ComfortPage::Recenter() {
    settings.Recenter(GameUtility::GetAccelerometer(false).x);
    // The neutral is held to -1..1, so the longest text is 14 characters, such as "LEVEL AT
    // +1.00", and fits with its terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "LEVEL AT %+.2f", static_cast<double>(settings.tiltNeutral));
    recenterText->SetText(text);
}
