/*
 * Answers input and screen queries from two snapshots in the current services' hub. BeginFrame
 * moves the current snapshot to the previous one and stores the new state; the down, up and
 * mouse-axis queries compare the two, so it must run once per frame, before the game reads input.
 * The virtual axis, the full-screen flag and a pending resolution request live beside the
 * snapshots and carry over from frame to frame.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/scene/services.h"

namespace engine {

namespace {

InputHub& Data() { return Services::Current().input; }

float KeyAxis(KeyCode _neg1, KeyCode _neg2, KeyCode _pos1, KeyCode _pos2) {
    float v = 0.0f;
    // Two keys on one side count once, and opposite sides cancel: LeftArrow with A gives -1,
    // LeftArrow with D gives 0.
    if (Input::GetKey(_neg1) || Input::GetKey(_neg2)) v -= 1.0f;
    if (Input::GetKey(_pos1) || Input::GetKey(_pos2)) v += 1.0f;
    return v;
}

}  // namespace

bool Input::GetKey(KeyCode _key) { return Data().current.keys[static_cast<int>(_key)]; }
bool Input::GetKeyDown(KeyCode _key) {
    return Data().current.keys[static_cast<int>(_key)] && !Data().previous.keys[static_cast<int>(_key)];
}
bool Input::GetKeyUp(KeyCode _key) {
    return !Data().current.keys[static_cast<int>(_key)] && Data().previous.keys[static_cast<int>(_key)];
}
bool Input::GetMouseButton(int _button) { return _button == 0 && Data().current.pointerHeld; }
bool Input::GetMouseButtonDown(int _button) {
    return _button == 0 && Data().current.pointerHeld && !Data().previous.pointerHeld;
}
bool Input::GetMouseButtonUp(int _button) {
    return _button == 0 && !Data().current.pointerHeld && Data().previous.pointerHeld;
}
Vector2 Input::GetMousePosition() { return Data().current.pointerPosition; }
int Input::GetTouchCount() { return static_cast<int>(Data().current.touches.size()); }
Touch Input::GetTouch(int _index) {
    const auto& t = Data().current.touches;
    // The sign is tested before the cast, which would turn -1 into a huge index. A bad index
    // yields a default Touch, whose finger id 0 and phase Began look like a real one, so check
    // GetTouchCount first.
    return _index >= 0 && static_cast<size_t>(_index) < t.size() ? t[static_cast<size_t>(_index)] : Touch{};
}
// Refers to the live snapshot, so the contents change at the next BeginFrame; copy the list to
// keep it longer.
const std::vector<Touch>& Input::GetTouches() { return Data().current.touches; }
Vector3 Input::GetAcceleration() { return Data().current.acceleration; }
bool Input::HasAccelerometer() { return Data().current.hasAccelerometer; }

float Input::GetAxis(const std::string& _name) {
    InputHub& d = Data();
    if (_name == "Horizontal") {
        // A centred joystick publishes 0, which lets the keys through again; the set flag itself
        // is not cleared here.
        if (d.virtualHorizontalSet && d.virtualHorizontal != 0.0f) return d.virtualHorizontal;
        return KeyAxis(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    }
    if (_name == "Vertical") return KeyAxis(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    if (_name == "Mouse X") return (d.current.pointerPosition.x - d.previous.pointerPosition.x) * 0.1f;
    if (_name == "Mouse Y") return (d.current.pointerPosition.y - d.previous.pointerPosition.y) * 0.1f;
    return 0.0f;
}

void Input::SetVirtualAxis(const std::string& _name, float _value) {
    if (_name != "Horizontal") return;
    Data().virtualHorizontal = std::clamp(_value, -1.0f, 1.0f);
    Data().virtualHorizontalSet = true;
}

void Input::BeginFrame(const InputState& _state) {
    InputHub& d = Data();
    // Must come before the new state is stored, or both snapshots would match and no press or
    // release would ever show.
    d.previous = d.current;
    d.current = _state;
    d.current.screenWidth = std::max(1, d.current.screenWidth);
    d.current.screenHeight = std::max(1, d.current.screenHeight);
}

const InputState& Input::GetState() { return Data().current; }

int Screen::GetWidth() { return Data().current.screenWidth; }
int Screen::GetHeight() { return Data().current.screenHeight; }
bool Screen::IsFullScreen() { return Data().fullScreen; }

void Screen::SetResolution(int _width, int _height, bool _fullScreen) {
    InputHub& d = Data();
    d.resolutionRequested = true;
    d.requestedWidth = std::max(1, _width);
    d.requestedHeight = std::max(1, _height);
    d.requestedFullScreen = _fullScreen;
}

// Changes only the current snapshot; the next BeginFrame replaces the size with the one in its
// state.
void Screen::SetSize(int _width, int _height) {
    Data().current.screenWidth = std::max(1, _width);
    Data().current.screenHeight = std::max(1, _height);
}

void Screen::SetFullScreenFlag(bool _fullScreen) { Data().fullScreen = _fullScreen; }

// Hands over a request once and clears it. Of several SetResolution calls made before this, the
// last wins; with none pending, the outputs are left untouched.
bool Screen::TakeResolutionRequest(int& _width, int& _height, bool& _fullScreen) {
    InputHub& d = Data();
    if (!d.resolutionRequested) return false;
    d.resolutionRequested = false;
    _width = d.requestedWidth;
    _height = d.requestedHeight;
    _fullScreen = d.requestedFullScreen;
    return true;
}

}  // namespace engine
