// Heap allocations during play, counted by the program's replacement global
// operator new (app/match_meter.cpp; the engine and the game never hook the
// allocator).
// Routines started and finished in play, log lines and the radio's calls must
// take nothing from the heap; a whole battle is measured from its second frame
// until its results hand over to the menu.
#include <gtest/gtest.h>

#include <unordered_set>

#include "app/match_meter.h"
#include "engine/core/fixed_text.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/services.h"
#include "engine/ui/ui_system.h"
#include "game/missions/game_missions.h"
#include "game/missions/radio_calls.h"
#include "game/scenes/scenes.h"
#include "tests/game_fixture.h"

using namespace gametest;

namespace {

long long Allocations() { return static_cast<long long>(velmora::GetAllocationCount()); }

// A sanitizer's runtime may keep operator new for itself; then nothing is counted.
bool CountingWorks() {
    const long long before = Allocations();
    void* volatile probe = ::operator new(16);
    ::operator delete(probe);
    return Allocations() > before;
}

#define SKIP_WITHOUT_COUNTING() \
    if (!CountingWorks()) GTEST_SKIP() << "operator new is not the counting one in this build"

// Allocations made by `_run`.
template <typename F>
long long AllocationsIn(F&& _run) {
    const long long before = Allocations();
    _run();
    return Allocations() - before;
}

class Worker : public Component {
public:
    int finished = 0;
    Routine Child(float _seconds) {
        co_await WaitForSeconds(_seconds);
        co_await NextFrame();
    }
    Routine Job(float _seconds) {
        co_await Child(_seconds);
        co_await EndOfFrame();
        ++finished;
    }
    Routine Oversized() {
        volatile char scratch[RoutineFramePool::kBlockBytes * 2] = {};
        co_await NextFrame();
        scratch[0] = 1;
        ++finished;
    }
};

struct RoutineHost {
    Engine engine;
    Worker* worker = nullptr;
    RoutineHost() {
        Log::SetEcho(false);
        engine.RegisterScene(0, [this](Scene& _s) { worker = _s.CreateObject("worker")->AddComponent<Worker>(); });
        engine.LoadScene(0);
        engine.RunFrame(1.0 / 60.0);
    }
    void Frames(int _n) {
        for (int i = 0; i < _n; ++i) engine.RunFrame(1.0 / 60.0);
    }
};

// The battle of the game's own scenes, flown by the autopilot until the
// player's aircraft is lost at `_endAfter`, drawn on the null GPU device.
struct Battle {
    InputState input;
    Engine engine;
    PhysicsWorld physics;
    AudioSystem audio;
    Renderer renderer;
    UiSystem ui;
    PrefsSystem prefs;
    Battle(float _endAfter, uint64_t _seed) {
        Log::SetEcho(false);
        Random::InitState(_seed);
        engine.AddSystem(&physics);
        engine.AddSystem(&audio);
        engine.AddSystem(&renderer);
        ui.SetDrawCallback([this](const UiDrawList& _list) { renderer.SubmitUi(_list); });
        engine.AddSystem(&ui);
        engine.AddSystem(&prefs);
        SetRunFlags({.autopilot = true, .endAfter = _endAfter});
        RegisterGameScenes(engine);
        input.screenWidth = 1280;
        input.screenHeight = 720;
        input.pointerPosition = Vector2(640, 360);
        Input::BeginFrame(input);
        engine.LoadScene(2);
    }
    ~Battle() {
        engine.UnloadScene();
        SetRunFlags({});
    }
    void Frame() {
        Input::BeginFrame(input);
        engine.RunFrame(1.0 / 60.0);
    }
    int SceneIndex() const { return engine.GetScene() ? engine.GetScene()->GetIndex() : -1; }
};

// Fills a pool at its first frame, as the match manager does: clones of an
// inactive template holding every kind of component that keeps storage.
class PoolFiller : public Component {
public:
    const GameObject* pooledTemplate = nullptr;
    std::vector<GameObject*> pool;
    void Start() override {
        for (int i = 0; i < 40; ++i) pool.push_back(GetGameObject().GetScene().Instantiate(*pooledTemplate));
    }
};

GameObject* BuildPooledTemplate(Scene& _scene) {
    GameObject* root = _scene.CreateTemplate("Pooled");
    root->SetActive(false);
    root->AddComponent<Rigidbody>();
    root->AddComponent<SphereCollider>();
    root->AddComponent<MeshFilter>(std::make_shared<Mesh>("quad"));
    root->AddComponent<MeshRenderer>();
    GameObject* effects = _scene.CreateObject("Effects", &root->GetTransform());
    ParticleSystem* smoke = effects->AddComponent<ParticleSystem>();
    smoke->maxParticles = 300;
    smoke->emissionRate = 600.0f;
    effects->AddComponent<TrailRenderer>()->maxPoints = 200;
    return root;
}

}  // namespace

TEST(Allocations, RoutinesStartedAndFinishedInPlayTakeNothingFromTheHeap) {
    SKIP_WITHOUT_COUNTING();
    RoutineHost host;
    // Far more routines over the run than are alive at once, each with a child.
    const long long made = AllocationsIn([&] {
        for (int wave = 0; wave < 20; ++wave) {
            for (int i = 0; i < 40; ++i) host.worker->StartRoutine(host.worker->Job(0.05f * static_cast<float>(i % 3)));
            host.Frames(12);
        }
    });
    EXPECT_EQ(host.worker->finished, 20 * 40);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(Services::Current().routines.ActiveCount(), 0u);
    EXPECT_EQ(Services::Current().routineFrames.FreeCount(), RoutineFramePool::kBlocksPerChunk)
        << "every frame went back to the pool";
}

TEST(Allocations, AFrameLargerThanABlockComesFromTheHeapAndSaysSoOnce) {
    SKIP_WITHOUT_COUNTING();
    RoutineHost host;
    const long long made = AllocationsIn([&] {
        host.worker->StartRoutine(host.worker->Oversized());
        host.worker->StartRoutine(host.worker->Oversized());
        host.Frames(2);
    });
    EXPECT_EQ(host.worker->finished, 2);
    EXPECT_EQ(made, 2) << "one heap frame each";
    EXPECT_EQ(Log::Count("[Routine] a routine frame is larger than a pooled block and comes from the heap"), 1);
    EXPECT_EQ(Services::Current().routineFrames.FreeCount(), RoutineFramePool::kBlocksPerChunk);
}

TEST(Allocations, LogLinesOfEveryKindTakeNothingFromTheHeap) {
    SKIP_WITHOUT_COUNTING();
    Engine engine;
    Log::SetEcho(false);
    const std::string longMessage(5000, 'm');
    const long long made = AllocationsIn([&] {
        for (int i = 0; i < 3 * static_cast<int>(LogBuffer::kKeptLines); ++i) {
            Log::Info("Mission", FixedText<64>("destroy enemies: ", i));
            Log::Raw(FixedText<80>("[GameManager] earned ", i, " credits: ", -i));
            if (i % 50 == 0) Log::Info("Tag", longMessage);
        }
    });
    EXPECT_EQ(made, 0);
    const int last = 3 * static_cast<int>(LogBuffer::kKeptLines) - 1;
    EXPECT_TRUE(Log::Contains("[Mission] destroy enemies: " + std::to_string(last)));
    EXPECT_TRUE(Log::Contains("[GameManager] earned " + std::to_string(last) + " credits: -" + std::to_string(last)));
}

// Physics lists, particles, trails and the render lists are all sized when the
// pool is filled, so enabling its members one by one in play takes nothing.
TEST(Allocations, PooledObjectsEnabledInPlayTakeNothingFromTheHeap) {
    SKIP_WITHOUT_COUNTING();
    Log::SetEcho(false);
    Engine engine;
    PhysicsWorld physics;
    engine.AddSystem(&physics);
    PoolFiller* filler = nullptr;
    engine.RegisterScene(0, [&filler](Scene& _s) {
        filler = _s.CreateObject("Pool")->AddComponent<PoolFiller>();
        filler->pooledTemplate = BuildPooledTemplate(_s);
    });
    engine.LoadScene(0);
    engine.RunFrame(1.0 / 60.0);
    ASSERT_EQ(filler->pool.size(), 40u);
    const long long made = AllocationsIn([&] {
        for (GameObject* member : filler->pool) {
            member->SetActive(true);
            engine.RunFrame(1.0 / 60.0);
        }
    });
    EXPECT_EQ(physics.GetBodyCount(), 40);
    EXPECT_EQ(physics.GetColliderCount(), 40);
    EXPECT_GT(filler->pool.back()->GetComponentInChildren<ParticleSystem>()->GetParticleCount(), 0);
    EXPECT_EQ(made, 0);
}

// The match's end sets keys the store has never held (the highest score, the
// advert flag) and saves them: into a real file, atomically, with no heap.
TEST(Allocations, SettingsSetForTheFirstTimeAndSavedToAFileTakeNothingFromTheHeap) {
    SKIP_WITHOUT_COUNTING();
    Log::SetEcho(false);
    Engine engine;
    AssetsFolder folder("alloc_settings");
    PlayerPrefs::OpenFile(folder.Path() + "/settings_of_a_long_file_name.prefs");
    PlayerPrefs::SetInt("CREDITS", 120);
    ASSERT_TRUE(PlayerPrefs::Save());
    const long long made = AllocationsIn([] {
        const char* firstTimeKeys[] = {"SHOW_AD", "HIGHEST_SCORE", "A_KEY_OF_TWENTY_NINE_LETTERS"};
        for (const char* key : firstTimeKeys) {
            PlayerPrefs::SetInt(key, 1);
            PlayerPrefs::SetInt("CREDITS", PlayerPrefs::GetInt("CREDITS") + 47);
            EXPECT_TRUE(PlayerPrefs::Save());
        }
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(PlayerPrefs::GetWriteCount(), 4);
    PlayerPrefs::Close();
}

// The radio's queue, its routine and its log line, called from a living battle.
TEST(Allocations, RadioCallsInPlayTakeNothingFromTheHeap) {
    SKIP_WITHOUT_COUNTING();
    Battle battle(-1.0f, 3);
    for (int i = 0; i < 60; ++i) battle.Frame();
    ASSERT_NE(RadioCalls::Instance, nullptr);
    RadioCalls& radio = *RadioCalls::Instance;
    const int before = Log::Count("[Radio] playing queue for ");
    long long made = 0;
    for (int call = 0; call < 6; ++call) {
        while (radio.radioCallRoutine.IsRunning()) battle.Frame();
        made += AllocationsIn([&] {
            radio.QueueRadioCall(call % 2 ? GameMissions::MissionType::escort : GameMissions::MissionType::fight,
                                 call % 3 == 0, 0);
            radio.Update();
        });
    }
    EXPECT_EQ(Log::Count("[Radio] playing queue for ") - before, 6);
    EXPECT_EQ(made, 0);
}

// Ends the count as the battle is unloaded: the scene change may allocate.
class SceneChangeWatch : public EngineSystem {
public:
    explicit SceneChangeWatch(bool& _counting) : counting_(_counting) {}
    void SceneUnloading(Scene&) override {
        counting_ = false;
        velmora::StopTracingAllocations();
    }

private:
    bool& counting_;
};

// True when a clone of the crash splash joined the scene since the last call.
// The game's rules have the splash cloned at a crash and removed later; it is
// the one thing made in play, so the frames that clone it are left out.
class SplashWatch {
public:
    bool SawNewSplash(const Scene& _scene) {
        const GameManager* gm = GameManager::Instance;
        const GameObject* splash = gm ? gm->waterSplashMedTemplate.Get() : nullptr;
        if (!splash) return false;
        bool fresh = false;
        for (const Component* c : _scene.GetComponents()) {
            const GameObject& o = c->GetGameObject();
            if (o.GetName() != splash->GetName()) continue;
            const Handle h = o.GetHandle();
            fresh |= seen_.insert((static_cast<uint64_t>(h.slot) << 32) | h.generation).second;
        }
        return fresh;
    }

private:
    std::unordered_set<uint64_t> seen_;
};

// Every frame of a seeded autopilot match, from its second frame until its
// results hand over to the menu, except the few that clone a crash splash.
TEST(Allocations, NoneFromTheSecondFrameOfABattleToTheMatchsEnd) {
    SKIP_WITHOUT_COUNTING();
    constexpr float END_AFTER = 240.0f;
    Battle battle(END_AFTER, 3);
    bool counting = false;
    SceneChangeWatch sceneChange(counting);
    battle.engine.AddSystem(&sceneChange);
    SplashWatch splashes;
    battle.Frame();
    velmora::TraceAllocations(8);
    long long made = 0;
    int frames = 0, splashFrames = 0;
    while (battle.SceneIndex() == 2 && frames < 60 * static_cast<int>(END_AFTER + 60.0f)) {
        // Once the match is over, a tap each half second moves the results on.
        battle.input.pointerHeld = GameManager::Instance && GameManager::Instance->showingResults && frames % 30 == 0;
        counting = true;
        const int traced = velmora::GetTracedAllocationCount();
        const long long before = Allocations();
        battle.Frame();
        const long long inFrame = Allocations() - before;
        ++frames;
        if (!counting) continue;
        if (splashes.SawNewSplash(*battle.engine.GetScene())) {
            ++splashFrames;
            velmora::KeepTracedAllocations(traced);
            continue;
        }
        made += inFrame;
    }
    ASSERT_EQ(battle.SceneIndex(), 1) << "the match ends and its results hand over to the menu";
    EXPECT_GE(Log::Count("[Mission] starting new mission: "), 3);
    EXPECT_GE(Log::Count("[Radio] playing queue for "), 3);
    EXPECT_GE(GetRunSummary().kills, 1);
    EXPECT_GE(splashFrames, 1) << "a match with kills has crashes";
    EXPECT_LE(splashFrames, GetRunSummary().kills + 3) << "one splash a crash: kills, the escort and the player";
    EXPECT_EQ(made, 0) << "over " << frames - splashFrames << " frames (" << splashFrames
                       << " with a splash left out); the first ones' stacks follow";
    velmora::PrintTracedAllocations();
}
