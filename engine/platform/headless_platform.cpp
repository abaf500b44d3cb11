/*
 * Keeps one running input state, lets the script change it once per Poll, and hands the caller a
 * copy.
 */
#include "engine/platform/headless_platform.h"

namespace engine {

bool HeadlessPlatform::Open(const PlatformConfig& _config) {
    state_ = InputState{};
    state_.screenWidth = _config.width;
    state_.screenHeight = _config.height;
    state_.pointerPosition = {_config.width * 0.5f, _config.height * 0.5f};
    Screen::SetSize(_config.width, _config.height);
    return true;
}

bool HeadlessPlatform::Poll(InputState& _state) {
    int w, h;
    bool fullScreen;
    if (Screen::TakeResolutionRequest(w, h, fullScreen)) {
        state_.screenWidth = w;
        state_.screenHeight = h;
        Screen::SetFullScreenFlag(fullScreen);
    }
    // Incremented before use, so the first Poll is frame 1, where an event at time 0 falls due.
    script_.Apply(++frame_, state_);
    _state = state_;
    return true;
}

}  // namespace engine
