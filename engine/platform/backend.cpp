/*
 * Plays an input script frame by frame: StartScript resets the kept state, and NextScriptedFrame
 * advances the script and copies that state out.
 */
#include "engine/platform/backend.h"

namespace engine {

void Backend::StartScript(int _width, int _height) {
    scripted_ = InputState{};
    scripted_.pointerPosition = {_width * 0.5f, _height * 0.5f};
    scriptFrame_ = 0;
}

void Backend::NextScriptedFrame(int _width, int _height, InputState& _out) {
    scripted_.screenWidth = _width;
    scripted_.screenHeight = _height;
    // Counting before the call numbers the first frame 1. State persists between frames, so the
    // script builds on its earlier input.
    if (script_) script_->Apply(++scriptFrame_, scripted_);
    _out = scripted_;
}

}  // namespace engine
