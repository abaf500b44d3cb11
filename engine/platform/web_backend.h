// The browser backend (built only by emscripten): a WebGL 2 canvas, the
// browser's animation frames, its touch, mouse, key and motion events, and its
// storage.
//
// The canvas fills the window at the device's pixel ratio; the rendering
// resolution follows it until the game asks for one (Screen::SetResolution).
// Events arrive between frames and are queued, so several fingers at once are
// kept apart and a tap pressed and released between two frames still shows as
// a touch that begins in one frame and ends in the next. The mouse is the
// primary pointer and, while its button is held, a touch, as on the desktop.
// Device motion is the accelerometer, in g along the screen's axes as the game
// is held, pointing the way gravity pulls (lying flat, screen up: z = -1, as on
// the desktop's convention). The browser's accelerationIncludingGravity is the
// opposite, the push the device feels, so it is negated; the first reading is
// logged so a phone's sign can be checked. iOS (13+) grants motion only to a
// secure page and only from a tap: it is asked on the first tap, which also
// unlocks sound and, on a phone, goes full screen in landscape.
// The game pauses while the page is hidden: no frames run and sound is
// suspended; the time away is not game time. After its first drawn frame it
// calls the page's Module.onFirstFrame, which takes the loading screen down.
//
// It supplies the same OpenGL device as the desktop (the GLSL 300 es prefix),
// emscripten's OpenAL, the settings file kept in IndexedDB (written to it
// after every save), and the assets packed with the page under /assets.
// OpenURL opens web addresses and the pages shipped with the game in a new tab.
#pragma once

#ifdef __EMSCRIPTEN__

#include <deque>
#include <map>

#include "engine/platform/backend.h"

namespace engine {

class WebBackend final : public Backend {
public:
    WebBackend() = default;
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    bool Open(const BackendConfig& _config) override;
    void Close() override;
    bool HasWindow() const override { return context_ != 0; }
    bool IsMobile() const override { return mobile_; }

    std::unique_ptr<GpuDevice> CreateGpuDevice() override;
    std::unique_ptr<AudioDevice> CreateAudioDevice() override;
    std::unique_ptr<PrefsBackend> CreateSettingsBackend() override;
    std::string GetAssetsRoot() const override;
    void OpenURL(std::string_view _url) override;
    void PublishScreen() override;

    // Hands the frames to the browser and does not come back: the page runs
    // until it is closed, and Run's caller's locals live on with it.
    void Run(const FrameFunction& _frame) override;

    // Called from the browser's event handlers (html5.h callbacks).
    enum class PointerEvent { Down, Move, Up };
    void QueuePointer(long _id, float _cssX, float _cssY, PointerEvent _kind);
    void SetKey(KeyCode _key, bool _down);
    void SetMotion(Vector3 _gravityInG) { motion_ = _gravityInG, hasMotion_ = true; }
    void NoteFirstMotion(double _x, double _y, double _z);
    void SetHidden(bool _hidden);
    void OnFirstGesture();
    void UpdateCanvasSize();

private:
    struct QueuedPointer {
        long id;
        Vector2 position;  // game pixels
        PointerEvent kind;
    };
    struct Finger {
        int fingerId = 0;
        Vector2 position, reported;
        bool reportedBegan = false;
        bool ended = false;
    };

    static void StepFrame(void* _self);
    void Poll(InputState& _state);
    void ApplyResolutionRequest();
    void ApplyPointerQueue();
    void ReadTouches(InputState& _state);
    int FreeFingerId() const;

    FrameFunction frame_;
    int context_ = 0;
    bool mobile_ = false;
    bool hidden_ = false;
    bool gestureSeen_ = false;
    bool drewAFrame_ = false;
    bool motionNoted_ = false;
    int windowWidth_ = 1, windowHeight_ = 1;  // canvas pixels
    int renderWidth_ = 1, renderHeight_ = 1;
    bool renderSizeFixed_ = false;
    double cssWidth_ = 1.0, cssHeight_ = 1.0;
    double lastTime_ = -1.0;
    std::deque<QueuedPointer> pointerQueue_;
    std::map<long, Finger> fingers_;  // by the browser's touch id (the mouse is -1)
    bool keysHeld_[static_cast<int>(KeyCode::Count)] = {};
    bool keysReleasePending_[static_cast<int>(KeyCode::Count)] = {};
    bool keysPressedThisFrame_[static_cast<int>(KeyCode::Count)] = {};
    Vector3 motion_;
    bool hasMotion_ = false;
    InputState state_;
};

}  // namespace engine

#endif  // __EMSCRIPTEN__
