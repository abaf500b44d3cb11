// velmora_gallery: opens a window on the feature gallery and runs it.
//
//   velmora_gallery [--seconds S] [--screenshot FILE] [--bench S] [--size WxH]
//   velmora_gallery [--percent P] ...     renders at P % of the window, scaled up
//   velmora_gallery --scene N ...          one of the game's scenes instead
//   velmora_gallery --check-shaders
//
// --screenshot steps fixed 1/60 s frames and writes the frame S seconds in;
// --bench runs S seconds as fast as the machine draws (no vsync) and prints
// frames per second, draw calls and triangles. --check-shaders compiles every
// shader under an OpenGL 3.3 core and an OpenGL ES 3.0 context (what WebGL 2
// offers) and fails when any of them does not compile.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/gallery/gallery.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics_world.h"
#include "engine/storage/player_prefs.h"
#include "game/scenes/scenes.h"
#include "engine/core/log.h"
#include "engine/platform/desktop_backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/services.h"
#include "engine/render/shader.h"
#include "engine/resources/resources.h"
#include "engine/scene/engine.h"
#include "engine/ui/overlay.h"
#include "engine/ui/ui_system.h"
#include "game/world/world_shaders.h"

namespace {

struct GalleryOptions {
    double seconds = -1.0;
    double benchSeconds = -1.0;
    std::string screenshot;
    int width = 1280, height = 720;
    bool checkShaders = false;
    int percent = 100;
    int scene = -1;
};

bool Parse(int _argc, char** _argv, GalleryOptions& _o) {
    for (int i = 1; i < _argc; ++i) {
        const std::string a = _argv[i];
        const bool hasValue = i + 1 < _argc;
        if (a == "--seconds" && hasValue) _o.seconds = std::atof(_argv[++i]);
        else if (a == "--bench" && hasValue) _o.benchSeconds = std::atof(_argv[++i]);
        else if (a == "--screenshot" && hasValue) _o.screenshot = _argv[++i];
        else if (a == "--check-shaders") _o.checkShaders = true;
        else if (a == "--percent" && hasValue) _o.percent = std::atoi(_argv[++i]);
        else if (a == "--scene" && hasValue) _o.scene = std::atoi(_argv[++i]);
        else if (a == "--size" && hasValue) {
            if (std::sscanf(_argv[++i], "%dx%d", &_o.width, &_o.height) != 2) return false;
        } else return false;
    }
    return true;
}

// The build's assets (fonts) sit in a folder above this program's.
void FindAssets() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    for (int i = 0; !ec && i < 4 && !dir.empty(); ++i, dir = dir.parent_path())
        if (std::filesystem::is_directory(dir / "assets" / "fonts")) {
            engine::Resources::SetAssetsRoot((dir / "assets").string());
            return;
        }
}

// 0 when every registered shader compiles and links under both kinds of context.
int CheckShaders() {
    using namespace engine;
    int failures = 0;
    Log::SetEcho(false);
    for (const bool es : {false, true}) {
        Log::Clear();
        const char* kind = es ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
        DesktopBackend backend;
        backend.RequestGlesContext(es);
        backend.SetVisible(false);
        BackendConfig config;
        config.width = 64;
        config.height = 64;
        // Under a busy X server a second context right after the first one
        // closed is now and then refused: a refusal is tried again.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) opened = backend.Open(config);
        if (!opened) {
            std::printf("no %s context\n", kind);
            ++failures;
            continue;
        }
        {
            Engine engine(&backend);
            Renderer renderer;
            // The game's own shaders too: the world and its screen effects.
            world::RegisterWorldShaders();
            for (const std::string& name : Shader::GetNames())
                if (Shader* s = Shader::Find(name); name.rfind("Check/", 0) != 0 && (!s || !s->IsSupported())) {
                    std::printf("shader %s fails under %s\n", name.c_str(), kind);
                    ++failures;
                }
            std::printf("%s: %d shaders checked\n", kind, static_cast<int>(Shader::GetNames().size()));
            // A shader that cannot compile must say so, once, and report itself unsupported.
            ShaderDesc broken;
            broken.name = "Check/Broken";
            broken.kind = ShaderKind::FullScreen;
            broken.fragmentSource = "out vec4 o_Color; void main() { o_Color = undefinedThing; }";
            Shader* b = Shader::Register(broken);
            const bool reported = !b->IsSupported() && !b->IsSupported() && Log::Count("Check/Broken") == 1;
            std::printf("%s: broken shader %s\n", kind, reported ? "reported" : "NOT reported");
            if (!reported) ++failures;
        }
        backend.Close();
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int _argc, char** _argv) {
    using namespace engine;
    GalleryOptions options;
    if (!Parse(_argc, _argv, options)) {
        std::fprintf(stderr, "usage: velmora_gallery [--seconds S] [--screenshot FILE] [--bench S] [--size WxH]\n");
        return 2;
    }
    FindAssets();
    if (options.checkShaders) return CheckShaders();
    const bool bench = options.benchSeconds > 0.0;
    DesktopBackend backend;
    BackendConfig config;
    config.width = options.width;
    config.height = options.height;
    config.title = "Velmora gallery";
    config.vsync = !bench && options.screenshot.empty();
    if (!backend.Open(config)) return 1;

    int exitCode = 0;
    {
        Engine engine(&backend);
        FindAssets();
        PhysicsWorld physics;
        AudioSystem audio;
        PrefsSystem prefs;
        PlayerPrefs::UseMemory();
        engine.AddSystem(&physics);
        engine.AddSystem(&audio);
        Renderer renderer;
        UiSystem ui;
        OverlaySystem overlay;
        engine.AddSystem(&renderer);
        engine.AddSystem(&ui);
        engine.AddSystem(&overlay);
        engine.AddSystem(&prefs);
        // The UI draws at the window's size so that text stays sharp.
        auto submit = [&renderer](const UiDrawList& _list) { renderer.SubmitUi(_list); };
        ui.SetDrawCallback(submit);
        overlay.SetDrawCallback(submit);
        engine.RegisterScene(0, velmora::BuildGalleryScene);
        if (options.scene >= 0) RegisterGameScenes(engine);
        engine.LoadScene(options.scene >= 0 ? options.scene : 0);
        if (options.percent != 100)
            Screen::SetResolution(backend.GetWindowWidth() * options.percent / 100,
                                  backend.GetWindowHeight() * options.percent / 100, false);

        const bool fixedFrames = !options.screenshot.empty();
        const double runSeconds = bench ? options.benchSeconds : options.seconds;
        const long long frames = fixedFrames && runSeconds >= 0 ? std::max(1LL, std::llround(runSeconds * 60.0)) : -1;
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        auto since = [](Clock::time_point _t) { return std::chrono::duration<double>(Clock::now() - _t).count(); };
        long long frame = 0;
        double renderSeconds = 0.0, presentSeconds = 0.0;
        Clock::time_point frameEnd = start;
        backend.Run([&](double _realDelta) {
            // Between one frame's end and the next one's start: the swap and the poll.
            if (frame > 0) presentSeconds += since(frameEnd);
            ui.SetViewSize(backend.GetWindowWidth(), backend.GetWindowHeight());
            overlay.SetViewSize(backend.GetWindowWidth(), backend.GetWindowHeight());
            const auto t0 = Clock::now();
            engine.RunFrame(fixedFrames ? 1.0 / 60.0 : _realDelta);
            renderSeconds += since(t0);
            ++frame;
            const bool last = (frames > 0 && frame >= frames) || (frames < 0 && runSeconds >= 0 && since(start) >= runSeconds);
            if (last && !options.screenshot.empty() && !renderer.SaveScreenshot(options.screenshot)) exitCode = 1;
            frameEnd = Clock::now();
            return !last && !engine.IsQuitRequested();
        });
        const double elapsed = since(start);
        const RenderStats& s = renderer.GetStats();
        if (bench)
            std::printf("gallery: frames=%lld fps=%.1f drawCalls=%d triangles=%d size=%dx%d frame=%.2fms present=%.2fms\n",
                        frame, static_cast<double>(frame) / std::max(elapsed, 1e-6), s.drawCalls, s.triangles,
                        backend.GetRenderWidth(), backend.GetRenderHeight(), renderSeconds * 1000.0 / std::max(1LL, frame),
                        presentSeconds * 1000.0 / std::max(1LL, frame));
        engine.UnloadScene();
    }
    backend.Close();
    return exitCode;
}
