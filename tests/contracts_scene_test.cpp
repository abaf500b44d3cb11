// The frame loop's promises that are easy to break by one character: a Start
// that disables its component, next-frame waits begun inside Update, stopping a
// routine that awaits another, timed waits and delayed destroys around a pause.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"

using namespace engine;

namespace {

using Calls = std::vector<std::string>;

// Writes "<step>@<frame>" for every step it is given, and runs an optional hook in Start.
class Probe : public Component {
public:
    // Has to be set before the probe's first step, since Note writes through it without a check.
    // The list it points to is declared ahead of the engine in each test, so it is destroyed after
    // it.
    Calls* log = nullptr;
    std::function<void(Probe&)> onStart;
    std::function<void(Probe&)> onUpdate;

    // The note comes before the hook, so a hook that disables the component logs "Start" first and
    // "OnDisable" second.
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }

    // Stamps the frame being counted at the moment of the call, so a call made between frames 1
    // and 2 still reads "@1".
    void Note(const std::string& _what) { log->push_back(_what + "@" + std::to_string(Time::FrameCount())); }

    // The tag is taken by value because a coroutine keeps its own copy of such parameters across
    // the wait; a reference would dangle once the caller's temporary string is gone.
    Routine NextFrameThenNote(std::string _tag) {
        co_await NextFrame();
        Note(_tag);
    }
    Routine WaitThenNote(float _seconds, std::string _tag) {
        co_await WaitForSeconds(_seconds);
        Note(_tag);
    }
    // The parent stays suspended until the child has finished, so "child" is logged before
    // "parent".
    Routine AwaitChild(float _childSeconds) {
        co_await WaitThenNote(_childSeconds, "child");
        Note("parent");
    }
    Routine EndOfFrameThenNote() {
        co_await EndOfFrame();
        Note("eof");
    }
    // co_return is what makes this a coroutine although it never waits.
    Routine NoteAtOnce() {
        Note("r.child");
        co_return;
    }
    // The shared "r." prefix lets one Take("r.") collect the notes of parent and child in their
    // order.
    Routine AwaitInstantChild() {
        co_await NoteAtOnce();
        Note("r.after");
        co_await NextFrame();
        Note("r.next");
    }
};

// Holds a reference to any object, to see what a clone makes of it.
class Holder : public Component {
public:
    Ref<GameObject> held;
};

// One scene with one probe; the time scale is put back whatever a test left.
struct World {
    // Declared before the engine, so it outlives the engine's teardown and probes can still log
    // during it.
    Calls calls;
    Engine engine;
    Probe* probe = nullptr;
    GameObject* object = nullptr;

    // Builds and loads scene 0; tests use `probe` right after construction, before running a
    // frame. `_setUp` is captured by copy because the registered function is kept beyond this
    // argument's lifetime.
    explicit World(const std::function<void(Probe&)>& _setUp = {}) {
        Log::SetEcho(false);
        engine.RegisterScene(0, [this, _setUp](Scene& _s) {
            object = _s.CreateObject("probe");
            probe = object->AddComponent<Probe>();
            probe->log = &calls;
            if (_setUp) _setUp(*probe);
        });
        engine.LoadScene(0);
    }
    ~World() { Time::SetTimeScale(1.0f); }
    void Frames(int _n, double _dt = 1.0 / 60.0) {
        for (int i = 0; i < _n; ++i) engine.RunFrame(_dt);
    }
    // Empties the log while returning it, so the next check sees nothing from before this call.
    Calls Take() { return std::exchange(calls, {}); }
    // The calls since the last Take that begin with `_tag`.
    Calls Take(const std::string& _tag) {
        Calls tagged;
        // Goes through the plain Take, so calls without the tag are dropped too, not kept for
        // later. The rfind from position 0 can match only at the start, which makes it a prefix
        // test.
        for (const std::string& c : Take())
            if (c.rfind(_tag, 0) == 0) tagged.push_back(c);
        return tagged;
    }
};

}  // namespace

TEST(FrameContracts, ComponentDisabledInItsStartGetsNoStep) {
    // A first frame of 1/60 s runs no fixed step, one of 0.02 s runs one before Update.
    for (double firstFrame : {1.0 / 60.0, 0.02}) {
        World w([](Probe& _p) { _p.onStart = [](Probe& _self) { _self.SetEnabled(false); }; });
        w.Frames(1, firstFrame);
        // Three more frames show that the disabled component stays silent later as well as in the
        // frame of its Start.
        w.Frames(3);
        EXPECT_EQ(w.Take(), (Calls{"Start@1", "OnDisable@1"})) << "first frame of " << firstFrame << " s";
    }
}

TEST(FrameContracts, NextFrameWaitBegunInUpdateResumesTheFrameAfter) {
    World w;
    w.probe->onUpdate = [](Probe& _p) {
        _p.StartRoutine(_p.NextFrameThenNote("resumed"));
        // Clears itself to run once; otherwise frame 2's Update would begin a second wait and
        // "resumed@3" would be logged too.
        _p.onUpdate = nullptr;
    };
    w.Frames(3);
    EXPECT_EQ(w.Take("resumed"), Calls{"resumed@2"}) << "begun in frame 1's Update, it resumes in frame 2";
}

TEST(FrameContracts, StoppingAParentRoutineStopsTheChildItAwaits) {
    World w;
    w.Frames(1);
    RoutineHandle parent = w.probe->StartRoutine(w.probe->AwaitChild(0.1f));
    // Two frames are about 0.033 s of the child's 0.1 s, so it is still waiting when the parent is
    // stopped. The 30 frames run afterwards would be ample for it to wake if it had survived.
    w.Frames(2);
    w.probe->StopRoutine(parent);
    EXPECT_FALSE(parent.IsRunning());
    w.Take();
    w.Frames(30);
    EXPECT_EQ(w.Take("child"), Calls{}) << "the child went on after its parent was stopped";
}

TEST(FrameContracts, TimedWaitsCountOnlyScaledTimeWhereverThePauseFalls) {
    struct Case {
        const char* name;
        int pausedBefore;  // frames paused before the wait begins
        int pausedDuring;  // frames paused after it has begun
    };
    const Case cases[] = {
        {"no pause", 0, 0},
        {"a pause that ended before the wait began", 30, 0},
        {"a pause during the wait", 0, 30},
        {"both", 45, 20},
    };
    for (const Case& c : cases) {
        World w;
        w.Frames(1);
        Time::SetTimeScale(0.0f);
        w.Frames(c.pausedBefore);
        Time::SetTimeScale(1.0f);
        // 0.1 s from a frame boundary: due after exactly six running frames.
        w.probe->StartRoutine(w.probe->WaitThenNote(0.1f, "woke"));
        // Paused frames are counted as well, so the expected wake frame adds them. In the case
        // "both", the wait begins at frame 1 + 45 = 46 and ends at 46 + 6 + 20 = 72.
        const int begun = Time::FrameCount();
        w.Take();
        w.Frames(2);
        Time::SetTimeScale(0.0f);
        w.Frames(c.pausedDuring);
        Time::SetTimeScale(1.0f);
        // With the two frames before the pause this makes five running frames, one short of the
        // six that 0.1 s takes; the single frame further down is the sixth.
        w.Frames(3);
        EXPECT_EQ(w.Take("woke"), Calls{}) << c.name << ": woke before 0.1 s of game time had passed";
        w.Frames(1);
        EXPECT_EQ(w.Take("woke"), Calls{"woke@" + std::to_string(begun + 6 + c.pausedDuring)}) << c.name;
    }
}

TEST(FrameContracts, DelayedDestroyCountsOnlyScaledTime) {
    World w;
    w.Frames(1);
    // Held as a Ref because it turns false once the object is destroyed, where a raw pointer would
    // tell nothing.
    Ref<GameObject> target = w.engine.GetScene()->CreateObject("target");
    w.engine.GetScene()->Destroy(target.Get(), 0.25f);
    Time::SetTimeScale(0.0f);
    w.Frames(60);
    EXPECT_TRUE(target) << "a second of pause counted towards a 0.25 s delay";
    Time::SetTimeScale(1.0f);
    // At 1/60 s a frame, 0.25 s is 15 frames. The check after 14 proves it does not go early, and
    // the two frames after that leave one spare for rounding.
    w.Frames(14);
    EXPECT_TRUE(target) << "gone after 14 of the 15 frames of its delay";
    w.Frames(2);
    EXPECT_FALSE(target) << "still there after its delay of game time";
}

TEST(FrameContracts, DestroyWithNoDelayGoesAtTheEndOfThatFrameEvenWhilePaused) {
    for (float scale : {1.0f, 0.0f}) {
        World w;
        w.Frames(1);
        Ref<GameObject> target = w.engine.GetScene()->CreateObject("target");
        // The destroy is asked from inside Update, so the paused case also relies on Update being
        // called at time scale 0.
        w.probe->onUpdate = [&](Probe& _p) {
            _p.GetGameObject().GetScene().Destroy(target.Get());
            _p.onUpdate = nullptr;
        };
        Time::SetTimeScale(scale);
        w.Frames(1);
        EXPECT_FALSE(target) << "at time scale " << scale << ", a destroy asked in a frame outlived it";
    }
}

TEST(FrameContracts, EndOfFrameWaitsResumeAfterTheLateStep) {
    World w;
    w.probe->onUpdate = [](Probe& _p) {
        _p.StartRoutine(_p.EndOfFrameThenNote());
        _p.onUpdate = nullptr;
    };
    w.Frames(1);
    // No "FixedUpdate" is expected, as a first frame of 1/60 s is too short for a fixed step.
    EXPECT_EQ(w.Take(), (Calls{"Start@1", "Update@1", "LateUpdate@1", "eof@1"}));
}

TEST(FrameContracts, AwaitingAChildThatEndsAtOnceRunsOnWithoutAFrame) {
    World w;
    w.Frames(1);
    // Started after frame 1 has ended, so "@1" on the first two notes means both were written
    // before frame 2 was counted. Only the NextFrame wait moves the last note to frame 2.
    w.probe->StartRoutine(w.probe->AwaitInstantChild());
    w.Frames(2);
    EXPECT_EQ(w.Take("r."), (Calls{"r.child@1", "r.after@1", "r.next@2"}));
}

TEST(FrameContracts, ANegativeTimeScaleStopsTheClockInsteadOfRunningItBack) {
    World w;
    // Moves the clock away from zero first; otherwise a clock merely kept from going below zero
    // would pass too.
    w.Frames(6);
    const float before = Time::GetTime();
    Time::SetTimeScale(-1.0f);
    EXPECT_EQ(Time::GetTimeScale(), 0.0f);
    w.Frames(6);
    EXPECT_EQ(Time::GetTime(), before) << "the game clock moved under a negative time scale";
}

TEST(SceneContracts, AChildOfAnInactiveParentStaysAsleepUntilTheParentWakes) {
    // A log of its own, so the calls of World's main probe do not mix with those of the child.
    Calls calls;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    World w([&](Probe& _p) {
        Scene& s = _p.GetGameObject().GetScene();
        parent = s.CreateObject("parent", nullptr, false);
        child = s.CreateObject("child", &parent->GetTransform());
        child->AddComponent<Probe>()->log = &calls;
    });
    w.Frames(3);
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_EQ(calls, Calls{}) << "a component under an inactive parent ran";
    parent->SetActive(true);
    w.Frames(1);
    EXPECT_TRUE(child->IsActiveInHierarchy());
    // Start comes in the waking frame, not at load. The fixed step in frame 4 needs time carried
    // over from earlier frames, since 1/60 s alone does not reach one.
    EXPECT_EQ(calls, (Calls{"Start@4", "FixedUpdate@4", "Update@4", "LateUpdate@4"}));
}

TEST(SceneContracts, ASearchByTagFindsOnlyActiveObjects) {
    World w;
    GameObject* raft = w.engine.GetScene()->CreateObject("raft", nullptr, false);
    raft->SetTag("Raft");
    EXPECT_EQ(w.engine.GetScene()->FindWithTag("Raft"), nullptr);
    EXPECT_EQ(w.engine.GetScene()->Find("raft"), raft) << "a search by name finds inactive objects too";
    raft->SetActive(true);
    EXPECT_EQ(w.engine.GetScene()->FindWithTag("Raft"), raft);
}

// A clone has to redirect references that point inside the template to the matching parts of the
// copy. If it matched them by slot alone, the dead reference to `gone` would be taken for the new
// part in the same slot.
TEST(SceneContracts, ACloneKeepsADeadReferenceDeadWhenItsSlotWasReusedInsideTheTemplate) {
    World w;
    Scene& scene = *w.engine.GetScene();
    GameObject* gone = scene.CreateObject("gone");
    GameObject* model = scene.CreateTemplate("model");
    model->AddComponent<Holder>()->held = gone;
    scene.Destroy(gone);
    // The destroy is carried out at the end of a frame, so the slot is not free until this one has
    // run; making the part earlier would give it another slot.
    w.Frames(1);
    // The freed slot goes to the next object made, here a part of the template.
    scene.CreateObject("part", &model->GetTransform());
    GameObject* copy = scene.Instantiate(*model);
    EXPECT_FALSE(copy->GetComponent<Holder>()->held) << "the copy's reference to a destroyed object came alive";
}
