/*
 * Turns script text into events sorted by frame and plays them into an InputState. Load reads the
 * file and passes its text to Parse, which converts each time to a frame number and drops lines it
 * cannot use. Apply then walks the sorted list with a cursor that only moves forward, so a script
 * plays once and needs rising frame numbers. The caller keeps the state between calls, since held
 * touches and keys live there and not in the script.
 */
#include "engine/platform/input_script.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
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
    // None doubles as the failure value; ParseArguments rejects the line when it gets it.
    return KeyCode::None;
}

// The first frame that starts at or after `_seconds` (frame 1 starts at 0); a
// time too far off for a frame number is never reached.
int FrameAt(double _seconds) {
    // The small subtraction stops a product that lands just above a whole number from being
    // rounded up a frame late. For 1.0 s this gives ceil(59.999999) + 1 = 61; for 0.51 s,
    // ceil(30.599999) + 1 = 32.
    const double frame = std::ceil(_seconds * 60.0 - 1e-6) + 1;
    // Compared as a double before the cast, because converting an out-of-range double to int is
    // undefined.
    return frame < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(frame)
                                                                          : std::numeric_limits<int>::max();
}

// Why a line was skipped; each is logged once per script.
enum class SkipReason { BadTime, UnknownEvent, BadArguments, Count };

// Indexed by SkipReason, so the order must match the enumerators before Count.
constexpr const char* SKIP_NAMES[] = {"no valid time", "unknown event", "bad arguments"};

bool ParseArguments(std::istringstream& _in, const std::string& _kind, InputEvent& _e, SkipReason& _why) {
    // Set up front so every failed return below reports bad arguments; only falling past all the
    // known kinds changes it to an unknown event.
    _why = SkipReason::BadArguments;
    if (_kind == "tap" || _kind == "press" || _kind == "drag") {
        _e.kind = _kind == "tap" ? InputEvent::Kind::Tap : (_kind == "press" ? InputEvent::Kind::Press : InputEvent::Kind::Drag);
        return static_cast<bool>(_in >> _e.value.x >> _e.value.y);
    }
    if (_kind == "release") {
        _e.kind = InputEvent::Kind::Release;
        return true;
    }
    if (_kind == "key") {
        std::string dir, name;
        if (!(_in >> dir >> name) || (dir != "down" && dir != "up")) return false;
        _e.kind = dir == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        _e.key = ParseKey(name);
        return _e.key != KeyCode::None;
    }
    if (_kind == "tilt") {
        _e.kind = InputEvent::Kind::Tilt;
        return static_cast<bool>(_in >> _e.value.x >> _e.value.y >> _e.value.z);
    }
    if (_kind == "axis") {
        _e.kind = InputEvent::Kind::Axis;
        return static_cast<bool>(_in >> _e.axis >> _e.value.x);
    }
    _why = SkipReason::UnknownEvent;
    return false;
}

bool ParseLine(std::istringstream& _in, InputEvent& _e, SkipReason& _why) {
    double t;
    std::string kind;
    _why = SkipReason::BadTime;
    // Rejects infinities, NaN and negative times before FrameAt, whose cast relies on a finite
    // value.
    if (!(_in >> t) || !std::isfinite(t) || t < 0) return false;
    _why = SkipReason::UnknownEvent;
    if (!(_in >> kind)) return false;
    _e.frame = FrameAt(t);
    return ParseArguments(_in, kind, _e, _why);
}

// A skipped line as the log shows it: its start only, with anything that is not
// printable ASCII written as \xHH.
std::string Shortened(std::string_view _line) {
    constexpr size_t MAX_SHOWN = 60;
    std::string shown;
    for (const char c : _line.substr(0, MAX_SHOWN)) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a literal \x in the script cannot be mistaken for an
        // escape made here.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
            continue;
        }
        constexpr char HEX[] = "0123456789abcdef";
        shown += "\\x";
        // High half first, then low: a tab, 0x09, becomes \x09.
        shown += HEX[byte >> 4];
        shown += HEX[byte & 0xf];
    }
    if (_line.size() > MAX_SHOWN) shown += "...";
    return shown;
}

// Rebuilds the touch list from scratch, so it holds finger 0 while the pointer is held and is
// empty otherwise. The phase is set to Moved; Tap and Press overwrite it with Began.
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
    int skipped = 0;
    bool logged[static_cast<int>(SkipReason::Count)] = {};
    while (std::getline(lines, line)) {
        ++number;
        // Cutting at the first '#' also allows a comment after an event; a line left blank is not
        // counted as skipped.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream in(line);
        InputEvent e;
        // ParseLine assigns this before its first return, so it is set whenever a line fails.
        SkipReason why;
        if (ParseLine(in, e, why)) {
            script.events_.push_back(e);
            continue;
        }
        ++skipped;
        const int kind = static_cast<int>(why);
        // Counted above before this check, so the total below includes lines that were not logged
        // singly.
        if (logged[kind]) continue;
        logged[kind] = true;
        Log::Info("Input", "skipped script line " + std::to_string(number) + " (" + SKIP_NAMES[kind] +
                               "): " + Shortened(line));
    }
    if (skipped > 1) Log::Info("Input", "skipped " + std::to_string(skipped) + " script lines in all");
    // Stable by frame, so events of one frame keep their written order.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputEvent& _a, const InputEvent& _b) { return _a.frame < _b.frame; });
    return script;
}

InputScript InputScript::Load(const std::string& _path) {
    // Only a plain file: a folder would read as empty and a pipe could block.
    std::error_code error;
    // The error_code overload reports failure through `error` instead of throwing.
    const auto status = std::filesystem::status(_path, error);
    std::ifstream file;
    if (std::filesystem::is_regular_file(status)) file.open(_path, std::ios::binary);
    if (!file.is_open()) {
        const std::string why = error ? error.message()
                                : std::filesystem::is_directory(status) ? "a folder"
                                : std::filesystem::exists(status)       ? "not a plain file"
                                                                        : "cannot open";
        Log::Info("Input", "cannot read input script " + _path + " (" + why + ")");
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
    // Runs before this frame's events, so a tap or press due now starts a fresh touch with no
    // movement. The test is for equality, so frames must be passed one by one or a tap's release
    // is missed.
    if (releaseFrame_ == _frame) {
        SetPointer(_state, false, _state.pointerPosition);
        releaseFrame_ = -1;
    }
    // Using <= also catches up on events from earlier frames.
    while (next_ < events_.size() && events_[next_].frame <= _frame) {
        const InputEvent& e = events_[next_++];
        Vector2 at(e.value.x, e.value.y);
        switch (e.kind) {
            case InputEvent::Kind::Tap:
                SetPointer(_state, true, at);
                _state.touches.back().phase = TouchPhase::Began;
                // A tap on frame 61 is let go on frame 62, so it is seen as held for one frame.
                releaseFrame_ = _frame + 1;
                break;
            case InputEvent::Kind::Press:
                SetPointer(_state, true, at);
                _state.touches.back().phase = TouchPhase::Began;
                break;
            // Keeps the held flag as it is: a held pointer yields a Moved touch, a free one just
            // changes position.
            case InputEvent::Kind::Drag: SetPointer(_state, _state.pointerHeld, at); break;
            case InputEvent::Kind::Release: SetPointer(_state, false, _state.pointerPosition); break;
            case InputEvent::Kind::KeyDown: _state.keys[static_cast<int>(e.key)] = true; break;
            case InputEvent::Kind::KeyUp: _state.keys[static_cast<int>(e.key)] = false; break;
            case InputEvent::Kind::Tilt:
                _state.hasAccelerometer = true;
                _state.acceleration = e.value;
                break;
            // Goes straight to Input, not through the state passed in.
            case InputEvent::Kind::Axis: Input::SetVirtualAxis(e.axis, e.value.x); break;
        }
    }
}

}  // namespace engine
