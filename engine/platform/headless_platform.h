// The headless backend: no window, no sound device, exactly 1/60 s a frame, a
// screen of a given size (1280 x 720 by default) with the pointer at its centre,
// input from an optional script. Resolution requests apply at once.
#pragma once

#include "engine/platform/input_script.h"
#include "engine/platform/platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(InputScript _script = {}) : script_(std::move(_script)) {}

    bool Open(const PlatformConfig& _config) override;
    void Close() override {}
    bool Poll(InputState& _state) override;
    double FrameDelta() override { return 1.0 / 60.0; }
    void Present() override {}
    bool HasWindow() const override { return false; }

private:
    InputScript script_;
    InputState state_;
    int frame_ = 0;
};

}  // namespace engine
