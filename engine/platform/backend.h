// The seam between the engine and the machine it runs on. Each backend (the
// desktop window, the headless runner, later the browser) is one file pair
// beside this one; the rest of the engine and the game never call a window,
// GPU or sound library, nor ask which backend they run on.
//
// A backend supplies:
//   - the screen and the window: the rendering resolution, which is the game's
//     one pixel space (Screen), the window's own size (Renderer::SetWindowSize),
//     and resolution requests (Screen::SetResolution) applied;
//   - the GPU device, the sound device and the settings backend, made once the
//     backend is open (the engine takes the GPU device as it is built);
//   - opening a web address, the assets root, and whether it is a phone;
//   - the frame loop itself: the program hands Run one function to call per
//     frame. The desktop calls it in a loop, the browser from its animation
//     frame; nothing outside a backend blocks in a loop of its own.
// Before each call the backend fills the frame's input (Input::BeginFrame): the
// window's keys and pointer, or, in a tool run, an input script, which then
// drives the frame alone so that a run repeats to the bit.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/input.h"
#include "engine/platform/input_script.h"

namespace engine {

class AudioDevice;
class GpuDevice;
class PrefsBackend;

struct BackendConfig {
    int width = 1280;
    int height = 720;
    std::string title = "Battle of the Velmora";
    bool vsync = true;
};

class Backend {
public:
    // One frame: `_realDelta` real seconds since the previous one; false ends
    // the loop once this frame has been shown.
    using FrameFunction = std::function<bool(double _realDelta)>;

    virtual ~Backend() = default;
    virtual bool Open(const BackendConfig& _config) = 0;
    virtual void Close() = 0;
    virtual bool HasWindow() const = 0;
    // A phone or tablet (the browser on a touch device); the engine publishes
    // it as Application::IsMobilePlatform.
    virtual bool IsMobile() const { return false; }

    virtual std::unique_ptr<GpuDevice> CreateGpuDevice() = 0;
    virtual std::unique_ptr<AudioDevice> CreateAudioDevice() = 0;
    // Where the player's settings live on this machine; nullptr when there is
    // no place for them (PlayerPrefs::Open then keeps them in memory).
    virtual std::unique_ptr<PrefsBackend> CreateSettingsBackend() = 0;
    virtual std::string GetAssetsRoot() const = 0;
    // Opens `_url` in the system browser (headless: logs it, launches nothing).
    virtual void OpenURL(std::string_view _url) = 0;

    // Tells Screen and the renderer the current sizes; the engine calls it as
    // it is built, so the scene builders already see the right screen.
    virtual void PublishScreen() = 0;

    // Runs frames until `_frame` returns false or the player closes the game.
    virtual void Run(const FrameFunction& _frame) = 0;

    // Before Open: the frames' input comes from `_script` alone.
    void SetInputScript(InputScript _script) { script_ = std::move(_script); }
    bool IsScripted() const { return script_.has_value(); }

protected:
    // The scripted input starts with the pointer at the centre of this screen.
    void StartScript(int _width, int _height);
    // The next frame of scripted input on a screen of this size.
    void NextScriptedFrame(int _width, int _height, InputState& _out);

private:
    std::optional<InputScript> script_;
    InputState scripted_;
    int scriptFrame_ = 0;
};

}  // namespace engine
