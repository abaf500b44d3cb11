#include "engine/platform/input_script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {

KeyCode ParseKey(const std::string& _name) {
    struct Name {
        const char* text;
        KeyCode key;
    };
    static const Name names[] = {
        {"Escape", KeyCode::Escape}, {"BackQuote", KeyCode::BackQuote}, {"Space", KeyCode::Space},
        {"Return", KeyCode::Return}, {"Left", KeyCode::LeftArrow},      {"Right", KeyCode::RightArrow},
        {"Up", KeyCode::UpArrow},    {"Down", KeyCode::DownArrow},      {"A", KeyCode::A},
        {"D", KeyCode::D},           {"W", KeyCode::W},                 {"S", KeyCode::S},
    };
    for (const Name& n : names)
        if (_name == n.text) return n.key;
    return KeyCode::None;
}

// The first frame that starts at or after `_seconds` (frame 1 starts at 0).
int FrameAt(double _seconds) { return static_cast<int>(std::ceil(_seconds * 60.0 - 1e-6)) + 1; }

bool ParseLine(std::istringstream& _in, InputEvent& _e) {
    double t;
    std::string kind;
    if (!(_in >> t >> kind) || t < 0) return false;
    _e.frame = FrameAt(t);
    if (kind == "tap" || kind == "press" || kind == "drag") {
        _e.kind = kind == "tap" ? InputEvent::Kind::Tap : (kind == "press" ? InputEvent::Kind::Press : InputEvent::Kind::Drag);
        return static_cast<bool>(_in >> _e.value.x >> _e.value.y);
    }
    if (kind == "release") {
        _e.kind = InputEvent::Kind::Release;
        return true;
    }
    if (kind == "key") {
        std::string dir, name;
        if (!(_in >> dir >> name) || (dir != "down" && dir != "up")) return false;
        _e.kind = dir == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        _e.key = ParseKey(name);
        return _e.key != KeyCode::None;
    }
    if (kind == "tilt") {
        _e.kind = InputEvent::Kind::Tilt;
        return static_cast<bool>(_in >> _e.value.x >> _e.value.y >> _e.value.z);
    }
    if (kind == "axis") {
        _e.kind = InputEvent::Kind::Axis;
        return static_cast<bool>(_in >> _e.axis >> _e.value.x);
    }
    return false;
}

void SetPointer(InputState& _state, bool _held, Vector2 _position) {
    // A touch that begins here has not moved yet, wherever the free pointer was.
    Vector2 movement = _state.pointerHeld ? _position - _state.pointerPosition : Vector2();
    _state.pointerHeld = _held;
    _state.pointerPosition = _position;
    _state.touches.clear();
    if (_held) _state.touches.push_back({0, _position, movement, TouchPhase::Moved});
}

}  // namespace

InputScript InputScript::Parse(const std::string& _text) {
    InputScript script;
    std::istringstream lines(_text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream in(line);
        InputEvent e;
        if (ParseLine(in, e)) script.events_.push_back(e);
        else Log::Info("Input", "skipped script line " + std::to_string(number) + ": " + line);
    }
    // Stable by frame, so events of one frame keep their written order.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputEvent& _a, const InputEvent& _b) { return _a.frame < _b.frame; });
    return script;
}

InputScript InputScript::Load(const std::string& _path) {
    std::ifstream file(_path);
    if (!file) {
        Log::Info("Input", "cannot read input script " + _path);
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    return Parse(text.str());
}

void InputScript::Apply(int _frame, InputState& _state) {
    // A held touch that did not move this frame is stationary.
    for (Touch& t : _state.touches) {
        t.deltaPosition = {};
        t.phase = TouchPhase::Stationary;
    }
    if (releaseFrame_ == _frame) {
        SetPointer(_state, false, _state.pointerPosition);
        releaseFrame_ = -1;
    }
    while (next_ < events_.size() && events_[next_].frame <= _frame) {
        const InputEvent& e = events_[next_++];
        Vector2 at(e.value.x, e.value.y);
        switch (e.kind) {
            case InputEvent::Kind::Tap:
                SetPointer(_state, true, at);
                _state.touches.back().phase = TouchPhase::Began;
                releaseFrame_ = _frame + 1;
                break;
            case InputEvent::Kind::Press:
                SetPointer(_state, true, at);
                _state.touches.back().phase = TouchPhase::Began;
                break;
            case InputEvent::Kind::Drag: SetPointer(_state, _state.pointerHeld, at); break;
            case InputEvent::Kind::Release: SetPointer(_state, false, _state.pointerPosition); break;
            case InputEvent::Kind::KeyDown: _state.keys[static_cast<int>(e.key)] = true; break;
            case InputEvent::Kind::KeyUp: _state.keys[static_cast<int>(e.key)] = false; break;
            case InputEvent::Kind::Tilt:
                _state.hasAccelerometer = true;
                _state.acceleration = e.value;
                break;
            case InputEvent::Kind::Axis: Input::SetVirtualAxis(e.axis, e.value.x); break;
        }
    }
}

}  // namespace engine
