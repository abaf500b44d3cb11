// The desktop backend: a GLFW window with an OpenGL 3.3 core context.
//
// The window opens at the configured size (1280 x 720 by default), resizable;
// F11 toggles full screen. Keys map to InputState keys; the mouse is the
// primary pointer and, while its left button is held, the single touch
// (finger 0). Positions are in the game's pixel space: the rendering
// resolution with the origin at the bottom-left, scaled from the window. The
// rendering resolution follows the window until the game asks for one
// (Screen::SetResolution); it then stays as asked and is scaled to the window.
// There is no accelerometer. With an input script (a tool run) the script alone
// drives the frames and the person at the window is not read.
//
// It supplies the OpenGL device, OpenAL Soft's default output (or the null
// device, with one line, when there is none), the settings file in the user's
// data folder, and the assets next to the program. A web address is opened with
// xdg-open, started without a shell with the address as its one argument; tool
// runs only log it. Only this file and engine/render call GLFW or GL.
#pragma once

#include <sys/types.h>

#include <vector>

#include "engine/platform/backend.h"

struct GLFWwindow;

namespace engine {

class DesktopBackend final : public Backend {
public:
    DesktopBackend() = default;
    ~DesktopBackend() override;
    DesktopBackend(const DesktopBackend&) = delete;
    DesktopBackend& operator=(const DesktopBackend&) = delete;

    bool Open(const BackendConfig& _config) override;
    void Close() override;
    bool HasWindow() const override { return window_ != nullptr; }

    std::unique_ptr<GpuDevice> CreateGpuDevice() override;
    std::unique_ptr<AudioDevice> CreateAudioDevice() override;
    std::unique_ptr<PrefsBackend> CreateSettingsBackend() override;
    std::string GetAssetsRoot() const override;
    void OpenURL(std::string_view _url) override;
    void PublishScreen() override;

    void Run(const FrameFunction& _frame) override;

    int GetWindowWidth() const { return windowWidth_; }
    int GetWindowHeight() const { return windowHeight_; }
    int GetRenderWidth() const { return renderWidth_; }
    int GetRenderHeight() const { return renderHeight_; }
    void SetFullScreen(bool _fullScreen);
    // Before Open: an OpenGL ES 3.0 context (what the browser's WebGL 2 offers),
    // and whether the window is shown. Tests use both to check shaders.
    void RequestGlesContext(bool _es) { wantGles_ = _es; }
    void SetVisible(bool _visible) { visible_ = _visible; }

private:
    // Fills `_state` for the coming frame; false once the player closed the game.
    bool Poll(InputState& _state);
    // Real seconds since the previous frame.
    double FrameDelta();
    void ApplyResolutionRequest();
    void ReadKeys(InputState& _state);
    void ReadPointer(InputState& _state);
    void ReapLaunched();

    GLFWwindow* window_ = nullptr;
    int windowWidth_ = 0, windowHeight_ = 0;  // framebuffer pixels
    int renderWidth_ = 0, renderHeight_ = 0;
    bool renderSizeFixed_ = false;
    bool fullScreen_ = false;
    bool wantGles_ = false;
    bool visible_ = true;
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
    bool f11WasDown_ = false;
    bool touching_ = false;
    Vector2 lastTouch_;
    double lastTime_ = -1.0;
    std::vector<pid_t> launched_;  // browsers being started, reaped as they exit
};

}  // namespace engine
