// The frame loop: lifecycle order, fixed steps, routines and scene loading, and the
// checked references between objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"

using namespace engine;

namespace {

// Records every lifecycle call as "<name>.<step>".
class Recorder : public Component {
public:
    // The list is borrowed and must outlive the component, since OnDestroy still writes to it.
    Recorder(std::vector<std::string>* _log, std::string _name) : log_(_log), name_(std::move(_name)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    // The hook runs after the note, so whatever it causes is recorded behind this component's own
    // "Update".
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    std::function<void()> onUpdate;

private:
    void Note(const char* _step) { log_->push_back(name_ + "." + _step); }
    std::vector<std::string>* log_;
    std::string name_;
};

// Scene 0 is whatever the test puts in `build`; scene 1 is a fixed second scene to switch to. The
// registered lambda captures `this`, so a harness must stay where it was made.
struct Harness {
    // Declared before the engine, which records OnDestroy calls into them as it goes.
    std::vector<std::string> calls;
    std::function<void(Scene&)> build;
    Engine engine;

    Harness() {
        Log::SetEcho(false);
        // `build` is read when the scene loads, not now, so a test can set it after construction.
        // Left unset, scene 0 is simply empty.
        engine.RegisterScene(0, [this](Scene& _s) {
            if (build) build(_s);
        });
        engine.RegisterScene(1, [](Scene& _s) { _s.CreateObject("second scene"); });
    }
    void Load() { engine.LoadScene(0); }
    void Frame(double _dt = 1.0 / 60.0) { engine.RunFrame(_dt); }
    Scene& GetScene() { return *engine.GetScene(); }
    // The calls recorded since the last Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

// Has no behaviour; it only serves as a target for references.
class Part : public Component {};

// A component with a reference of every shape the game uses.
class Wiring : public Component {
public:
    // Puts references inside a struct inside a vector, so rewiring a clone must reach deeper than
    // the component's direct members.
    struct Barrel {
        Ref<Transform> muzzle;
        Ref<Part> flash;
    };
    Ref<GameObject> root;
    Ref<Wiring> self;
    Ref<Transform> child;
    Ref<Part> grandchildPart;
    std::vector<Ref<Transform>> parts;
    std::vector<Barrel> barrels;
    // These two point at objects that are not part of the template and must keep their targets
    // when it is cloned.
    Ref<GameObject> outside;
    Ref<Part> outsidePart;
};

// A hand-written copy that goes through temporaries and assignments, and grows a vector.
class HandCopied : public Component {
public:
    // Declaring the copy constructor below removes the implicit default one, which AddComponent
    // without arguments needs.
    HandCopied() = default;
    // The references start empty and are assigned afterwards, and push_back moves earlier elements
    // to new addresses as the vector grows. Rewiring therefore cannot count on references being
    // copy-constructed in place or staying at one address during the copy.
    HandCopied(const HandCopied& _other) : Component(_other) {
        Ref<Part> scratch = _other.part;
        part = scratch;
        for (const Ref<Part>& p : _other.parts) parts.push_back(p);
    }
    Ref<Part> part;
    std::vector<Ref<Part>> parts;
};

}  // namespace

TEST(Lifecycle, SceneObjectsWakeInCreationOrderAfterTheBuild) {
    Harness h;
    h.build = [&](Scene& _s) {
        GameObject* a = _s.CreateObject("a");
        a->AddComponent<Recorder>(&h.calls, "a");
        // A marker between the two components: it comes first in the result, which shows that
        // AddComponent does not wake anything while the scene is being built.
        h.calls.push_back("built");
        _s.CreateObject("b")->AddComponent<Recorder>(&h.calls, "b");
    };
    h.Load();
    EXPECT_EQ(h.Take(), (Calls{"built", "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    // 1/60 s is less than the 0.02 s fixed step: no FixedUpdate in the first frame.
    h.Frame();
    // Start comes directly before each component's own first Update, not in a pass of its own,
    // while LateUpdate waits until all updates are done.
    EXPECT_EQ(h.Take(), (Calls{"a.Start", "a.Update", "b.Start", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    // The accumulated time is now 2/60 = 0.033 s, enough for one fixed step, which runs before the
    // updates.
    h.Frame();
    EXPECT_EQ(h.Take(), (Calls{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                               "b.LateUpdate"}));
}

TEST(Lifecycle, InactiveObjectWakesOnFirstActivationAndStartsBeforeItsFirstStep) {
    Harness h;
    GameObject* pooled = nullptr;
    h.build = [&](Scene& _s) {
        // The last argument makes the object inactive from the start; the null parent puts it at
        // the top level.
        pooled = _s.CreateObject("pooled", nullptr, false);
        pooled->AddComponent<Recorder>(&h.calls, "p");
    };
    h.Load();
    h.Frame();
    EXPECT_TRUE(h.Take().empty()) << "an inactive object must not wake";
    // Added to an inactive object later: still waits for activation.
    pooled->AddComponent<Recorder>(&h.calls, "q");
    EXPECT_TRUE(h.Take().empty());
    // Waking happens inside this call. Each component gets Awake and OnEnable together, in the
    // order they were added.
    pooled->SetActive(true);
    EXPECT_EQ(h.Take(), (Calls{"p.Awake", "p.OnEnable", "q.Awake", "q.OnEnable"}));
    h.Frame();
    Calls c = h.Take();
    // Guards the index below. Only the first call matters here, since this second frame also has a
    // fixed step due and Start must still precede it.
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[0], "p.Start") << "Start comes before the first FixedUpdate or Update";
    pooled->SetActive(false);
    EXPECT_EQ(h.Take(), (Calls{"p.OnDisable", "q.OnDisable"}));
    pooled->SetActive(true);
    EXPECT_EQ(h.Take(), (Calls{"p.OnEnable", "q.OnEnable"})) << "Awake runs only once";
}

TEST(Lifecycle, ComponentDisabledMidFrameSkipsItsUpdate) {
    Harness h;
    Recorder* second = nullptr;
    h.build = [&](Scene& _s) {
        Recorder* first = _s.CreateObject("a")->AddComponent<Recorder>(&h.calls, "a");
        second = _s.CreateObject("b")->AddComponent<Recorder>(&h.calls, "b");
        // "a" was created first, so its Update runs while "b" is still waiting for its turn in the
        // same pass.
        first->onUpdate = [&] { second->SetEnabled(false); };
    };
    h.Load();
    h.Take();
    h.Frame();
    // OnDisable comes at once, inside a's Update. "b" gets no Start either, because that would
    // have come with the Update it lost.
    EXPECT_EQ(h.Take(), (Calls{"a.Start", "a.Update", "b.OnDisable", "a.LateUpdate"}));
}

TEST(Lifecycle, UnloadDisablesEverythingBeforeDestroying) {
    Harness h;
    h.build = [&](Scene& _s) {
        _s.CreateObject("a")->AddComponent<Recorder>(&h.calls, "a");
        _s.CreateObject("b")->AddComponent<Recorder>(&h.calls, "b");
    };
    h.Load();
    h.Frame();
    h.Take();
    // Outside a running frame the scene is replaced before this call returns.
    h.engine.LoadScene(1);
    // Two full passes: every component is disabled before the first is destroyed, so an OnDisable
    // can still use the other objects.
    EXPECT_EQ(h.Take(), (Calls{"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}));
    EXPECT_NE(h.GetScene().Find("second scene"), nullptr);
}

TEST(Templates, CloneUnderParentAndAtTopLevel) {
    Harness h;
    GameObject* tmpl = nullptr;
    GameObject* parent = nullptr;
    h.build = [&](Scene& _s) {
        tmpl = _s.CreateTemplate("Bullet");
        tmpl->SetTag("Bullet");
        tmpl->AddComponent<Recorder>(&h.calls, "t");
        // Parenting an object to the template makes it part of the template, so it does not wake
        // and is copied with it.
        GameObject* child = _s.CreateObject("tracer", &tmpl->GetTransform());
        child->GetTransform().SetLocalPosition({0, 0, 2});
        parent = _s.CreateObject("pool");
        parent->GetTransform().SetPosition({100, 0, 0});
    };
    h.Load();
    EXPECT_TRUE(h.Take().empty()) << "templates never wake";
    // The clone wakes before the call returns, unlike objects made during a scene build.
    GameObject* clone = h.GetScene().Instantiate(*tmpl, &parent->GetTransform());
    EXPECT_EQ(h.Take(), (Calls{"t.Awake", "t.OnEnable"}));
    EXPECT_EQ(clone->GetTag(), "Bullet");
    ASSERT_EQ(clone->GetTransform().GetChildCount(), 1);
    // Local positions are kept under the new parent: (100, 0, 0) + (0, 0, 2) = (100, 0, 2).
    EXPECT_EQ(clone->GetTransform().GetChild(0)->GetPosition(), Vector3(100, 0, 2));
    // This overload takes a world pose and no parent.
    GameObject* top = h.GetScene().Instantiate(*tmpl, Vector3(0, 5, 0), Quaternion::identity());
    EXPECT_EQ(top->GetTransform().GetParent(), nullptr);
    EXPECT_EQ(top->GetTransform().GetPosition(), Vector3(0, 5, 0));
    EXPECT_EQ(tmpl->GetTransform().GetChildCount(), 1) << "cloning must not touch the template";
}

// The step is 0.02 s and the rest carries over. At 1/60 s the sums before stepping are 0.0167,
// 0.0333, 0.03, 0.0267, 0.0233 and 0.02, giving 0 steps and then 1 each time. The sixth frame
// lands exactly on the boundary: 0.1 s is five steps.
TEST(FixedStep, StepCountFollowsTheAccumulator) {
    struct Case {
        std::vector<double> frames;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {{1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60}, {0, 1, 1, 1, 1, 1}},
        {{0.02, 0.02, 0.05}, {1, 1, 2}},
        {{0.01, 0.01, 0.01}, {0, 1, 0}},
        // A long hitch is capped at 1/3 s: 16 steps, not 50.
        {{1.0}, {16}},
    };
    for (const Case& c : cases) {
        // A new harness for each row, so no leftover time comes in from the row before.
        Harness h;
        h.build = [](Scene& _s) { _s.CreateObject("x"); };
        h.Load();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            h.Frame(c.frames[i]);
            EXPECT_EQ(h.engine.GetFixedStepsLastFrame(), c.steps[i]) << "frame " << i;
        }
    }
}

TEST(FixedStep, TimeScaleZeroStopsFixedStepsAndScaledTime) {
    Harness h;
    h.build = [](Scene& _s) { _s.CreateObject("x"); };
    h.Load();
    // The time scale is set through a static call and not on the harness, so the test puts it back
    // to 1 at the end.
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) h.Frame();
    EXPECT_EQ(Time::GetTime(), 0.0f);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    // Unscaled time goes on during a pause, while the scaled delta is exactly zero.
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_EQ(h.engine.GetFixedStepsLastFrame(), 0);
    Time::SetTimeScale(1.0f);
}

// ---- routines ----------------------------------------------------------------

namespace {

// Every line carries the frame number at which the body reached it, so the tests can check when a
// wait ended and not only that it did.
class RoutineHost : public Component {
public:
    // Must be set before a routine is started, since the bodies write to it before their first
    // wait.
    std::vector<std::string>* log = nullptr;
    // The tag is taken by value because the coroutine keeps its own copy of a value parameter
    // across waits; a reference to a temporary would dangle after the first one.
    Routine WaitThen(float _seconds, std::string _tag) {
        log->push_back(_tag + ".begin@" + std::to_string(Time::FrameCount()));
        co_await WaitForSeconds(_seconds);
        log->push_back(_tag + ".end@" + std::to_string(Time::FrameCount()));
    }
    Routine NextThenEnd() {
        log->push_back("n.begin@" + std::to_string(Time::FrameCount()));
        co_await NextFrame();
        log->push_back("n.next@" + std::to_string(Time::FrameCount()));
        // Resumes in the same frame that ended the NextFrame wait, only later in it.
        co_await EndOfFrame();
        log->push_back("n.eof@" + std::to_string(Time::FrameCount()));
    }
    Routine Parent() {
        log->push_back("parent.begin");
        // Awaiting a routine runs it as a child, and this body goes on once the child has
        // finished.
        co_await WaitThen(0.05f, "child");
        log->push_back("parent.end@" + std::to_string(Time::FrameCount()));
    }
    Routine LoadSceneThenGoOn() {
        co_await NextFrame();
        // Only asks for the scene. The body and its component must stay alive until the frame is
        // over, which the two lines logged after it show.
        SceneManager::LoadScene(1);
        log->push_back("after load request");
        co_await EndOfFrame();
        log->push_back("end of frame still in old scene");
    }
};

// A loaded scene with one routine host that records into the harness.
struct RoutineHarness : Harness {
    RoutineHost* host = nullptr;
    RoutineHarness() {
        // Set before Load, because the host is created while the scene is built; its log can be
        // connected only after that.
        build = [this](Scene& _s) { host = _s.CreateObject("h")->AddComponent<RoutineHost>(); };
        Load();
        host->log = &calls;
    }
};

}  // namespace

TEST(Routines, StartRunsAtOnceToTheFirstWaitAndTimedWaitsFollowScaledTime) {
    RoutineHarness h;
    RoutineHost* host = h.host;
    // Moves the clock to 1/60 s and the frame count to 1 before the routine begins.
    h.Frame();  // frame 1
    RoutineHandle handle = host->StartRoutine(host->WaitThen(0.1f, "w"));
    // The first part of the body has already run when StartRoutine returns.
    EXPECT_EQ(h.Take(), (Calls{"w.begin@1"}));
    EXPECT_TRUE(handle.IsRunning());
    // 0.1 s from t = 1/60 s: due once time reaches 7/60 s, at frame 7.
    for (int i = 0; i < 5; ++i) h.Frame();
    EXPECT_TRUE(h.Take().empty());
    // Frames 2 to 6 passed without a sound; this is the seventh, where 1/60 + 0.1 = 7/60 s is
    // reached.
    h.Frame();
    EXPECT_EQ(h.Take(), (Calls{"w.end@7"}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST(Routines, TimeScaleZeroFreezesOnlyTimedWaits) {
    RoutineHarness h;
    RoutineHost* host = h.host;
    h.Frame();
    // Started at 1/60 s, so it is due at 4/60 s of scaled time.
    host->StartRoutine(host->WaitThen(0.05f, "w"));
    host->StartRoutine(host->NextThenEnd());
    h.Take();
    Time::SetTimeScale(0.0f);
    // Frames 2 to 31 pass without moving scaled time.
    for (int i = 0; i < 30; ++i) h.Frame();
    EXPECT_EQ(h.Take(), (Calls{"n.next@2", "n.eof@2"})) << "next-frame and end-of-frame waits go on during a pause";
    Time::SetTimeScale(1.0f);
    // Frames 32, 33 and 34 supply the three missing sixtieths, so the timed wait ends at frame 34.
    for (int i = 0; i < 3; ++i) h.Frame();
    EXPECT_EQ(h.Take(), (Calls{"w.end@34"}));
}

TEST(Routines, StoppedWithTheirComponentOrObject) {
    RoutineHarness h;
    RoutineHost* host = h.host;
    RoutineHandle a = host->StartRoutine(host->WaitThen(0.05f, "a"));
    // Deactivating the object stops its routines for good: activating it again below does not
    // bring "a" back.
    host->GetGameObject().SetActive(false);
    EXPECT_FALSE(a.IsRunning());
    host->GetGameObject().SetActive(true);
    RoutineHandle b = host->StartRoutine(host->WaitThen(0.05f, "b"));
    host->StopRoutine(b);
    EXPECT_FALSE(b.IsRunning());
    RoutineHandle c = host->StartRoutine(host->WaitThen(0.05f, "c"));
    // The host is destroyed with its scene, so `host` must not be used from here on. The handle
    // can still be asked and reports that its routine is gone.
    h.engine.LoadScene(1);
    EXPECT_FALSE(c.IsRunning());
    // Ten frames are 0.167 s, well past each 0.05 s wait, so a routine that survived would have
    // logged its end.
    for (int i = 0; i < 10; ++i) h.Frame();
    EXPECT_EQ(h.Take(), (Calls{"a.begin@0", "b.begin@0", "c.begin@0"}));
}

TEST(Routines, AwaitingARoutineWaitsForItToFinish) {
    RoutineHarness h;
    RoutineHost* host = h.host;
    h.Frame();
    RoutineHandle p = host->StartRoutine(host->Parent());
    for (int i = 0; i < 5; ++i) h.Frame();
    // Both bodies run to the child's wait at once in frame 1. The wait of 0.05 s is three frames,
    // and the parent resumes in the very frame in which the child ends.
    EXPECT_EQ(h.Take(), (Calls{"parent.begin", "child.begin@1", "child.end@4", "parent.end@4"}));
    EXPECT_FALSE(p.IsRunning());
}

TEST(Routines, SceneLoadAskedInsideARoutineHappensAtTheEndOfTheFrame) {
    RoutineHarness h;
    RoutineHost* host = h.host;
    host->StartRoutine(host->LoadSceneThenGoOn());
    // One frame does it all in order: the NextFrame wait ends, the load is requested, the
    // end-of-frame wait resumes in the old scene, and then the scenes are swapped.
    h.Frame();
    EXPECT_EQ(h.Take(), (Calls{"after load request", "end of frame still in old scene"}));
    EXPECT_EQ(h.GetScene().GetIndex(), 1);
}

// ---- changes made while the frame runs ------------------------------------------

TEST(Destruction, ChildWithALaterDestroyGoesOnceWithItsParent) {
    Harness h;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    h.build = [&](Scene& _s) {
        parent = _s.CreateObject("parent");
        child = _s.CreateObject("child", &parent->GetTransform());
        child->AddComponent<Recorder>(&h.calls, "c");
    };
    h.Load();
    h.Frame();
    h.Take();
    // Sets a destroy for later; the parent's own destroy below takes the child along first, at the
    // end of the next frame.
    h.GetScene().Destroy(child, 0.5f);
    h.GetScene().Destroy(parent);
    h.Frame();
    EXPECT_EQ(h.Take().back(), "c.OnDestroy");
    // Sixty frames are one second, enough to pass the moment at which the child's delayed destroy
    // falls due.
    for (int i = 0; i < 60; ++i) h.Frame();
    EXPECT_TRUE(h.Take().empty()) << "the child's own later destroy must find it gone";
    EXPECT_EQ(h.GetScene().GetObjectCount(), 0u);
}

namespace {

// Asks for another scene from its Awake, as a screen that skips itself would.
class LoadsOnAwake : public Component {
public:
    explicit LoadsOnAwake(int _next) : next_(_next) {}
    // Runs in the middle of the wake-up pass that LoadScene itself started, so the request comes
    // while that scene is still being set up.
    void Awake() override { SceneManager::LoadScene(next_); }

private:
    int next_;
};

}  // namespace

TEST(SceneLoad, AskedWhileAnotherSceneWakesWaitsForTheEndOfAFrame) {
    Harness h;
    h.engine.RegisterScene(2, [&](Scene& _s) {
        // Created first, so the request is made before "after" has woken; its wake-up must still
        // be completed.
        _s.CreateObject("skipper")->AddComponent<LoadsOnAwake>(1);
        _s.CreateObject("after")->AddComponent<Recorder>(&h.calls, "after");
    });
    h.engine.LoadScene(2);
    ASSERT_EQ(h.GetScene().GetIndex(), 2) << "the scene being built must not be swapped out under its own wake-up";
    EXPECT_EQ(h.Take(), (Calls{"after.Awake", "after.OnEnable"}));
    // The waiting request is carried out at the end of this frame.
    h.Frame();
    EXPECT_EQ(h.GetScene().GetIndex(), 1);
}

namespace {

class StopsFromChild : public Component {
public:
    std::vector<std::string>* log = nullptr;
    Routine Child() {
        log->push_back("child");
        // Stops every routine of this object, including the one running this line and the parent
        // awaiting it.
        GetGameObject().SetActive(false);
        // Makes the function a coroutine although it has no wait, so it runs to its end without
        // ever suspending for a later frame.
        co_return;
    }
    Routine Parent() {
        // The child finishes normally right after stopping everything, and that finish must not
        // resume the parent.
        co_await Child();
        log->push_back("parent went on after being stopped");
    }
};

}  // namespace

TEST(Routines, ParentStoppedByItsChildGoesNoFurther) {
    Harness h;
    StopsFromChild* host = nullptr;
    h.build = [&](Scene& _s) { host = _s.CreateObject("h")->AddComponent<StopsFromChild>(); };
    h.Load();
    host->log = &h.calls;
    // All of it happens inside this call, so the handle that comes back already belongs to a
    // stopped routine.
    RoutineHandle p = host->StartRoutine(host->Parent());
    EXPECT_FALSE(p.IsRunning());
    for (int i = 0; i < 3; ++i) h.Frame();
    EXPECT_EQ(h.Take(), (Calls{"child"}));
}

namespace {

// Makes things from its OnDisable, as a component that leaves a marker behind would.
class MakesOnDisable : public Component {
public:
    explicit MakesOnDisable(std::vector<std::string>* _log) : log_(_log) {}
    // Called while the engine is going through this object's components or the scene's objects, so
    // the additions change the very lists being walked.
    void OnDisable() override {
        // Enough new objects and components that the scene's lists must grow.
        for (int i = 0; i < 64; ++i) {
            GetGameObject().GetScene().CreateObject("left behind");
            GetGameObject().AddComponent<Component>();
        }
        // Made last and woken at once, so its Awake and OnEnable are recorded inside this
        // callback.
        GetGameObject().GetScene().CreateObject("marker")->AddComponent<Recorder>(log_, "m");
    }

private:
    std::vector<std::string>* log_;
};

}  // namespace

TEST(Lifecycle, CallbacksThatCreateObjectsMidPassAreSafe) {
    Harness h;
    GameObject* maker = nullptr;
    h.build = [&](Scene& _s) {
        maker = _s.CreateObject("maker");
        maker->AddComponent<MakesOnDisable>(&h.calls);
        // Placed behind the maker to show that the pass goes on to the next component after the
        // lists have grown.
        maker->AddComponent<Recorder>(&h.calls, "after");
    };
    h.Load();
    h.Take();
    maker->SetActive(false);
    EXPECT_EQ(h.Take(), (Calls{"m.Awake", "m.OnEnable", "after.OnDisable"}));
    maker->SetActive(true);
    h.Take();
    // The unload disables the maker a second time, which makes a second marker while the scene is
    // being taken down.
    h.engine.LoadScene(1);
    Calls c = h.Take();
    // One marker dates from the SetActive(false) above and one from the unload itself; each must
    // be destroyed exactly once.
    EXPECT_EQ(std::count(c.begin(), c.end(), "m.OnDestroy"), 2) << "objects made during the unload go with it";
}

namespace {

// Two routines that meet at the end of the frame: the first to get there stops
// the other and starts a third, which waits for the end of the frame itself.
class EndOfFrameSwap : public Component {
public:
    std::vector<std::string>* log = nullptr;
    // Filled in by the test after both routines have started. That is early enough, because they
    // are read only after the end-of-frame wait.
    RoutineHandle handles[2];
    Routine Meet(int _self) {
        co_await EndOfFrame();
        // The two routines are numbered 0 and 1, so 1 - _self is the other one.
        RoutineHandle other = handles[1 - _self];
        // Covers a partner that has already ended, in which case there is nothing to stop and no
        // third routine is started.
        if (!other.IsRunning()) co_return;
        StopRoutine(other);
        // Adds an end-of-frame wait during the pass that is serving those waits. Resumed in that
        // same pass, it would log frame 2 instead of 3.
        StartRoutine(Late());
    }
    Routine Late() {
        co_await EndOfFrame();
        log->push_back("late@" + std::to_string(Time::FrameCount()));
    }
};

}  // namespace

TEST(Routines, EndOfFrameWaitStartedInThatPassResumesNextFrame) {
    Harness h;
    EndOfFrameSwap* host = nullptr;
    h.build = [&](Scene& _s) { host = _s.CreateObject("h")->AddComponent<EndOfFrameSwap>(); };
    h.Load();
    host->log = &h.calls;
    h.Frame();  // frame 1
    host->handles[0] = host->StartRoutine(host->Meet(0));
    host->handles[1] = host->StartRoutine(host->Meet(1));
    h.Frame();  // frame 2: the two meet; the third takes the stopped one's place
    h.Frame();
    EXPECT_EQ(h.Take(), (Calls{"late@3"}));
}

TEST(Templates, SearchReachesComponentsBelowTheTemplateRoot) {
    Harness h;
    GameObject* tmpl = nullptr;
    h.build = [&](Scene& _s) {
        tmpl = _s.CreateTemplate("Aircraft");
        GameObject* wing = _s.CreateObject("wing", &tmpl->GetTransform());
        // Two levels down, so a search that looked only at direct children would miss it.
        _s.CreateObject("aileron", &wing->GetTransform())->AddComponent<Recorder>(&h.calls, "aileron");
    };
    h.Load();
    EXPECT_NE(tmpl->GetComponentInChildren<Recorder>(), nullptr) << "a template is searched whole, as its clones are";
    std::vector<Recorder*> all;
    // Fills the caller's list; the single entry also shows that nothing is found twice.
    tmpl->GetComponentsInChildren(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST(EngineSystems, ASystemThatGoesFirstLeavesTheEngine) {
    // Counts finished frames in an integer that belongs to the test, so the count can be read
    // after the system is gone.
    struct Counting : EngineSystem {
        int* frames;
        explicit Counting(int* _frames) : frames(_frames) {}
        void EndFrame() override { ++*frames; }
    };
    Harness h;
    h.build = [](Scene& _s) { _s.CreateObject("x"); };
    h.Load();
    int frames = 0;
    {
        // Destroyed at the end of this inner block while the engine lives on. The test makes no
        // call to remove it, so the system's own destruction has to take it off the engine's list.
        Counting system(&frames);
        h.engine.AddSystem(&system);
        h.Frame();
    }
    // The engine must not reach the destroyed system.
    h.Frame();
    EXPECT_EQ(frames, 1);
}

// ---- Checked references ------------------------------------------------------

TEST(Handles, ReadEmptyOnceTheTargetIsDestroyedAndAReusedSlotDoesNotRevive) {
    Harness h;
    // No build function is set, so the scene starts empty and the objects below are made in a
    // running scene.
    h.Load();
    Scene& s = h.GetScene();
    GameObject* ship = s.CreateObject("ship");
    GameObject* mast = s.CreateObject("mast", &ship->GetTransform());
    Ref<GameObject> shipRef = ship;
    Ref<Transform> mastRef = &mast->GetTransform();
    Ref<Part> partRef = mast->AddComponent<Part>();
    EXPECT_EQ(shipRef.Get(), ship);
    EXPECT_EQ(mastRef.Get(), &mast->GetTransform());

    // Read now, because the handles cannot be asked for once their owners are destroyed.
    const std::vector<uint32_t> freedSlots = {ship->GetHandle().slot, mast->GetHandle().slot, partRef->GetHandle().slot};
    // Only the ship is named; the mast and its component must follow from the parenting.
    s.Destroy(ship);
    EXPECT_TRUE(shipRef) << "destruction waits for the end of the frame";
    h.Frame();
    EXPECT_FALSE(shipRef);
    EXPECT_FALSE(mastRef) << "children go with their parent";
    EXPECT_FALSE(partRef) << "components go with their object";
    EXPECT_EQ(partRef, nullptr);

    // The freed slots are taken again; the old references must stay empty.
    std::vector<Ref<GameObject>> fresh;
    std::vector<uint32_t> takenSlots;
    // Gives sixteen slots, objects and components together, so the three freed ones have room to
    // turn up again.
    for (int i = 0; i < 8; ++i) {
        GameObject* o = s.CreateObject("fresh");
        takenSlots.push_back(o->GetHandle().slot);
        takenSlots.push_back(o->AddComponent<Part>()->GetHandle().slot);
        fresh.push_back(o);
    }
    // Without this check the ones below could pass simply because no slot had been taken again.
    for (uint32_t slot : freedSlots)
        ASSERT_NE(std::find(takenSlots.begin(), takenSlots.end(), slot), takenSlots.end()) << "slot " << slot << " not reused";
    EXPECT_FALSE(shipRef);
    EXPECT_FALSE(mastRef);
    EXPECT_FALSE(partRef);
    // The new references share slots with the empty old ones, so a slot number alone cannot decide
    // whether a reference is alive.
    for (const Ref<GameObject>& f : fresh) EXPECT_TRUE(f);
}

TEST(Handles, APooledObjectDeactivatedStaysAliveAndUnloadEmptiesAll) {
    Harness h;
    // Filled inside the build function, through the captured references, and read after the load.
    Ref<GameObject> pooled, tmpl;
    Ref<Part> pooledPart, templatePart;
    h.build = [&](Scene& _s) {
        GameObject* o = _s.CreateObject("enemy");
        pooled = o;
        pooledPart = o->AddComponent<Part>();
        GameObject* t = _s.CreateTemplate("bullet");
        tmpl = t;
        templatePart = t->AddComponent<Part>();
    };
    h.Load();
    // Pooling only switches an object off; its references must stay valid so that it can be used
    // again.
    pooled->SetActive(false);
    h.Frame();
    ASSERT_TRUE(pooled);
    EXPECT_TRUE(pooledPart);
    EXPECT_FALSE(pooled->IsActiveSelf());
    EXPECT_TRUE(tmpl) << "a template is alive though never active";

    // Empties the scene directly. The Scene object itself remains and can still be asked for its
    // live count, which must include no template either.
    h.GetScene().Unload();
    EXPECT_FALSE(pooled);
    EXPECT_FALSE(pooledPart);
    EXPECT_FALSE(tmpl);
    EXPECT_FALSE(templatePart);
    EXPECT_EQ(h.GetScene().GetHandles().GetLiveCount(), 0u);
}

// Every reference inside the template lands in the clone, whatever its shape and depth;
// references to the world outside stay where they were.
TEST(Handles, ACloneIsWiredToItselfAndKeepsOutsideReferences) {
    Harness h;
    GameObject* tmpl = nullptr;
    GameObject* world = nullptr;
    Part* worldPart = nullptr;
    h.build = [&](Scene& _s) {
        world = _s.CreateObject("world");
        worldPart = world->AddComponent<Part>();
        tmpl = _s.CreateTemplate("Aircraft");
        GameObject* wing = _s.CreateObject("wing", &tmpl->GetTransform());
        GameObject* tip = _s.CreateObject("tip", &wing->GetTransform());
        Part* tipPart = tip->AddComponent<Part>();
        Wiring* w = tmpl->AddComponent<Wiring>();
        w->root = tmpl;
        w->self = w;
        w->child = &wing->GetTransform();
        w->grandchildPart = tipPart;
        // Covers a child, a grandchild and the root itself in one list.
        w->parts = {&wing->GetTransform(), &tip->GetTransform(), &tmpl->GetTransform()};
        // The second barrel has no flash; an empty reference must stay empty in the clone.
        w->barrels = {{&tip->GetTransform(), tipPart}, {&wing->GetTransform(), nullptr}};
        w->outside = world;
        w->outsidePart = worldPart;
        // Sits on a child and points deeper into the tree, so rewiring must cover components below
        // the root as well.
        HandCopied* hand = wing->AddComponent<HandCopied>();
        hand->part = tipPart;
        // Five entries make the vector grow more than once in the hand-written copy.
        hand->parts = {tipPart, tipPart, tipPart, tipPart, tipPart};
    };
    h.Load();
    const Wiring& original = *tmpl->GetComponent<Wiring>();
    GameObject* clone = h.GetScene().Instantiate(*tmpl);
    const Wiring& w = *clone->GetComponent<Wiring>();
    Transform* wing = clone->GetTransform().Find("wing");
    Transform* tip = clone->GetTransform().Find("wing/tip");
    // Both pointers are used below, so the test has to stop here if the copied hierarchy is
    // incomplete.
    ASSERT_TRUE(wing && tip);
    Part* tipPart = tip->GetGameObject().GetComponent<Part>();

    EXPECT_EQ(w.root.Get(), clone);
    EXPECT_EQ(w.self.Get(), &w);
    EXPECT_EQ(w.child.Get(), wing);
    EXPECT_EQ(w.grandchildPart.Get(), tipPart);
    ASSERT_EQ(w.parts.size(), 3u);
    EXPECT_EQ(w.parts[0].Get(), wing);
    EXPECT_EQ(w.parts[1].Get(), tip);
    EXPECT_EQ(w.parts[2].Get(), &clone->GetTransform());
    ASSERT_EQ(w.barrels.size(), 2u);
    EXPECT_EQ(w.barrels[0].muzzle.Get(), tip);
    EXPECT_EQ(w.barrels[0].flash.Get(), tipPart);
    EXPECT_EQ(w.barrels[1].muzzle.Get(), wing);
    EXPECT_FALSE(w.barrels[1].flash);
    // The world object was not copied, so the clone must point at the same one as the template.
    EXPECT_EQ(w.outside.Get(), world);
    EXPECT_EQ(w.outsidePart.Get(), worldPart);
    const HandCopied& hand = *wing->GetGameObject().GetComponent<HandCopied>();
    EXPECT_EQ(hand.part.Get(), tipPart);
    ASSERT_EQ(hand.parts.size(), 5u);
    for (const Ref<Part>& p : hand.parts) EXPECT_EQ(p.Get(), tipPart);

    // Wiring the clone must not write back into what it was copied from.
    EXPECT_EQ(original.root.Get(), tmpl) << "the template keeps its own wiring";
    EXPECT_EQ(original.self.Get(), &original);

    // A clone of a clone is wired to itself too, and the first clone does not move.
    GameObject* second = h.GetScene().Instantiate(*clone);
    EXPECT_EQ(second->GetComponent<Wiring>()->root.Get(), second);
    // The first clone served as the source this time and must still point at itself, not at the
    // second.
    EXPECT_EQ(w.root.Get(), clone);
}
