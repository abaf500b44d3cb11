// Scripted input for tool runs (headless or in a window): a journal of timed
// events, so a whole session can be driven without a person and replayed to
// the bit.
//
// One event per line, "<seconds> <event> [arguments]"; '#' starts a comment.
// The time is game time from launch; an event applies on the first frame that
// starts at or after it (frames are exactly 1/60 s in a tool run).
// Coordinates are pixels of the game's screen, origin bottom-left.
//   1.0  tap 640 360        press the pointer at (640, 360), release a frame later
//   2.0  press 100 200      press and hold
//   2.5  drag 300 200       move the held pointer (or the free pointer)
//   3.0  release            let go
//   4.0  key down Escape    keys: Escape BackQuote Space Return Left Right Up Down A D W S
//   4.1  key up Escape
//   5.0  tilt 0.3 0 -1      accelerometer reading in g (turns the accelerometer on)
//   6.0  axis Horizontal 0.5
#pragma once

#include <string>
#include <vector>

#include "engine/input/input.h"

namespace engine {

struct InputEvent {
    enum class Kind { Tap, Press, Drag, Release, KeyDown, KeyUp, Tilt, Axis };
    int frame = 0;
    Kind kind = Kind::Tap;
    Vector3 value;  // position (x, y), tilt (x, y, z) or axis value (x)
    KeyCode key = KeyCode::None;
    std::string axis;
};

class InputScript {
public:
    // Parses a script; a bad line (no valid time, an unknown event, bad
    // arguments) is skipped, and the first of each kind is logged, cut short
    // and escaped. A time too far off for the run is never reached.
    static InputScript Parse(const std::string& _text);
    // Reads a plain file only; anything else (missing, a folder, a pipe) is
    // one log line and an empty script.
    static InputScript Load(const std::string& _path);

    // Applies the events of `_frame` (counted from 1) to the running state.
    void Apply(int _frame, InputState& _state);
    const std::vector<InputEvent>& GetEvents() const { return events_; }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
    int releaseFrame_ = -1;  // the frame a tap lets go
};

}  // namespace engine
