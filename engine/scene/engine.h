// The engine: owns the current scene and the services (services.h: the clock,
// the routine scheduler, input, settings, resources, the log, the render
// registries, ...), and runs one frame at a time in this order:
//   1. input (polled by the platform before RunFrame)
//   2. fixed steps: FixedUpdate of every component, then each system's FixedStep
//      (physics integrates and delivers contacts), as many 0.02 s steps as the
//      accumulated scaled time holds
//   3. Update   4. routines (next frame, timed waits)   5. LateUpdate
//   6. systems' Render (cameras, image effects, UI, overlay), on the frames the
//      target frame rate asks for: below the display's 60 a second only as often
//      as that rate allows (at 30, every other frame), while every other step
//      above and below runs every frame, so game time and the fixed step are the
//      same at any cap
//   7. end-of-frame routines
//   8. deferred destruction, a requested scene load, systems' EndFrame (settings
//      are written here, once a frame)
// Platform modules (physics, audio, render, storage) plug in as EngineSystems.
// A new engine starts from fresh services; the backend it is built on (the
// window or the headless runner) hands in its GPU device and its hooks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/scene.h"

namespace engine {

class Backend;
class Services;

class EngineSystem {
public:
    // A system that goes before the engine leaves it, so the engine never calls a freed one.
    virtual ~EngineSystem();
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*_dt*/) {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // The old scene is about to be destroyed / the new one has been built.
    virtual void SceneUnloading(Scene&) {}
    virtual void SceneLoaded(Scene&) {}
};

using SceneBuilder = std::function<void(Scene&)>;

class Engine {
public:
    // Built on `_backend` (which outlives it), the engine takes the backend's
    // GPU device and hooks; without one (tests) it has the null devices.
    explicit Engine(Backend* _backend = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;

    // The running engine; there is one at a time.
    static Engine& Get();
    static bool Exists();

    void RegisterScene(int _index, SceneBuilder _builder);
    // Loads at the end of the current frame, or at once outside a frame. Asked
    // while a scene is being swapped (from an Awake, OnDisable or OnDestroy), it
    // waits for the end of the next frame.
    void LoadScene(int _index);
    Scene* GetScene() const { return scene_.get(); }
    Services& GetServices() { return *services_; }

    void AddSystem(EngineSystem* _system);
    void RemoveSystem(EngineSystem* _system);

    // Runs one frame of `_realDelta` seconds of real time.
    void RunFrame(double _realDelta);
    int GetFixedStepsLastFrame() const { return fixedStepsLastFrame_; }
    // Whether the last frame was drawn; a window shows only drawn frames.
    bool DrewLastFrame() const { return drewLastFrame_; }
    // The next frame is drawn whatever the frame cap (a screenshot's frame).
    void DrawNextFrame() { drawNext_ = true; }

    void Quit() { quitRequested_ = true; }
    bool IsQuitRequested() const { return quitRequested_; }
    void UnloadScene();

private:
    void DoLoadScene(int _index);
    void FixedPass();
    bool IsDrawDue(double _realDelta);
    template <class Fn>
    void ForEachActive(Fn&& _fn);

    std::unique_ptr<Services> services_;
    std::unique_ptr<Scene> scene_;
    std::vector<SceneBuilder> builders_;
    std::vector<EngineSystem*> systems_;
    int pendingScene_ = -1;
    bool inFrame_ = false;
    bool loading_ = false;  // building or unloading a scene
    bool quitRequested_ = false;
    double accumulator_ = 0.0;
    int fixedStepsLastFrame_ = 0;
    // Real time since the last drawn frame; the first frame is always drawn.
    double sinceDrawn_ = 1.0e9;
    bool drewLastFrame_ = false;
    bool drawNext_ = false;
};

class SceneManager {
public:
    static void LoadScene(int _index) { Engine::Get().LoadScene(_index); }
    static int GetActiveSceneIndex();
};

}  // namespace engine
