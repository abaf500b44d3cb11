// GameUtility: the game's stateless toolbox and the names of every stored setting.
//
// Owns: time formatting, scene switching, opening a web page, the tilt reading
// with its pointer fallback, rendering-resolution scaling, the two random-geometry
// helpers and the praise phrases. Every random draw goes through engine::Random
// in the order written here, so a seeded run repeats to the bit.
// Conventions: screen sizes are pixels of the rendering resolution, origin at the
// bottom left. Keeps no state between calls; touches no scene object.
#pragma once

#include <string>

#include "engine/core/math.h"

class GameUtility {
public:
    static constexpr const char* PREFS_SCREEN_WIDTH = "SCREEN_WIDTH";
    static constexpr const char* PREFS_SCREEN_HEIGHT = "SCREEN_HEIGHT";
    static constexpr const char* HIGHEST_SCORE_KEY = "HIGHEST_SCORE";
    static constexpr const char* CREDITS_KEY = "MY_CREDITS";
    static constexpr float MENU_TRANSITION_SPEED = 12.0f;
    static constexpr const char* LANG_RADIO = "LANG_RADIO";
    static constexpr const char* LANG_SUBTITLE = "LANG_SUBTITLE";
    static constexpr const char* MUSIC_VOL = "MUSIC_VOL";
    static constexpr const char* GAME_VOL = "GAME_VOL";
    static constexpr const char* GRAPHICS_KEY = "GRAPHICS_VALUE";
    static constexpr const char* AUTO_FIRE_KEY = "AUTO_FIRE_VALUE";
    static constexpr const char* CONTROL_TYPE = "CONTROL_TYPE";
    static constexpr const char* EQUIPPED_PAINT = "EQUIPPED_PAINT";
    static constexpr const char* SHOW_AD = "SHOW_AD";
    // Player-comfort settings (ComfortSettings), beside the keys above and never changing them.
    static constexpr const char* TILT_NEUTRAL_KEY = "TILT_NEUTRAL";
    static constexpr const char* TILT_SENSITIVITY_KEY = "TILT_SENSITIVITY";
    static constexpr const char* SUBTITLE_SIZE_KEY = "SUBTITLE_SIZE";
    static constexpr const char* SUBTITLE_PLATE_KEY = "SUBTITLE_DARK_PLATE";
    static constexpr const char* BATTERY_SAVER_KEY = "BATTERY_SAVER";
    static constexpr const char* LEFT_HANDED_KEY = "LEFT_HANDED";
    static constexpr const char* AUTO_FIRE_AID_KEY = "AUTO_FIRE_AID";
    static constexpr const char* URL_PRIVACY = "https://velmora.games/privacy";

    static constexpr int PHRASE_COUNT = 14;
    // How many values each stored choice has: Language and the graphics level.
    static constexpr int LANGUAGE_COUNT = 3;
    static constexpr int GRAPHICS_LEVELS = 2;

    // "hh:mm:ss" (hours wrap at a day) or "mm:ss" (hours dropped); fractions dropped.
    static std::string GetFormattedTime(float _time, bool _showHours);
    // Loads scene `_num` in place of the current one, at the end of the frame.
    static void SwitchScene(int _num);
    static void OpenURL(const std::string& _url);
    // The device's acceleration, or a pointer-based stand-in on a device without one.
    static engine::Vector3 GetAccelerometer(bool _force);
    // Scales the rendering resolution from the native size recorded at the first call.
    static void SetResolutionPercent(int _percentage);
    static void SetResolution(int _width, int _height);
    // A stored linear volume as the mixer's decibels: 20·ln(volume), the natural
    // log on purpose (the sliders were tuned to it); at or below 0, silence.
    static float VolumeToDecibels(float _volume);
    // A point on the horizontal circle of `_radius` around `_origin`, at its height.
    static engine::Vector3 GetRandomPosEdge(engine::Vector3 _origin, float _radius);
    // Each component of `_scale` times its own random float in [-1, 1], drawn x, y, z.
    static engine::Vector3 GetVector3Jitter(engine::Vector3 _scale);
    // One of the fixed phrases, by pointer: the results screen types it in play.
    static const char* TellMeGoodJob();
    // A stored choice is an int in [0, `_count`). One that is absent, of another
    // type or out of range (a damaged or hand-edited store) counts as absent, so
    // every reader falls back to its own default, the same one the menu shows.
    static bool HasStoredChoice(const char* _key, int _count);
    static int GetStoredChoice(const char* _key, int _count, int _fallback);
    // The stored graphics level is quality (1); absent or invalid is performance.
    static bool IsQualityGraphics();
    // `_balance` + `_change` (a negative change charges), held to the range of
    // int, so no amount of credits wraps around into a debt or a fortune.
    // Every change to the stored balance goes through it.
    static int AddCredits(int _balance, int _change);
};
