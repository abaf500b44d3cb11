// Shared by the tools that draw pictures of the game's art (the art preview,
// the browser build's icons): opens a window of the given size, builds one
// scene in a fresh engine, steps fixed 1/60 s frames and writes the last one
// as a PNG. Needs a display (Xvfb will do).
#pragma once

#include <functional>
#include <string>

#include "engine/platform/desktop_backend.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"

namespace tools {

struct WindowShot {
    int width = 1280, height = 720;
    const char* title = "Velmora";
    long long frames = 1;  // the picture is the last of these
    std::string out;
};

// 0 when the picture was written; 1 when the window could not open or the
// file could not be written. `_stats`, when given, receives the last frame's.
inline int DrawWindowShot(const WindowShot& _shot, const std::function<void(engine::Scene&)>& _build,
                          engine::RenderStats* _stats = nullptr) {
    engine::DesktopBackend backend;
    engine::BackendConfig config;
    config.width = _shot.width;
    config.height = _shot.height;
    config.title = _shot.title;
    config.vsync = false;
    if (!backend.Open(config)) return 1;
    int exitCode = 0;
    {
        engine::Engine engine(&backend);
        engine::Renderer renderer;
        engine.AddSystem(&renderer);
        engine.RegisterScene(0, _build);
        engine.LoadScene(0);
        long long frame = 0;
        backend.Run([&](double) {
            engine.RunFrame(1.0 / 60.0);
            if (++frame == _shot.frames && !renderer.SaveScreenshot(_shot.out)) exitCode = 1;
            return frame < _shot.frames;
        });
        if (_stats) *_stats = renderer.GetStats();
        engine.UnloadScene();
    }
    backend.Close();
    return exitCode;
}

}  // namespace tools
