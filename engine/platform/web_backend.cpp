#include "engine/platform/web_backend.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/storage/file_prefs_backend.h"

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kAssetsRoot = "/assets";
// The page mounts IndexedDB here and loads it before the program starts (web/pre.js).
constexpr const char* kSettingsFile = "/settings/velmora";
constexpr double kStandardGravity = 9.80665;

struct KeyMap {
    KeyCode key;
    const char* code;  // KeyboardEvent.code
};

const KeyMap KEYS[] = {
    {KeyCode::Escape, "Escape"},        {KeyCode::BackQuote, "Backquote"}, {KeyCode::Space, "Space"},
    {KeyCode::Return, "Enter"},         {KeyCode::LeftArrow, "ArrowLeft"}, {KeyCode::RightArrow, "ArrowRight"},
    {KeyCode::UpArrow, "ArrowUp"},      {KeyCode::DownArrow, "ArrowDown"}, {KeyCode::A, "KeyA"},
    {KeyCode::D, "KeyD"},               {KeyCode::W, "KeyW"},              {KeyCode::S, "KeyS"},
    // F11 is left to the browser, whose own full screen it is.
};

EM_JS(int, IsTouchDevice, (), { return (navigator.maxTouchPoints || 0) > 0 && matchMedia('(pointer: coarse)').matches ? 1 : 0; });

// Phones that guard the motion sensor (iOS) grant it only from a tap.
EM_JS(void, AskMotionPermission, (), {
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function')
        DeviceMotionEvent.requestPermission().catch(function() {});
});

EM_JS(void, LockLandscape, (), {
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function() {});
});

// The audio context starts suspended until a gesture; this is that gesture.
EM_JS(void, SetSoundRunning, (int _running), {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
        var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
        if (ctx) _running ? ctx.resume() : ctx.suspend();
    }
});

EM_JS(int, ScreenAngle, (), { return (screen.orientation && screen.orientation.angle) || window.orientation || 0; });

EM_JS(void, OpenInNewTab, (const char* _url), { window.open(UTF8ToString(_url), '_blank', 'noopener'); });

// The page's loading screen waits for the game's first picture (web/index.html).
EM_JS(void, NotifyFirstFrame, (), {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
});

// Writes the settings folder back to IndexedDB; a failure only costs the last change.
EM_JS(void, SyncSettingsOut, (), {
    FS.syncfs(false, function(err) { if (err) console.warn('settings not saved to IndexedDB', err); });
});

WebBackend& Self(void* _user) { return *static_cast<WebBackend*>(_user); }

EM_BOOL OnTouch(int _type, const EmscriptenTouchEvent* _e, void* _user) {
    const auto kind = _type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebBackend::PointerEvent::Down
                      : _type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebBackend::PointerEvent::Move
                                                            : WebBackend::PointerEvent::Up;
    for (int i = 0; i < _e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = _e->touches[i];
        if (t.isChanged) Self(_user).QueuePointer(t.identifier, t.targetX, t.targetY, kind);
    }
    if (_type == EMSCRIPTEN_EVENT_TOUCHEND) Self(_user).OnFirstGesture();
    return EM_TRUE;  // no emulated mouse events, no scrolling or zooming
}

EM_BOOL OnMouse(int _type, const EmscriptenMouseEvent* _e, void* _user) {
    if (_e->button != 0 && _type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const auto kind = _type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebBackend::PointerEvent::Down
                      : _type == EMSCRIPTEN_EVENT_MOUSEUP ? WebBackend::PointerEvent::Up
                                                          : WebBackend::PointerEvent::Move;
    Self(_user).QueuePointer(-1, _e->targetX, _e->targetY, kind);
    if (_type == EMSCRIPTEN_EVENT_MOUSEUP) Self(_user).OnFirstGesture();
    return EM_TRUE;
}

EM_BOOL OnKey(int _type, const EmscriptenKeyboardEvent* _e, void* _user) {
    for (const KeyMap& k : KEYS) {
        if (std::strcmp(_e->code, k.code) != 0) continue;
        Self(_user).SetKey(k.key, _type == EMSCRIPTEN_EVENT_KEYDOWN);
        if (_type == EMSCRIPTEN_EVENT_KEYUP) Self(_user).OnFirstGesture();
        return EM_TRUE;
    }
    return EM_FALSE;
}

// The browser gives the push the device feels (up when at rest, in m/s^2 along
// the device's own axes); the game wants gravity in g along the screen's axes.
EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* _e, void* _user) {
    if (!(_e->supportedFields & EMSCRIPTEN_DEVICE_MOTION_EVENT_SUPPORTS_ACCELERATION_INCLUDING_GRAVITY)) return EM_FALSE;
    const double x = -_e->accelerationIncludingGravityX / kStandardGravity;
    const double y = -_e->accelerationIncludingGravityY / kStandardGravity;
    const double z = -_e->accelerationIncludingGravityZ / kStandardGravity;
    Self(_user).NoteFirstMotion(_e->accelerationIncludingGravityX, _e->accelerationIncludingGravityY,
                                _e->accelerationIncludingGravityZ);
    Vector3 g;
    switch ((ScreenAngle() % 360 + 360) % 360) {
        case 90: g = {static_cast<float>(-y), static_cast<float>(x), static_cast<float>(z)}; break;
        case 180: g = {static_cast<float>(-x), static_cast<float>(-y), static_cast<float>(z)}; break;
        case 270: g = {static_cast<float>(y), static_cast<float>(-x), static_cast<float>(z)}; break;
        default: g = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; break;
    }
    Self(_user).SetMotion(g);
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* _e, void* _user) {
    Self(_user).SetHidden(_e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* _user) {
    Self(_user).UpdateCanvasSize();
    return EM_FALSE;
}

// The settings file, with each save copied on to IndexedDB.
class IndexedDbPrefsBackend final : public PrefsBackend {
public:
    explicit IndexedDbPrefsBackend(std::unique_ptr<PrefsBackend> _file) : file_(std::move(_file)) {}
    PrefsReadResult Read(std::string& _text, std::string& _error) override { return file_->Read(_text, _error); }
    bool Write(std::string_view _text, std::string& _error) override {
        const bool written = file_->Write(_text, _error);
        if (written) SyncSettingsOut();
        return written;
    }
    bool SetAside(std::string& _keptAs, std::string& _error) override {
        const bool moved = file_->SetAside(_keptAs, _error);
        if (moved) SyncSettingsOut();
        return moved;
    }
    const std::string& GetLocation() const override { return file_->GetLocation(); }
    const std::string& GetNotice() const override { return file_->GetNotice(); }

private:
    std::unique_ptr<PrefsBackend> file_;
};

// A page shipped with the game, as the start screen names it
// ("file:///assets/<path>.html"), is served beside the game at "<path>.html".
bool ShippedPagePath(std::string_view _url, std::string& _path) {
    const std::string prefix = std::string("file://") + kAssetsRoot + "/";
    if (!_url.starts_with(prefix) || !_url.ends_with(".html")) return false;
    _path = std::string(_url.substr(prefix.size()));
    const bool plain = std::all_of(_path.begin(), _path.end(), [](char _c) {
        return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || _c == '/' ||
               _c == '-' || _c == '_' || _c == '.';
    });
    return plain && _path.find("..") == std::string::npos && !_path.starts_with("/");
}

bool IsWebAddress(std::string_view _url) {
    if (!_url.starts_with("https://") && !_url.starts_with("http://")) return false;
    return std::none_of(_url.begin(), _url.end(), [](char _c) { return static_cast<unsigned char>(_c) <= ' '; });
}

}  // namespace

WebBackend::~WebBackend() { Close(); }

bool WebBackend::Open(const BackendConfig& _config) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_FALSE;
    context_ = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context_ <= 0) {
        Log::Info("Platform", "this browser offers no WebGL 2");
        context_ = 0;
        return false;
    }
    emscripten_webgl_make_context_current(context_);
    mobile_ = IsTouchDevice() != 0;
    UpdateCanvasSize();

    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_devicemotion_callback(this, EM_TRUE, OnMotion);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnResize);
    (void)_config;  // the page, not the program, decides the canvas size
    StartScript(renderWidth_, renderHeight_);
    return true;
}

void WebBackend::Close() {
    if (!context_) return;
    emscripten_html5_remove_all_event_listeners();
    emscripten_webgl_destroy_context(context_);
    context_ = 0;
}

void WebBackend::UpdateCanvasSize() {
    emscripten_get_element_css_size(kCanvas, &cssWidth_, &cssHeight_);
    cssWidth_ = std::max(1.0, cssWidth_);
    cssHeight_ = std::max(1.0, cssHeight_);
    const double ratio = emscripten_get_device_pixel_ratio();
    windowWidth_ = std::max(1, static_cast<int>(cssWidth_ * ratio + 0.5));
    windowHeight_ = std::max(1, static_cast<int>(cssHeight_ * ratio + 0.5));
    emscripten_set_canvas_element_size(kCanvas, windowWidth_, windowHeight_);
    if (!renderSizeFixed_) {
        renderWidth_ = windowWidth_;
        renderHeight_ = windowHeight_;
    }
}

void WebBackend::PublishScreen() {
    Screen::SetSize(renderWidth_, renderHeight_);
    Renderer::SetWindowSize(windowWidth_, windowHeight_);
}

void WebBackend::ApplyResolutionRequest() {
    int w = 0, h = 0;
    bool full = false;
    if (!Screen::TakeResolutionRequest(w, h, full)) return;
    renderWidth_ = std::max(1, w);
    renderHeight_ = std::max(1, h);
    renderSizeFixed_ = true;
    // The browser goes full screen only from a gesture; the flag says what was asked.
    Screen::SetFullScreenFlag(full);
}

void WebBackend::QueuePointer(long _id, float _cssX, float _cssY, PointerEvent _kind) {
    // Page coordinates run from the top-left in CSS pixels; the game's from the bottom-left in render pixels.
    const Vector2 p(static_cast<float>(_cssX / cssWidth_ * renderWidth_),
                    static_cast<float>((1.0 - _cssY / cssHeight_) * renderHeight_));
    pointerQueue_.push_back({_id, p, _kind});
}

int WebBackend::FreeFingerId() const {
    for (int id = 0;; ++id)
        if (std::none_of(fingers_.begin(), fingers_.end(), [id](const auto& _f) { return _f.second.fingerId == id; }))
            return id;
}

void WebBackend::ApplyPointerQueue() {
    for (const QueuedPointer& e : pointerQueue_) {
        auto it = fingers_.find(e.id);
        if (e.kind == PointerEvent::Down && (it == fingers_.end() || it->second.ended)) {
            if (it != fingers_.end()) fingers_.erase(it);
            Finger f;
            f.fingerId = FreeFingerId();
            f.position = f.reported = e.position;
            fingers_[e.id] = f;
        } else if (it != fingers_.end() && !it->second.ended) {
            it->second.position = e.position;
            it->second.ended = e.kind == PointerEvent::Up;
        } else if (e.id == -1) {
            state_.pointerPosition = e.position;  // the mouse moving with its button up
        }
    }
    pointerQueue_.clear();
}

// One touch a finger a frame: a finger that came and went between two frames
// begins in this one and ends in the next.
void WebBackend::ReadTouches(InputState& _state) {
    ApplyPointerQueue();
    _state.touches.clear();
    bool primaryHeld = false;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        Touch t{f.fingerId, f.position, f.position - f.reported, TouchPhase::Began};
        if (f.reportedBegan)
            t.phase = f.ended ? TouchPhase::Ended : (t.deltaPosition == Vector2() ? TouchPhase::Stationary : TouchPhase::Moved);
        _state.touches.push_back(t);
        if (!primaryHeld && t.phase != TouchPhase::Ended) {
            primaryHeld = true;
            _state.pointerPosition = f.position;
        }
        if (f.reportedBegan && f.ended) {
            if (!primaryHeld) _state.pointerPosition = f.position;
            it = fingers_.erase(it);
            continue;
        }
        f.reportedBegan = true;
        f.reported = f.position;
        ++it;
    }
    _state.pointerHeld = primaryHeld;
}

void WebBackend::SetKey(KeyCode _key, bool _down) {
    const int k = static_cast<int>(_key);
    if (_down) {
        keysHeld_[k] = true;
        keysPressedThisFrame_[k] = true;
        keysReleasePending_[k] = false;
    } else if (keysPressedThisFrame_[k]) {
        keysReleasePending_[k] = true;  // let the game see the press for one frame
    } else {
        keysHeld_[k] = false;
    }
}

void WebBackend::SetHidden(bool _hidden) {
    if (_hidden == hidden_) return;
    hidden_ = _hidden;
    SetSoundRunning(_hidden ? 0 : gestureSeen_);
    if (_hidden) {
        emscripten_pause_main_loop();
    } else {
        lastTime_ = -1.0;  // the time away is not game time
        emscripten_resume_main_loop();
    }
}

void WebBackend::OnFirstGesture() {
    if (gestureSeen_) return;
    gestureSeen_ = true;
    SetSoundRunning(1);
    AskMotionPermission();
    if (mobile_) {
        EmscriptenFullscreenStrategy strategy{};
        strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_STRETCH;
        strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_HIDEF;
        strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
        emscripten_request_fullscreen_strategy(kCanvas, EM_FALSE, &strategy);
        LockLandscape();
    }
}

void WebBackend::Poll(InputState& _state) {
    UpdateCanvasSize();
    ApplyResolutionRequest();
    PublishScreen();
    if (IsScripted()) {
        NextScriptedFrame(renderWidth_, renderHeight_, _state);
        return;
    }
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k) {
        _state.keys[k] = keysHeld_[k];
        if (keysReleasePending_[k]) keysHeld_[k] = keysReleasePending_[k] = false;
        keysPressedThisFrame_[k] = false;
    }
    ReadTouches(_state);
    _state.hasAccelerometer = hasMotion_;
    _state.acceleration = motion_;
    _state.screenWidth = renderWidth_;
    _state.screenHeight = renderHeight_;
}

// WebGL has no present call: the browser shows the canvas anew only after an
// animation frame that drew into it. A frame the frame cap leaves undrawn makes
// no GL draw at all, so the last picture stays up and the compositor does no
// work, as the desktop skips its buffer swap.
void WebBackend::StepFrame(void* _self) {
    WebBackend& self = Self(_self);
    const double now = emscripten_get_now() / 1000.0;
    const double dt = self.lastTime_ < 0.0 ? 1.0 / 60.0 : now - self.lastTime_;
    self.lastTime_ = now;
    self.Poll(self.state_);
    Input::BeginFrame(self.state_);
    const bool more = self.frame_(dt);
    if (!self.drewAFrame_ && Engine::Exists() && Engine::Get().DrewLastFrame()) {
        self.drewAFrame_ = true;
        NotifyFirstFrame();
    }
    if (!more) emscripten_cancel_main_loop();
}

// Browsers are to give the push a device feels: lying flat, screen up, z is
// +9.8 m/s^2. The first reading is logged so a phone's sign can be checked
// from its console (lying flat, screen up, the last number must be positive).
void WebBackend::NoteFirstMotion(double _x, double _y, double _z) {
    if (motionNoted_) return;
    motionNoted_ = true;
    Log::Info("Platform", "motion sensor: first reading " + std::to_string(_x) + " " + std::to_string(_y) + " " +
                              std::to_string(_z) + " m/s^2");
}

void WebBackend::Run(const FrameFunction& _frame) {
    frame_ = _frame;
    // 0: at the browser's animation frame rate; the last argument keeps this
    // call from returning, so the stack it was called from stays in place.
    emscripten_set_main_loop_arg(StepFrame, this, 0, EM_TRUE);
}

std::unique_ptr<GpuDevice> WebBackend::CreateGpuDevice() { return CreateGlDevice(); }

std::unique_ptr<AudioDevice> WebBackend::CreateAudioDevice() { return OpenSoundDevice(); }

std::unique_ptr<PrefsBackend> WebBackend::CreateSettingsBackend() {
    return std::make_unique<IndexedDbPrefsBackend>(FilePrefsBackend::Open(kSettingsFile));
}

std::string WebBackend::GetAssetsRoot() const { return kAssetsRoot; }

void WebBackend::OpenURL(std::string_view _url) {
    const std::string url(_url);
    Log::Info("Application", "open url " + url);
    if (IsScripted()) return;
    std::string page;
    if (IsWebAddress(url)) {
        OpenInNewTab(url.c_str());
    } else if (ShippedPagePath(url, page)) {
        OpenInNewTab(page.c_str());
    } else {
        Log::Info("Application", "not a web address, so not opened: " + url);
    }
}

}  // namespace engine

#endif  // __EMSCRIPTEN__
