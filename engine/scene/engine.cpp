/*
 * Runs the frame loop and swaps scenes for the one engine that may exist at a time. RunFrame moves
 * the clock first, so the Time functions, which read that same clock, agree for all components and
 * systems it then calls. Scene changes go through LoadScene, where inFrame_ and loading_ decide
 * between acting at once and leaving the index in pendingScene_ for the end of a frame.
 */
#include "engine/scene/engine.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/backend.h"
#include "engine/render/gpu_device.h"
#include "engine/scene/routine_scheduler.h"
#include "engine/scene/services.h"
#include "engine/scene/time.h"
#include "engine/storage/player_prefs.h"

namespace engine {

namespace {

// Looked up on each call and not kept, because every engine brings its own services.
Clock& TheClock() { return Services::Current().clock; }

Engine* g_engine = nullptr;

}  // namespace

// ---- Time and Application --------------------------------------------------

float Time::DeltaTime() { return TheClock().inFixedStep ? FIXED_DELTA_TIME : TheClock().deltaTime; }
float Time::UnscaledDeltaTime() { return TheClock().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return FIXED_DELTA_TIME; }
float Time::GetTime() { return static_cast<float>(TheClock().time); }
double Time::GetTimePrecise() { return TheClock().time; }
float Time::GetUnscaledTime() { return static_cast<float>(TheClock().unscaledTime); }
float Time::GetFixedTime() { return static_cast<float>(TheClock().fixedTime); }
float Time::GetTimeScale() { return TheClock().timeScale; }
// A negative scale counts as 0, so game time never runs backwards. A change made during a frame
// reaches deltaTime in the next RunFrame.
void Time::SetTimeScale(float _scale) { TheClock().timeScale = _scale < 0.0f ? 0.0f : _scale; }
int Time::FrameCount() { return TheClock().frameCount; }
bool Time::InFixedStep() { return TheClock().inFixedStep; }

int Application::GetTargetFrameRate() { return TheClock().targetFrameRate; }
void Application::SetTargetFrameRate(int _fps) { TheClock().targetFrameRate = _fps; }
bool Application::IsMobilePlatform() { return TheClock().mobile; }
void Application::SetMobilePlatform(bool _mobile) { TheClock().mobile = _mobile; }
void Application::OpenURL(const char* _url) {
    if (Backend* backend = Services::Current().backend) backend->OpenURL(_url);
    else Log::Info("Application", std::string("open url ") + _url);
}

int SceneManager::GetActiveSceneIndex() {
    Scene* s = Engine::Get().GetScene();
    return s ? s->GetIndex() : -1;
}

// ---- Engine ----------------------------------------------------------------

EngineSystem::~EngineSystem() {
    // A system that outlives the engine finds g_engine null here and has nothing to leave.
    if (g_engine) g_engine->RemoveSystem(this);
}

Engine::Engine(Backend* _backend) : services_(std::make_unique<Services>()) {
    assert(!g_engine && "one engine at a time");
    // Whether lines reach stderr is the program's choice, not engine state.
    services_->log.echo = Log::IsEchoing();
    Services::MakeCurrent(services_.get());
    g_engine = this;
    if (_backend) {
        services_->backend = _backend;
        services_->SetGpu(_backend->CreateGpuDevice());
        services_->clock.mobile = _backend->IsMobile();
        _backend->PublishScreen();
    }
}

Engine::~Engine() {
    // The scene goes first, while the services and g_engine still stand, so callbacks run by the
    // unload can reach both.
    UnloadScene();
    services_->routines.StopAll();
    // Changes made since the last frame's end are written before the store goes.
    PlayerPrefs::Close();
    services_->Shutdown();
    g_engine = nullptr;
    Services::MakeCurrent(nullptr);
}

Engine& Engine::Get() {
    assert(g_engine);
    return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

void Engine::RegisterScene(int _index, SceneBuilder _builder) {
    if (_index < 0) return;
    // Skipped indexes become empty builders, which DoLoadScene treats as unregistered: registering
    // 3 first leaves 0 to 2 empty. Registering an index again replaces its builder.
    if (static_cast<size_t>(_index) >= builders_.size()) builders_.resize(static_cast<size_t>(_index) + 1);
    builders_[static_cast<size_t>(_index)] = std::move(_builder);
}

// The engine doesn't own systems and calls them in the order added. Don't add or remove one from
// inside a system callback: the loops over systems_ hold iterators that either change can
// invalidate.
void Engine::AddSystem(EngineSystem* _system) { systems_.push_back(_system); }

void Engine::RemoveSystem(EngineSystem* _system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), _system), systems_.end());
}

void Engine::LoadScene(int _index) {
    // Only one request is kept, so the last one asked wins.
    if (inFrame_ || loading_) pendingScene_ = _index;
    else DoLoadScene(_index);
}

void Engine::UnloadScene() {
    if (!scene_) return;
    // Makes a LoadScene from an unload callback wait. The old value is restored, not cleared,
    // because DoLoadScene calls this with the flag already set and still has to build.
    bool wasLoading = std::exchange(loading_, true);
    for (EngineSystem* s : systems_) s->SceneUnloading(*scene_);
    scene_->Unload();
    scene_.reset();
    loading_ = wasLoading;
}

void Engine::DoLoadScene(int _index) {
    // An unknown index is refused before the unload, so the current scene stays.
    if (_index < 0 || static_cast<size_t>(_index) >= builders_.size() || !builders_[static_cast<size_t>(_index)]) {
        Log::Info("Engine", "no scene with index " + std::to_string(_index));
        return;
    }
    // The scenes' own callbacks run inside; a load they ask for must not free
    // the scene that is calling them.
    loading_ = true;
    UnloadScene();
    // Cleared before the build, so a load the new scene asks for while being built is kept.
    pendingScene_ = -1;  // asked by the scene just discarded
    scene_ = std::make_unique<Scene>(_index);
    scene_->BeginBuild();
    builders_[static_cast<size_t>(_index)](*scene_);
    scene_->EndBuild();
    for (EngineSystem* s : systems_) s->SceneLoaded(*scene_);
    loading_ = false;
}

template <class Fn>
void Engine::ForEachActive(Fn&& _fn) {
    // The count is taken first: components added during the pass run next pass.
    const std::vector<Component*>& list = scene_->GetComponents();
    // Components are reached by index because an addition may reallocate the list. The list must
    // not shrink during a pass, or the count would run past its end.
    size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c->IsActiveAndEnabled()) continue;
        // Start runs once, just before the component's first callback, whichever pass comes first.
        // It may disable its own component, so the state is checked again before the callback.
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            if (!c->IsActiveAndEnabled()) continue;
        }
        _fn(c);
    }
}

// While inFixedStep is set, DeltaTime returns the fixed step. The fixed time moves on last, so
// code in the step sees the time at which the step began.
void Engine::FixedPass() {
    Clock& clock = TheClock();
    clock.inFixedStep = true;
    ForEachActive([](Component* c) { c->FixedUpdate(); });
    for (EngineSystem* s : systems_) s->FixedStep(Time::FIXED_DELTA_TIME);
    clock.fixedTime += Time::FIXED_DELTA_TIME;
    clock.inFixedStep = false;
}

// Frames come at the display's rate; a lower target draws a frame once its
// share of real time has gone by. A quarter of a 60 Hz frame of slack keeps a
// slightly short frame from pushing the draw a whole frame later.
bool Engine::IsDrawDue(double _realDelta) {
    constexpr int kDisplayRate = 60;
    constexpr double kSlack = 0.25 / kDisplayRate;
    sinceDrawn_ += _realDelta;
    const int target = TheClock().targetFrameRate;
    // At a target of 30, one 60 Hz frame gives 0.0167 + 0.0042 = 0.0208, short of 0.0333, and the
    // second is due. A target of 45 needs 0.0222, so it also draws every other frame. Time beyond
    // the share is dropped, not carried over.
    const bool due = drawNext_ || target <= 0 || target >= kDisplayRate || sinceDrawn_ + kSlack >= 1.0 / target;
    if (due) sinceDrawn_ = 0.0;
    drawNext_ = false;
    return due;
}

void Engine::RunFrame(double _realDelta) {
    Clock& clock = TheClock();
    inFrame_ = true;
    drewLastFrame_ = false;
    ++clock.frameCount;
    clock.unscaledDeltaTime = static_cast<float>(_realDelta);
    clock.unscaledTime += _realDelta;
    // The cap keeps a long stall from causing a flood of fixed steps; unscaled time still gets the
    // full delta.
    double capped = std::min(_realDelta, static_cast<double>(Time::MAXIMUM_DELTA_TIME));
    double scaled = capped * clock.timeScale;
    clock.deltaTime = static_cast<float>(scaled);
    clock.time += scaled;

    for (EngineSystem* s : systems_) s->BeginFrame();
    RoutineScheduler& routines = services_->routines;
    fixedStepsLastFrame_ = 0;
    if (scene_) {
        // A tiny tolerance keeps 0.1 s of 1/60 s frames from yielding 4 steps, not 5.
        accumulator_ += scaled;
        // What is left over carries to the next frame: 0.05 s of scaled time runs two 0.02 s steps
        // and keeps 0.01 s.
        while (accumulator_ + 1e-9 >= Time::FIXED_DELTA_TIME) {
            accumulator_ -= Time::FIXED_DELTA_TIME;
            FixedPass();
            ++fixedStepsLastFrame_;
        }
        // The tolerance can take the last step slightly early and leave a tiny negative rest,
        // which is dropped.
        if (accumulator_ < 0.0) accumulator_ = 0.0;

        ForEachActive([](Component* c) { c->Update(); });
        routines.ResumeFrameWaits(clock.frameCount, clock.time);
        ForEachActive([](Component* c) { c->LateUpdate(); });
        drewLastFrame_ = IsDrawDue(_realDelta);
        if (drewLastFrame_)
            for (EngineSystem* s : systems_) s->Render();
        // Runs even when the frame wasn't drawn, so end-of-frame routines don't depend on the
        // frame cap.
        routines.ResumeEndOfFrame(clock.frameCount);
        // Destroyed objects are freed only after every pass, since the passes walk raw component
        // pointers.
        scene_->FlushDestroyed();
    }
    // Lowered before the load and EndFrame, so a LoadScene called from a system's EndFrame acts at
    // once.
    inFrame_ = false;
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Cleared here as well because DoLoadScene returns early on an unknown index, which would
        // otherwise be tried again every frame.
        pendingScene_ = -1;
        // The new scene starts without the old one's leftover fixed-step time.
        accumulator_ = 0.0;
        DoLoadScene(index);
    }
    for (EngineSystem* s : systems_) s->EndFrame();
}

}  // namespace engine
