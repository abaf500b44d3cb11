// Player input as the game reads it, fed once per frame by the platform backend
// (desktop window, headless script, later the browser).
//
// Positions are in the one pixel space of the game: the rendering resolution,
// (0, 0) at the bottom-left. Named axes: "Horizontal" and "Vertical" (arrows and
// WASD, or the on-screen joystick for "Horizontal"), "Mouse X" and "Mouse Y"
// (pointer movement this frame, in pixels scaled by 0.1).
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class KeyCode {
    None,
    Escape,
    BackQuote,
    Space,
    Return,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    D,
    W,
    S,
    F11,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since last frame
    TouchPhase phase = TouchPhase::Began;
};

// What a backend writes each frame before the engine runs it.
struct InputState {
    bool keys[static_cast<int>(KeyCode::Count)] = {};
    bool pointerHeld = false;
    Vector2 pointerPosition;
    std::vector<Touch> touches;
    bool hasAccelerometer = false;
    Vector3 acceleration;
    int screenWidth = 1280;
    int screenHeight = 720;
};

// What Input and Screen keep between frames (the engine's services hold it).
struct InputHub {
    InputState current;
    InputState previous;
    float virtualHorizontal = 0.0f;
    bool virtualHorizontalSet = false;
    bool fullScreen = false;
    bool resolutionRequested = false;
    int requestedWidth = 0, requestedHeight = 0;
    bool requestedFullScreen = false;
};

class Input {
public:
    static bool GetKey(KeyCode _key);
    static bool GetKeyDown(KeyCode _key);
    static bool GetKeyUp(KeyCode _key);
    // Button 0 is the primary pointer (a touch on a phone).
    static bool GetMouseButton(int _button);
    static bool GetMouseButtonDown(int _button);
    static bool GetMouseButtonUp(int _button);
    static Vector2 GetMousePosition();
    static int GetTouchCount();
    static Touch GetTouch(int _index);
    static const std::vector<Touch>& GetTouches();
    static Vector3 GetAcceleration();
    static bool HasAccelerometer();
    // "Horizontal", "Vertical", "Mouse X", "Mouse Y"; 0 for an unknown name.
    static float GetAxis(const std::string& _name);

    // The on-screen joystick publishes "Horizontal" here; it wins over the keys
    // while it is held away from the centre.
    static void SetVirtualAxis(const std::string& _name, float _value);

    // Backend side: the state for the coming frame. The previous one is kept for
    // the pressed-this-frame tests.
    static void BeginFrame(const InputState& _state);
    static const InputState& GetState();
};

class Screen {
public:
    static int GetWidth();
    static int GetHeight();
    static bool IsFullScreen();
    // Asks the backend for a rendering resolution; the headless backend applies
    // it at the next frame's input, the desktop likewise. Never below 1 x 1.
    static void SetResolution(int _width, int _height, bool _fullScreen);
    // Backend side.
    static void SetSize(int _width, int _height);
    static void SetFullScreenFlag(bool _fullScreen);
    // Set when SetResolution asked for a change the backend has not applied yet.
    static bool TakeResolutionRequest(int& _width, int& _height, bool& _fullScreen);
};

}  // namespace engine
