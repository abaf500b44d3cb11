/*
 * Runs the game in a GLFW window: it opens the window with its OpenGL context, gathers input
 * before each frame and passes on the time since the last one. Run loops through Poll, which
 * handles events, sizes and input, until the window is to close or the frame function returns
 * false. Window size and render size are tracked apart, because a resolution request fixes only
 * the second. Addresses are handed to xdg-open as child processes, which Poll and Close collect
 * later.
 */
#include "engine/platform/desktop_backend.h"

#include <GLFW/glfw3.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/platform/native_paths.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/storage/file_prefs_backend.h"

// Passed to posix_spawnp so that the child inherits this process's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace engine {

namespace {

struct KeyMap {
    KeyCode key;
    int glfwKey;
};

// Only keys listed here can read as held, since ReadKeys clears all the others each frame.
const KeyMap KEYS[] = {
    {KeyCode::Escape, GLFW_KEY_ESCAPE},   {KeyCode::BackQuote, GLFW_KEY_GRAVE_ACCENT}, {KeyCode::Space, GLFW_KEY_SPACE},
    {KeyCode::Return, GLFW_KEY_ENTER},    {KeyCode::LeftArrow, GLFW_KEY_LEFT},         {KeyCode::RightArrow, GLFW_KEY_RIGHT},
    {KeyCode::UpArrow, GLFW_KEY_UP},      {KeyCode::DownArrow, GLFW_KEY_DOWN},         {KeyCode::A, GLFW_KEY_A},
    {KeyCode::D, GLFW_KEY_D},             {KeyCode::W, GLFW_KEY_W},                    {KeyCode::S, GLFW_KEY_S},
    {KeyCode::F11, GLFW_KEY_F11},
};

void OnGlfwError(int _code, const char* _text) {
    Log::Info("Platform", "GLFW error " + std::to_string(_code) + ": " + (_text ? _text : ""));
}

// Only web pages are opened, and nothing that xdg-open could read as an option.
bool IsWebAddress(std::string_view _url) {
    if (!_url.starts_with("https://") && !_url.starts_with("http://")) return false;
    // Plain char may be signed, which would make bytes from 0x80 up negative and count them as
    // control characters. The cast keeps them above the space.
    return std::none_of(_url.begin(), _url.end(), [](char _c) { return static_cast<unsigned char>(_c) <= ' '; });
}

// "%2F" and the like back to bytes; an unfinished escape leaves the path unusable.
bool PercentDecode(std::string_view _text, std::string& _out) {
    const auto hex = [](char _c) {
        if (_c >= '0' && _c <= '9') return _c - '0';
        if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
        if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
        return -1;
    };
    _out.clear();
    for (size_t i = 0; i < _text.size(); ++i) {
        if (_text[i] != '%') {
            _out += _text[i];
            continue;
        }
        // Both digits must exist: in "%2F" the last index is i + 2 and passes, while "%2" is
        // refused.
        if (i + 2 >= _text.size() || hex(_text[i + 1]) < 0 || hex(_text[i + 2]) < 0) return false;
        _out += static_cast<char>(hex(_text[i + 1]) * 16 + hex(_text[i + 2]));
        i += 2;
    }
    return true;
}

// A page shipped with the game (the privacy policy): a file address of an
// existing .html file inside the assets folder, and nothing else on the disk.
bool IsShippedPage(std::string_view _url, const std::string& _assetsRoot) {
    constexpr std::string_view FILE_SCHEME = "file://";
    if (!_url.starts_with(FILE_SCHEME) || _assetsRoot.empty()) return false;
    // This looks at the address before decoding, so a space in a path has to arrive as %20.
    if (std::any_of(_url.begin(), _url.end(), [](char _c) { return static_cast<unsigned char>(_c) <= ' '; }))
        return false;
    std::string path;
    if (!PercentDecode(_url.substr(FILE_SCHEME.size()), path)) return false;
    std::error_code error;
    // Resolves links and ".." and fails for a missing path, so the folder comparison below works
    // on real locations.
    const std::filesystem::path page = std::filesystem::canonical(path, error);
    if (error || page.extension() != ".html" || !std::filesystem::is_regular_file(page, error)) return false;
    const std::filesystem::path root = std::filesystem::canonical(_assetsRoot, error);
    if (error) return false;
    // Compares whole path components. A plain text prefix would let /game/assets2/a.html pass for
    // a root of /game/assets; here the last root component differs and the test fails.
    const auto [rootEnd, pageAt] = std::mismatch(root.begin(), root.end(), page.begin(), page.end());
    return rootEnd == root.end();
}

}  // namespace

DesktopBackend::~DesktopBackend() { Close(); }

bool DesktopBackend::Open(const BackendConfig& _config) {
    // Set before glfwInit so that errors raised during initialisation are logged too.
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        Log::Info("Platform", "no display: the window cannot open");
        return false;
    }
    // Hints stay in force until changed, so each Open starts again from the defaults.
    glfwDefaultWindowHints();
    if (wantGles_) {
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    } else {
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    glfwWindowHint(GLFW_VISIBLE, visible_ ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // GLFW rejects sizes below 1, hence the lower bound.
    window_ = glfwCreateWindow(std::max(1, _config.width), std::max(1, _config.height), _config.title.c_str(), nullptr, nullptr);
    if (!window_) {
        Log::Info("Platform", wantGles_ ? "could not create an OpenGL ES 3.0 window" : "could not create an OpenGL 3.3 window");
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(window_);
    // The swap interval belongs to the current context, so this must follow
    // glfwMakeContextCurrent.
    glfwSwapInterval(_config.vsync ? 1 : 0);
    glfwGetFramebufferSize(window_, &windowWidth_, &windowHeight_);
    renderWidth_ = windowWidth_;
    renderHeight_ = windowHeight_;
    PublishScreen();
    // Needs the render size set above, as the scripted pointer starts at its centre.
    StartScript(renderWidth_, renderHeight_);
    lastTime_ = glfwGetTime();
    return true;
}

// Can be called more than once: after the first time window_ is null and GLFW is not terminated
// again. The destructor relies on this.
void DesktopBackend::Close() {
    ReapLaunched();
    if (!window_) return;
    glfwDestroyWindow(window_);
    window_ = nullptr;
    glfwTerminate();
}

void DesktopBackend::SetFullScreen(bool _fullScreen) {
    if (!window_ || _fullScreen == fullScreen_) return;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (_fullScreen && monitor) {
        // The windowed placement must be saved before the switch, because it is what leaving full
        // screen restores.
        glfwGetWindowPos(window_, &windowedX_, &windowedY_);
        glfwGetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        const GLFWvidmode* mode = glfwGetVideoMode(monitor);
        glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
        fullScreen_ = true;
    } else if (!_fullScreen) {
        glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, std::max(1, windowedWidth_),
                             std::max(1, windowedHeight_), 0);
        fullScreen_ = false;
    }
    // Publishes the state actually reached: without a monitor, a request for full screen leaves
    // the flag false.
    Screen::SetFullScreenFlag(fullScreen_);
}

void DesktopBackend::ApplyResolutionRequest() {
    int w = 0, h = 0;
    bool full = false;
    if (!Screen::TakeResolutionRequest(w, h, full)) return;
    renderWidth_ = std::max(1, w);
    renderHeight_ = std::max(1, h);
    // From now on resizing the window no longer changes the render size; Poll checks this flag.
    renderSizeFixed_ = true;
    SetFullScreen(full);
}

// Also presents the left button as a single touch, so code that reads touches works with a mouse.
// touching_ and lastTouch_ carry the previous frame's state, which decides the phase and the
// movement.
void DesktopBackend::ReadPointer(InputState& _state) {
    double cx = 0.0, cy = 0.0;
    glfwGetCursorPos(window_, &cx, &cy);
    int ww = 1, wh = 1;
    glfwGetWindowSize(window_, &ww, &wh);
    // Window coordinates run from the top-left in screen units; the game's from the bottom-left in render pixels.
    const float x = static_cast<float>(cx / std::max(1, ww) * renderWidth_);
    const float y = static_cast<float>((1.0 - cy / std::max(1, wh)) * renderHeight_);
    _state.pointerPosition = {x, y};
    _state.pointerHeld = glfwGetMouseButton(window_, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    _state.touches.clear();
    if (_state.pointerHeld) {
        Touch t;
        t.fingerId = 0;
        t.position = _state.pointerPosition;
        // A new touch has no earlier position, so its movement is zero instead of a jump from the
        // last touch.
        t.deltaPosition = touching_ ? t.position - lastTouch_ : Vector2();
        t.phase = !touching_ ? TouchPhase::Began
                             : (t.deltaPosition == Vector2() ? TouchPhase::Stationary : TouchPhase::Moved);
        _state.touches.push_back(t);
        lastTouch_ = t.position;
    } else if (touching_) {
        // The release is reported for one frame; touching_ is cleared below, so the next frame has
        // no touch.
        _state.touches.push_back({0, _state.pointerPosition, _state.pointerPosition - lastTouch_, TouchPhase::Ended});
    }
    touching_ = _state.pointerHeld;
}

void DesktopBackend::ReadKeys(InputState& _state) {
    for (bool& k : _state.keys) k = false;
    for (const KeyMap& k : KEYS) _state.keys[static_cast<int>(k.key)] = glfwGetKey(window_, k.glfwKey) == GLFW_PRESS;
    const bool f11 = _state.keys[static_cast<int>(KeyCode::F11)];
    // Reacts to the press alone; without f11WasDown_ a held key would toggle full screen every
    // frame.
    if (f11 && !f11WasDown_) SetFullScreen(!fullScreen_);
    f11WasDown_ = f11;
}

// The order matters: events are processed before keys are read, and resolution or full screen
// changes come before the sizes are measured, so the input of this frame uses the new render size.
bool DesktopBackend::Poll(InputState& _state) {
    if (!window_) return false;
    glfwPollEvents();
    if (glfwWindowShouldClose(window_)) return false;
    ReapLaunched();
    if (!IsScripted()) ReadKeys(_state);
    ApplyResolutionRequest();
    glfwGetFramebufferSize(window_, &windowWidth_, &windowHeight_);
    // A framebuffer can measure zero, for example while minimised; the last usable render size is
    // then kept.
    if (!renderSizeFixed_ && windowWidth_ > 0 && windowHeight_ > 0) {
        renderWidth_ = windowWidth_;
        renderHeight_ = windowHeight_;
    }
    Renderer::SetWindowSize(windowWidth_, windowHeight_);
    // The script alone supplies the input, so real keys and pointer are skipped while window
    // events and sizes are still handled.
    if (IsScripted()) {
        NextScriptedFrame(renderWidth_, renderHeight_, _state);
        return true;
    }
    ReadPointer(_state);
    _state.hasAccelerometer = false;
    _state.acceleration = {};
    _state.screenWidth = renderWidth_;
    _state.screenHeight = renderHeight_;
    return true;
}

double DesktopBackend::FrameDelta() {
    const double now = glfwGetTime();
    // A negative lastTime_ means no time has been taken yet, and one sixtieth of a second stands
    // in for the first delta.
    const double dt = lastTime_ < 0.0 ? 1.0 / 60.0 : now - lastTime_;
    lastTime_ = now;
    return dt;
}

void DesktopBackend::Run(const FrameFunction& _frame) {
    InputState state;
    while (Poll(state)) {
        Input::BeginFrame(state);
        const bool more = _frame(FrameDelta());
        // A frame the frame cap left undrawn keeps the last one on screen.
        if (!Engine::Exists() || Engine::Get().DrewLastFrame()) glfwSwapBuffers(window_);
        // Checked after the swap, so the last frame is still shown before the loop ends.
        if (!more) return;
    }
}

void DesktopBackend::PublishScreen() {
    Screen::SetSize(renderWidth_, renderHeight_);
    Renderer::SetWindowSize(windowWidth_, windowHeight_);
}

std::unique_ptr<GpuDevice> DesktopBackend::CreateGpuDevice() { return CreateGlDevice(); }

std::unique_ptr<AudioDevice> DesktopBackend::CreateAudioDevice() { return OpenSoundDevice(); }

std::unique_ptr<PrefsBackend> DesktopBackend::CreateSettingsBackend() { return FilePrefsBackend::OpenDefault(); }

std::string DesktopBackend::GetAssetsRoot() const { return FindNativeAssetsRoot(); }

void DesktopBackend::OpenURL(std::string_view _url) {
    std::string url(_url);
    Log::Info("Application", "open url " + url);
    if (IsScripted()) return;  // a tool run opens nothing, as a headless one
    if (!IsWebAddress(url) && !IsShippedPage(url, GetAssetsRoot())) {
        Log::Info("Application", "not a web address, so not opened: " + url);
        return;
    }
    char program[] = "xdg-open";
    // The address goes straight into the argument list with no shell between, so characters such
    // as & or ; are not interpreted on the way.
    char* argv[] = {program, url.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        Log::Info("Application", "could not start xdg-open for " + url);
        return;
    }
    // The game does not wait for the browser; the id is kept so the finished child can be
    // collected.
    launched_.push_back(pid);
}

void DesktopBackend::ReapLaunched() {
    std::erase_if(launched_, [](pid_t _pid) {
        int status = 0;
        // WNOHANG returns 0 while the child still runs, so it stays listed. Its own id means it
        // has ended and -1 that it cannot be waited for; both drop the entry.
        return ::waitpid(_pid, &status, WNOHANG) != 0;
    });
}

}  // namespace engine
