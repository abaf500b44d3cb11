/*
 * Runs the engine's frame loop without a window, using null or in-memory devices. Open fixes the
 * screen size and starts the script; Run then alternates Poll, Input::BeginFrame and the frame
 * callback until the callback returns false. The width and height members are shared by Poll and
 * PublishScreen, and a resolution request rewrites them.
 */
#include "engine/platform/headless_backend.h"

#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/platform/native_paths.h"
#include "engine/render/gpu_device.h"
#include "engine/render/renderer.h"
#include "engine/storage/prefs_backend.h"

namespace engine {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

}  // namespace

bool HeadlessBackend::Open(const BackendConfig& _config) {
    // A zero or negative configured size becomes 1, so the script starts with a screen of at least
    // one pixel.
    width_ = std::max(1, _config.width);
    height_ = std::max(1, _config.height);
    StartScript(width_, height_);
    return true;
}

std::unique_ptr<GpuDevice> HeadlessBackend::CreateGpuDevice() { return std::make_unique<NullGpuDevice>(); }

std::unique_ptr<AudioDevice> HeadlessBackend::CreateAudioDevice() { return std::make_unique<NullAudioDevice>(); }

std::unique_ptr<PrefsBackend> HeadlessBackend::CreateSettingsBackend() {
    return std::make_unique<MemoryPrefsBackend>();
}

std::string HeadlessBackend::GetAssetsRoot() const { return FindNativeAssetsRoot(); }

void HeadlessBackend::OpenURL(std::string_view _url) { Log::Info("Application", "open url " + std::string(_url)); }

void HeadlessBackend::PublishScreen() {
    Screen::SetSize(width_, height_);
    Renderer::SetWindowSize(width_, height_);
}

void HeadlessBackend::Poll(InputState& _state) {
    int w, h;
    bool fullScreen;
    if (Screen::TakeResolutionRequest(w, h, fullScreen)) {
        width_ = w;
        height_ = h;
        Screen::SetFullScreenFlag(fullScreen);
    }
    // Published after the request is taken, so this frame already sees the new size.
    PublishScreen();
    NextScriptedFrame(width_, height_, _state);
}

void HeadlessBackend::Run(const FrameFunction& _frame) {
    // Kept outside the loop, so each Poll receives the state the previous frame left.
    InputState state;
    do {
        Poll(state);
        Input::BeginFrame(state);
    } while (_frame(kFrameSeconds));
}

}  // namespace engine
