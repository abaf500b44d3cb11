/*
 * Turns engine readings, stored settings and plain numbers into values the game can use as they
 * are, such as clock text, tilt and decibels. What lasts between calls lies in PlayerPrefs: the
 * first resolution scaling writes the screen size there and later ones read it back. Stored
 * choices are read through a chain, from IsQualityGraphics to GetStoredChoice to HasStoredChoice,
 * so one range test decides for all three.
 */
#include "game/core/game_utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"

using engine::Vector3;

namespace {

// Must hold exactly PHRASE_COUNT entries: one too many does not compile, and one too few leaves a
// null pointer in the last place.
constexpr const char* PHRASES[GameUtility::PHRASE_COUNT] = {
    "Good Job!",        "Well Executed!",    "Impressive Work!",   "Glorious Effort!", "Remarkable Flight!",
    "Well Flown!",      "Honor Earned!",     "True Dedication!",   "Enduring Strength!", "Admirable Skill!",
    "Fought Honorably!", "Courage Displayed!", "Battle-Tested!",    "Well Done!",
};

// One axis of the pointer stand-in for tilt: -1 at the low edge, +1 at the high one.
// A half-size of 0 (a one-pixel screen) reads as level rather than dividing by zero.
float PointerTilt(float _pointer, int _half) {
    if (_half <= 0) return 0.0f;
    const float half = static_cast<float>(_half);
    // Half 960 and pointer 1440 give -(960 - 1440) / 960 = 0.5; the clamp holds a pointer outside
    // the window at the edge value.
    return -engine::Mathf::Clamp((half - _pointer) / half, -1.0f, 1.0f);
}

bool HasStoredScreenSize() {
    using engine::PlayerPrefs;
    return PlayerPrefs::HasKey(GameUtility::PREFS_SCREEN_WIDTH) && PlayerPrefs::HasKey(GameUtility::PREFS_SCREEN_HEIGHT) &&
           PlayerPrefs::GetInt(GameUtility::PREFS_SCREEN_WIDTH) > 0 &&
           PlayerPrefs::GetInt(GameUtility::PREFS_SCREEN_HEIGHT) > 0;
}

int ScaleSide(int _side, int _percentage) {
    // 75 percent of 1080 is 810. The division drops fractions, so 50 percent of 1 comes to 0 and
    // the clamp lifts it to 1, as it does for a zero or negative percentage.
    const long long scaled = static_cast<long long>(_percentage) * _side / 100;
    return static_cast<int>(std::clamp<long long>(scaled, 1, std::numeric_limits<int>::max()));
}

}  // namespace

std::string GameUtility::GetFormattedTime(float _time, bool _showHours) {
    // Negative, NaN and absurdly large times read as a usable clock, never as overflow.
    const double clock = _time > 0.0f ? std::min(static_cast<double>(_time), 1.0e15) : 0.0;
    const long long total = static_cast<long long>(clock);
    // 90061 seconds is 25:01:01 and shows as 01:01:01, or as 01:01 without hours.
    const int hours = static_cast<int>((total / 3600) % 24);
    const int minutes = static_cast<int>((total / 60) % 60);
    const int seconds = static_cast<int>(total % 60);
    char text[16];
    if (_showHours) std::snprintf(text, sizeof(text), "%02d:%02d:%02d", hours, minutes, seconds);
    else std::snprintf(text, sizeof(text), "%02d:%02d", minutes, seconds);
    return text;
}

void GameUtility::SwitchScene(int _num) { engine::SceneManager::LoadScene(_num); }

void GameUtility::OpenURL(const std::string& _url) { engine::Application::OpenURL(_url.c_str()); }

Vector3 GameUtility::GetAccelerometer(bool _force) {
    using engine::Input;
    // With _force the sensor is read even where none is reported, and the pointer is ignored.
    if (Input::HasAccelerometer() || _force) return Input::GetAcceleration();
    const int halfWidth = engine::Screen::GetWidth() / 2;
    const int halfHeight = engine::Screen::GetHeight() / 2;
    const engine::Vector2 pointer = Input::GetMousePosition();
    return {PointerTilt(pointer.x, halfWidth), PointerTilt(pointer.y, halfHeight), 0.0f};
}

void GameUtility::SetResolutionPercent(int _percentage) {
    using engine::PlayerPrefs;
    int baseWidth = engine::Screen::GetWidth();
    int baseHeight = engine::Screen::GetHeight();
    // A size of 0 or a lone key cannot be the native size: record the real one again.
    if (HasStoredScreenSize()) {
        // Scaling from the recorded size keeps calls from compounding: with 1920x1080 stored, 50
        // percent twice gives 960x540 both times, not 480x270.
        baseWidth = PlayerPrefs::GetInt(PREFS_SCREEN_WIDTH);
        baseHeight = PlayerPrefs::GetInt(PREFS_SCREEN_HEIGHT);
    } else {
        PlayerPrefs::SetInt(PREFS_SCREEN_WIDTH, baseWidth);
        PlayerPrefs::SetInt(PREFS_SCREEN_HEIGHT, baseHeight);
    }
    engine::Screen::SetResolution(ScaleSide(baseWidth, _percentage), ScaleSide(baseHeight, _percentage),
                                  engine::Screen::IsFullScreen());
}

void GameUtility::SetResolution(int _width, int _height) {
    engine::Screen::SetResolution(std::max(_width, 1), std::max(_height, 1), engine::Screen::IsFullScreen());
}

Vector3 GameUtility::GetRandomPosEdge(Vector3 _origin, float _radius) {
    // Two named draws fix their order; as arguments of one constructor call they could be
    // evaluated either way round, and a seeded run might differ.
    const float a = engine::Random::Range(-1.0f, 1.0f);
    const float b = engine::Random::Range(-1.0f, 1.0f);
    const Vector3 dir = Vector3(a, 0.0f, b).Normalized();
    return _origin + dir * _radius;
}

Vector3 GameUtility::GetVector3Jitter(Vector3 _scale) {
    const float x = engine::Random::Range(-1.0f, 1.0f);
    const float y = engine::Random::Range(-1.0f, 1.0f);
    const float z = engine::Random::Range(-1.0f, 1.0f);
    return {_scale.x * x, _scale.y * y, _scale.z * z};
}

const char* GameUtility::TellMeGoodJob() { return PHRASES[engine::Random::Range(0, PHRASE_COUNT)]; }

float GameUtility::VolumeToDecibels(float _volume) {
    // Written as a negated test so that NaN also lands here, since it fails the comparison.
    if (!(_volume > 0.0f)) return -std::numeric_limits<float>::infinity();
    return 20.0f * std::log(_volume);
}

int GameUtility::AddCredits(int _balance, int _change) {
    // 2000000000 + 1000000000 is formed as 3000000000 in 64 bits, then held at 2147483647.
    const long long sum = static_cast<long long>(_balance) + _change;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool GameUtility::HasStoredChoice(const char* _key, int _count) {
    // Read with a default outside every range, so a value of another type fails too.
    const int stored = engine::PlayerPrefs::GetInt(_key, -1);
    return engine::PlayerPrefs::HasKey(_key) && stored >= 0 && stored < _count;
}

int GameUtility::GetStoredChoice(const char* _key, int _count, int _fallback) {
    // The fallback is returned as given, without a range test of its own.
    return HasStoredChoice(_key, _count) ? engine::PlayerPrefs::GetInt(_key) : _fallback;
}

bool GameUtility::IsQualityGraphics() { return GetStoredChoice(GRAPHICS_KEY, GRAPHICS_LEVELS, 0) > 0; }
