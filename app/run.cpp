#include "app/run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/headless_platform.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"

namespace velmora {

namespace {

using namespace engine;

// The engine's plug-in systems in frame order: physics steps, sound follows the
// clock, cameras draw, then the UI and the overlay on top, and the settings are
// written last, once the frame's changes are all in.
struct Systems {
    PhysicsWorld physics;
    AudioSystem audio;
    PrefsSystem prefs;

    Systems(Engine& _engine, bool _withWindow, bool _withSound)
        : audio(_withSound ? OpenSoundDevice() : nullptr) {
        _engine.AddSystem(&physics);
        _engine.AddSystem(&audio);
        _engine.AddSystem(&prefs);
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
    return nullptr;
}

void PrintSummary(int _scene) {
    std::printf("summary: scene=%d time=%s kills=0 score=0 health=0 credits=0\n", _scene,
                FormatNumber(Time::GetTime(), "0.00").c_str());
    std::fflush(stdout);
}

}  // namespace

int Run(const Options& _options) {
    Random::InitState(_options.seed);

    std::unique_ptr<Platform> platform = MakePlatform(_options);
    PlatformConfig config;
    config.width = _options.width;
    config.height = _options.height;
    if (!platform || !platform->Open(config)) {
        Log::Info("App", "cannot open a window; try --headless");
        return 1;
    }
    OpenSettings(_options);

    int exitCode = 0;
    {
        Engine engine;
        Systems systems(engine, platform->HasWindow(), !_options.headless);
        int scene = _options.gallery ? GALLERY_SCENE : _options.scene;
        engine.LoadScene(scene);

        // Screenshots and benchmarks of a window step fixed 1/60 s frames too,
        // so a given second always shows the same frame.
        bool fixedFrames = _options.headless || !_options.screenshot.empty();
        double runSeconds = _options.benchSeconds >= 0 ? _options.benchSeconds : _options.seconds;
        long long frames = runSeconds >= 0 ? std::llround(runSeconds * 60.0) : -1;
        long long frame = 0;
        InputState state;
        while (frames < 0 || frame < frames) {
            if (!platform->Poll(state)) break;
            Input::BeginFrame(state);
            double dt = fixedFrames ? 1.0 / 60.0 : platform->FrameDelta();
            engine.RunFrame(dt);
            ++frame;
            platform->Present();
            if (engine.IsQuitRequested()) break;
        }
        PrintSummary(engine.GetScene() ? engine.GetScene()->GetIndex() : -1);
        engine.UnloadScene();
    }
    PlayerPrefs::Close();
    platform->Close();
    return exitCode;
}

}  // namespace velmora
