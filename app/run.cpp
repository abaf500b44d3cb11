#include "app/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/gallery/gallery.h"
#include "app/match_meter.h"
#include "app/soak.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_system.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/desktop_backend.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/web_backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/storage/file_prefs_backend.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/overlay.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/run_flags.h"
#include "game/scenes/scenes.h"

namespace velmora {

namespace {

using namespace engine;

constexpr double kFixedFrame = 1.0 / 60.0;

// The engine's plug-in systems in frame order: physics steps, sound follows the
// clock, cameras draw, then the UI and the overlay on top, and the settings are
// written last, once the frame's changes are all in.
struct Systems {
    PhysicsWorld physics;
    AudioSystem audio;
    Renderer renderer;
    UiSystem ui;
    OverlaySystem overlay;
    PrefsSystem prefs;

    // The meter's markers bracket the render phase (renderer, UI, overlay).
    Systems(Engine& _engine, std::unique_ptr<AudioDevice> _sound, MatchMeter& _meter) : audio(std::move(_sound)) {
        _engine.AddSystem(&physics);
        _engine.AddSystem(&audio);
        _engine.AddSystem(&_meter.renderStart);
        _engine.AddSystem(&renderer);
        auto submit = [this](const UiDrawList& _list) { renderer.SubmitUi(_list); };
        ui.SetDrawCallback(submit);
        overlay.SetDrawCallback(submit);
        _engine.AddSystem(&ui);
        _engine.AddSystem(&overlay);
        _engine.AddSystem(&_meter.renderEnd);
        _engine.AddSystem(&prefs);
    }

    // The UI draws at the window's own size so that text stays sharp.
    void FollowWindowSize() {
        ui.SetViewSize(Renderer::GetWindowWidth(), Renderer::GetWindowHeight());
        overlay.SetViewSize(Renderer::GetWindowWidth(), Renderer::GetWindowHeight());
    }
};

std::unique_ptr<Backend> MakeBackend(const Options& _options) {
    InputScript script = _options.inputFile.empty() ? InputScript{} : InputScript::Load(_options.inputFile);
    if (_options.headless) return std::make_unique<HeadlessBackend>(std::move(script));
#ifdef __EMSCRIPTEN__
    auto window = std::make_unique<WebBackend>();
#else
    auto window = std::make_unique<DesktopBackend>();
#endif
    if (_options.IsToolRun()) window->SetInputScript(std::move(script));
    return window;
}

// A named file always; a tool run, a benchmark or a soak keeps its settings
// in memory, so it never touches the player's own; the game itself uses the
// place its machine keeps them.
std::unique_ptr<PrefsBackend> MakeSettingsBackend(const Options& _options, Backend& _backend) {
    if (!_options.prefsFile.empty()) return FilePrefsBackend::Open(_options.prefsFile);
    if (_options.KeepsSettingsInMemory()) return std::make_unique<MemoryPrefsBackend>();
    return _backend.CreateSettingsBackend();
}

void PrintSummary(int _scene) {
    RunSummary s = GetRunSummary();
    std::printf("summary: scene=%d time=%s kills=%d score=%d health=%s credits=%d\n", _scene,
                FormatNumber(Time::GetTime(), "0.00").c_str(), s.kills, s.score,
                std::to_string(s.health).c_str(), s.credits);
    std::fflush(stdout);
}

// How long the run goes: a number of fixed frames (--seconds), wall-clock
// seconds (--bench), or until the player closes the game.
class RunLength {
public:
    explicit RunLength(const Options& _options)
        : bench_(_options.benchSeconds),
          frames_(bench_ < 0 && _options.seconds >= 0 ? std::max(1LL, std::llround(_options.seconds * 60.0)) : -1) {}

    // Counts a frame; true when it was the last one.
    bool CountFrame() {
        ++frame_;
        return (frames_ > 0 && frame_ >= frames_) || (bench_ >= 0 && WallSeconds() >= bench_);
    }
    long long GetFrames() const { return frame_; }
    bool IsNextFrameLast() const { return frames_ > 0 && frame_ + 1 >= frames_; }
    bool IsBench() const { return bench_ >= 0; }
    double WallSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    double bench_;
    long long frames_;
    long long frame_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The gallery's line, or a match's with its simulation and allocation figures.
void PrintBenchLine(const RunLength& _length, const Renderer& _renderer, const MatchMeter& _meter, bool _gallery) {
    const double fps = _length.GetFrames() / std::max(_length.WallSeconds(), 1e-6);
    if (!_gallery) {
        _meter.Print(fps);
        return;
    }
    const RenderStats& stats = _renderer.GetStats();
    std::printf("gallery: fps=%s draw_calls=%d triangles=%d\n", FormatNumber(fps, "0").c_str(), stats.drawCalls,
                stats.triangles);
    std::fflush(stdout);
}

}  // namespace

int Run(const Options& _options) {
    SetRunFlags({.autopilot = _options.autopilot, .endAfter = static_cast<float>(_options.endAfter)});

    std::unique_ptr<Backend> backend = MakeBackend(_options);
    BackendConfig config;
    config.width = _options.width;
    config.height = _options.height;
    // Measured and captured runs draw as fast as they can, without waiting for vsync.
    config.vsync = _options.benchSeconds < 0 && _options.screenshot.empty();
    if (!backend->Open(config)) {
        Log::Info("App", "cannot open a window; try --headless");
        return 1;
    }

    int exitCode = 0;
    {
        Engine engine(backend.get());
        Random::InitState(_options.seed);
        PlayerPrefs::Open(MakeSettingsBackend(_options, *backend));
        MatchMeter meter;
        Systems systems(engine, backend->CreateAudioDevice(), meter);
        RegisterGameScenes(engine);
        engine.RegisterScene(GALLERY_SCENE, [](Scene& _s) { BuildGalleryScene(_s); });
        engine.LoadScene(_options.gallery ? GALLERY_SCENE : _options.scene);

        // Tool runs step fixed 1/60 s frames in a window too, so a given second
        // always shows the same frame; a benchmark runs for wall-clock time.
        const bool fixedFrames = _options.headless || _options.IsToolRun();
        RunLength length(_options);
        SoakProbe soak;
        backend->Run([&](double _realDelta) {
            systems.FollowWindowSize();
            meter.BeginFrame();
            // The captured frame is drawn whatever the frame cap.
            if (!_options.screenshot.empty() && length.IsNextFrameLast()) engine.DrawNextFrame();
            engine.RunFrame(fixedFrames ? kFixedFrame : _realDelta);
            meter.EndFrame(systems.renderer);
            if (_options.soak) soak.AfterFrame(engine.GetScene());
            const bool last = length.CountFrame();
            if (last && !_options.screenshot.empty() && !systems.renderer.SaveScreenshot(_options.screenshot))
                exitCode = 1;
            return !last && !engine.IsQuitRequested();
        });
        // The benchmark's line comes last, after the summary, so scripts can read it with tail.
        PrintSummary(engine.GetScene() ? engine.GetScene()->GetIndex() : -1);
        if (_options.soak) soak.PrintLine();
        if (length.IsBench()) PrintBenchLine(length, systems.renderer, meter, _options.gallery);
        engine.UnloadScene();
        PlayerPrefs::Close();
    }
    backend->Close();
    return exitCode;
}

}  // namespace velmora
