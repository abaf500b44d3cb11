// The desktop backend: a GLFW window with an OpenGL 3.3 core context.
//
// The window opens at the configured size (1280 x 720 by default), resizable;
// F11 toggles full screen. Keys map to InputState keys; the mouse is the
// primary pointer and, while its left button is held, the single touch
// (finger 0). Positions are in the game's pixel space: the rendering
// resolution with the origin at the bottom-left, scaled from the window. The
// rendering resolution follows the window until the game asks for one
// (Screen::SetResolution); it then stays as asked and is scaled to the window.
// There is no accelerometer. Only this file and engine/render call GLFW or GL.
#pragma once

#include "engine/platform/platform.h"

struct GLFWwindow;

namespace engine {

class DesktopPlatform : public Platform {
public:
    DesktopPlatform() = default;
    ~DesktopPlatform() override;
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    bool Open(const PlatformConfig& _config) override;
    void Close() override;
    bool Poll(InputState& _state) override;
    double FrameDelta() override;
    void Present() override;
    bool HasWindow() const override { return window_ != nullptr; }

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
    void ApplyResolutionRequest();
    void ReadPointer(InputState& _state);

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
};

}  // namespace engine
