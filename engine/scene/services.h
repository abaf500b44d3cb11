// The engine's services: every piece of state the engine's modules keep between
// calls, in one object that the running Engine owns. The clock, the routine
// scheduler, input and the screen, the stored settings, resources, the log, the
// random generator, the render registries (shaders, render settings, the
// render-texture pool, the live renderers, the GPU device), the game's font
// and the engine systems in use (renderer, physics, audio, UI, overlay).
//
// The static facades the game calls (Time, Input, Screen, PlayerPrefs,
// Resources, Log, Random, RenderSettings, Shader, ...) all forward to
// Services::Current(): the running engine's services, so a new Engine starts
// from fresh state. Outside any engine (tools and tests of a single module)
// they reach a standby set that lives as long as the program.
//
// The parts that need a device or a file are made on first use; the backend
// hands its GPU device in before the first frame (SetGpu). Only the interned
// shader parameter names are shared by all engines: ids are cached in
// function statics, and the name table only ever grows.
#pragma once

#include <memory>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/scene/routine_scheduler.h"
#include "engine/scene/time.h"

namespace engine {

class Backend;
class GpuDevice;
class Font;
class Renderer;
class PhysicsWorld;
class AudioSystem;
class AudioListener;
class UiSystem;
class OverlaySystem;
struct OverlayPass;
struct PrefsStore;
struct ResourceCache;
struct RenderRegistry;

class Services {
public:
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The running engine's services, or the standby set outside an engine.
    static Services& Current();
    // Engine side: `_services` becomes current (nullptr: the standby set).
    static void MakeCurrent(Services* _services);

    PrefsStore& Prefs();
    ResourceCache& Resources();
    RenderRegistry& Render();
    // The backend's device, or a null device when none was handed in.
    GpuDevice& Gpu();
    void SetGpu(std::unique_ptr<GpuDevice> _device);
    Font& DefaultFont();
    // Frees what holds GPU objects, then the device, while these services are
    // still current (so each release reaches the device that made it).
    void Shutdown();

    LogBuffer log;
    RandomGenerator random;
    Clock clock;
    // Before the scheduler, so the frames it still holds go back before the pool.
    RoutineFramePool routineFrames;
    RoutineScheduler routines;
    InputHub input;
    // The machine the engine runs on; nullptr outside a backend (tests).
    Backend* backend = nullptr;

    // The systems in use: each sets itself here as it is made, and clears
    // itself as it goes.
    Renderer* renderer = nullptr;
    PhysicsWorld* physics = nullptr;
    AudioSystem* audio = nullptr;
    AudioListener* listener = nullptr;
    UiSystem* ui = nullptr;
    OverlaySystem* overlay = nullptr;
    OverlayPass* guiPass = nullptr;  // set only while OnGUI calls run

private:
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<ResourceCache> resources_;
    // The device goes last: the registries and the font release through it.
    std::unique_ptr<GpuDevice> gpu_;
    std::unique_ptr<RenderRegistry> render_;
    std::unique_ptr<Font> font_;
};

}  // namespace engine
