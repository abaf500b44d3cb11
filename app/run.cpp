#include "app/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/gallery/gallery.h"
#include "engine/audio/audio_system.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/desktop_platform.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/scene/services.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/overlay.h"
#include "engine/ui/ui_system.h"
#include "game/scenes/run_flags.h"
#include "game/scenes/scenes.h"

namespace velmora {

namespace {

using namespace engine;

// The engine's plug-in systems in frame order: physics steps, sound follows the
// clock, cameras draw, then the UI and the overlay on top, and the settings are
// written last, once the frame's changes are all in.
struct Systems {
    PhysicsWorld physics;
    AudioSystem audio;
    std::unique_ptr<Renderer> renderer;
    UiSystem ui;
    OverlaySystem overlay;
    PrefsSystem prefs;

    Systems(Engine& _engine, bool _withWindow, bool _withSound)
        : audio(_withSound ? OpenSoundDevice() : nullptr) {
        _engine.AddSystem(&physics);
        _engine.AddSystem(&audio);
        if (_withWindow) {
            _engine.GetServices().SetGpu(CreateGlDevice());
            renderer = std::make_unique<Renderer>();
            _engine.AddSystem(renderer.get());
            auto submit = [r = renderer.get()](const UiDrawList& _list) { r->SubmitUi(_list); };
            ui.SetDrawCallback(submit);
            overlay.SetDrawCallback(submit);
        }
        _engine.AddSystem(&ui);
        _engine.AddSystem(&overlay);
        _engine.AddSystem(&prefs);
    }

    // The UI draws at the window's own size so that text stays sharp.
    void FollowWindowSize() {
        if (!renderer) return;
        ui.SetViewSize(Renderer::GetWindowWidth(), Renderer::GetWindowHeight());
        overlay.SetViewSize(Renderer::GetWindowWidth(), Renderer::GetWindowHeight());
    }
};

void OpenSettings(const Options& _options) {
    // Headless runs keep their settings in memory unless a file is named, so a
    // test never touches the player's own settings.
    if (!_options.prefsFile.empty()) PlayerPrefs::OpenFile(_options.prefsFile);
    else if (_options.headless) PlayerPrefs::UseMemory();
    else PlayerPrefs::OpenDefaultFile();
}

std::unique_ptr<Platform> MakePlatform(const Options& _options) {
    if (_options.headless) {
        InputScript script = _options.inputFile.empty() ? InputScript{} : InputScript::Load(_options.inputFile);
        return std::make_unique<HeadlessPlatform>(std::move(script));
    }
    return std::make_unique<DesktopPlatform>();
}

void PrintSummary(int _scene) {
    RunSummary s = GetRunSummary();
    std::printf("summary: scene=%d time=%s kills=%d score=%d health=%s credits=%d\n", _scene,
                FormatNumber(Time::GetTime(), "0.00").c_str(), s.kills, s.score,
                std::to_string(s.health).c_str(), s.credits);
    std::fflush(stdout);
}

}  // namespace

int Run(const Options& _options) {
    SetRunFlags({.autopilot = _options.autopilot, .endAfter = static_cast<float>(_options.endAfter)});

    std::unique_ptr<Platform> platform = MakePlatform(_options);
    PlatformConfig config;
    config.width = _options.width;
    config.height = _options.height;
    // Measured and captured runs draw as fast as they can, without waiting for vsync.
    config.vsync = _options.benchSeconds < 0 && _options.screenshot.empty();
    if (!platform->Open(config)) {
        Log::Info("App", "cannot open a window; try --headless");
        return 1;
    }

    int exitCode = 0;
    {
        Engine engine;
        Random::InitState(_options.seed);
        OpenSettings(_options);
        Systems systems(engine, platform->HasWindow(), !_options.headless);
        RegisterGameScenes(engine);
        engine.RegisterScene(GALLERY_SCENE, [](Scene& _s) { BuildGalleryScene(_s); });
        int scene = _options.gallery ? GALLERY_SCENE : _options.scene;
        engine.LoadScene(scene);

        // Screenshots step fixed 1/60 s frames in a window too, so a given second
        // always shows the same frame; a benchmark runs for wall-clock time.
        bool fixedFrames = _options.headless || !_options.screenshot.empty();
        bool bench = _options.benchSeconds >= 0;
        long long frames = !bench && _options.seconds >= 0 ? std::max(1LL, std::llround(_options.seconds * 60.0)) : -1;
        auto wallStart = std::chrono::steady_clock::now();
        auto wallElapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); };
        long long frame = 0;
        InputState state;
        while (true) {
            if (!platform->Poll(state)) break;
            Input::BeginFrame(state);
            systems.FollowWindowSize();
            engine.RunFrame(fixedFrames ? 1.0 / 60.0 : platform->FrameDelta());
            ++frame;
            bool last = (frames > 0 && frame >= frames) || (bench && wallElapsed() >= _options.benchSeconds);
            if (last && systems.renderer && !_options.screenshot.empty() &&
                !systems.renderer->SaveScreenshot(_options.screenshot))
                exitCode = 1;
            platform->Present();
            if (last || engine.IsQuitRequested()) break;
        }
        // The benchmark's line comes last, after the summary, so scripts can read it with tail.
        double fps = frame / std::max(wallElapsed(), 1e-6);
        PrintSummary(engine.GetScene() ? engine.GetScene()->GetIndex() : -1);
        if (bench && systems.renderer) {
            const RenderStats& stats = systems.renderer->GetStats();
            std::printf("gallery: fps=%s draw_calls=%d triangles=%d\n", FormatNumber(fps, "0").c_str(),
                        stats.drawCalls, stats.triangles);
            std::fflush(stdout);
        }
        engine.UnloadScene();
        PlayerPrefs::Close();
    }
    platform->Close();
    return exitCode;
}

}  // namespace velmora
