// The seam between the engine and the machine it runs on. Each backend (the
// desktop window, the headless runner, later the browser) implements this; the
// rest of the engine and the game never call a window or device library.
//
// A backend must: report the screen size (the rendering resolution, which is the
// game's one pixel space), fill an InputState each frame, say how much real time
// passed, show the finished frame, and apply resolution requests (Screen).
#pragma once

#include <string>

#include "engine/input/input.h"

namespace engine {

struct PlatformConfig {
    int width = 1280;
    int height = 720;
    std::string title = "Battle of the Velmora";
    bool vsync = true;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool Open(const PlatformConfig& _config) = 0;
    virtual void Close() = 0;
    // Fills `_state` for the coming frame; false once the player closed the game.
    virtual bool Poll(InputState& _state) = 0;
    // Real seconds since the previous frame (the headless backend: exactly 1/60).
    virtual double FrameDelta() = 0;
    // Shows the frame that was just rendered.
    virtual void Present() = 0;
    virtual bool HasWindow() const = 0;
};

}  // namespace engine
