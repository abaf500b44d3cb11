// ComfortSettings: the player-comfort choices the settings page's second page
// offers, read from and written to the stored settings under keys of their own
// (GameUtility's TILT_*, SUBTITLE_*, BATTERY_SAVER, LEFT_HANDED, AUTO_FIRE_AID),
// beside the game's other keys and never changing them.
//
// Each choice has a default that keeps the game as it plays without it; a
// stored value out of range is held to its range on reading, so a damaged or
// hand-edited file still gives a usable setting. Plain data: the battle reads
// it once as it starts, the menu page writes it on every change.
#pragma once

#include "engine/scene/object.h"

namespace engine {
class Slider;
class Text;
class Toggle;
}  // namespace engine

class ComfortSettings {
public:
    enum class SubtitleSize { small = 0, medium = 1, large = 2 };

    static constexpr float MIN_TILT_SENSITIVITY = 0.5f;
    static constexpr float MAX_TILT_SENSITIVITY = 2.0f;
    // Drawing rate with the battery saver on; the simulation keeps its fixed step.
    static constexpr int SAVER_FRAME_RATE = 30;
    static constexpr int FULL_FRAME_RATE = 60;

    // Sideways tilt reading (g) that steers straight ahead.
    float tiltNeutral = 0.0f;
    // Multiplies the tilt steering; 1 is the game's own rate.
    float tiltSensitivity = 1.0f;
    SubtitleSize subtitleSize = SubtitleSize::medium;
    // A dark plate with light text behind the radio line, in place of the pale slip.
    bool subtitleDarkPlate = false;
    bool batterySaver = false;
    // The on-screen joystick and its fire half of the screen swap sides.
    bool leftHanded = false;
    // A ring round the sight while the guns are on auto-fire.
    bool autoFireAid = true;

    static ComfortSettings Load();
    void Save() const;

    // The subtitle's font size as a multiple of its authored size.
    float GetSubtitleScale() const;
    int GetTargetFrameRate() const { return batterySaver ? SAVER_FRAME_RATE : FULL_FRAME_RATE; }
    // Takes `_reading` (the sideways tilt now) as straight ahead, and stores it.
    void Recenter(float _reading);
    // Applies the frame cap to the engine at once.
    void ApplyFrameRate() const;
    // The tilt steering input, -1 (left) to 1, from a sideways reading.
    float TiltInput(float _accelerationX) const;
};

// ComfortPage: the menu's second settings page. Shows the stored comfort
// choices as it opens and stores each one the moment the player changes it.
class ComfortPage : public engine::Component {
public:
    // SMALL, MEDIUM or LARGE.
    static const char* SubtitleSizeName(ComfortSettings::SubtitleSize _size);

    engine::Ref<engine::Slider> tiltSensitivity;
    engine::Ref<engine::Text> subtitleSizeText;
    engine::Ref<engine::Toggle> darkPlate;
    engine::Ref<engine::Toggle> batterySaver;
    engine::Ref<engine::Toggle> leftHanded;
    engine::Ref<engine::Toggle> autoFireAid;
    // Says that a recenter took, and at which reading.
    engine::Ref<engine::Text> recenterText;

    const ComfortSettings& GetSettings() const { return settings; }
    void StepSubtitleSize(int _step);
    // Takes the phone's current tilt as straight ahead.
    void Recenter();

    void Start() override;

private:
    void ShowSettings();
    void Store();

    ComfortSettings settings;
};
