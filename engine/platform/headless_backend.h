// The headless backend: no window, the null GPU device, the null sound device,
// settings in memory, exactly 1/60 s a frame. Its screen has a given size
// (1280 x 720 by default) with the pointer at the centre, and input comes from
// a script (an empty one unless given). Resolution requests apply at once, and
// the "window" is the screen itself. Opening a web address only logs it.
#pragma once

#include "engine/platform/backend.h"

namespace engine {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(InputScript _script = {}) { SetInputScript(std::move(_script)); }

    bool Open(const BackendConfig& _config) override;
    void Close() override {}
    bool HasWindow() const override { return false; }

    std::unique_ptr<GpuDevice> CreateGpuDevice() override;
    std::unique_ptr<AudioDevice> CreateAudioDevice() override;
    std::unique_ptr<PrefsBackend> CreateSettingsBackend() override;
    std::string GetAssetsRoot() const override;
    void OpenURL(std::string_view _url) override;
    void PublishScreen() override;

    void Run(const FrameFunction& _frame) override;
    // One frame's input, as Run takes it before each frame.
    void Poll(InputState& _state);

private:
    int width_ = 1280, height_ = 720;
};

}  // namespace engine
