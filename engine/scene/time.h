// The engine clock. `DeltaTime` is the scaled frame step (0 while paused, the
// real step capped at 1/3 s times the time scale); inside a fixed step it is the
// fixed step. `UnscaledDeltaTime` is the real step. `GetTime` is the scaled clock
// since launch. Game time comes only from here; wall time is for profiling.
#pragma once

namespace engine {

// What Time and Application read (the engine's services hold it).
struct Clock {
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    int frameCount = 0;
    bool inFixedStep = false;
    int targetFrameRate = 60;
    bool mobile = false;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float GetTime();          // scaled seconds since launch
    static double GetTimePrecise();  // the same clock, unrounded
    static float GetUnscaledTime();  // real seconds since launch
    static float GetFixedTime();     // scaled time of the current fixed step
    static float GetTimeScale();
    static void SetTimeScale(float _scale);
    static int FrameCount();
    static bool InFixedStep();

    static constexpr float MAXIMUM_DELTA_TIME = 1.0f / 3.0f;
    static constexpr float FIXED_DELTA_TIME = 0.02f;
};

class Application {
public:
    static int GetTargetFrameRate();
    static void SetTargetFrameRate(int _fps);
    // True on phones (the web build on a touch device).
    static bool IsMobilePlatform();
    static void SetMobilePlatform(bool _mobile);
    // Opens an address in the system browser through the backend; headless
    // runs (and runs with no backend) only log it.
    static void OpenURL(const char* _url);
};

}  // namespace engine
