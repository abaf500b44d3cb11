// Headless input: the pointer's starting place and the scripted journal.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/engine.h"

using namespace engine;

namespace {

// Polls one headless frame and hands it to Input, as the backend's loop does.
void PollFrame(HeadlessBackend& _backend) {
    InputState state;
    // Poll fills the fresh state, and BeginFrame then makes it what the Input queries report until
    // the next call.
    _backend.Poll(state);
    Input::BeginFrame(state);
}

}  // namespace

TEST(HeadlessInput, PointerStartsAtTheCentreOfTheScreen) {
    HeadlessBackend backend;
    backend.Open(BackendConfig{.width = 800, .height = 600});
    // Built after Open, so the screen size is already the backend's 800 by 600 before a frame has
    // been polled.
    Engine engine(&backend);
    EXPECT_EQ(Screen::GetWidth(), 800) << "the scene builders already see the backend's screen";
    PollFrame(backend);
    // Half of 800 by 600 is (400, 300); the pointer rests there with no button held and no touch
    // reported.
    EXPECT_EQ(Input::GetMousePosition(), Vector2(400, 300));
    EXPECT_EQ(Screen::GetWidth(), 800);
    EXPECT_EQ(Screen::GetHeight(), 600);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouchCount(), 0);
}

TEST(HeadlessInput, ScriptedTouchesReportTheirMovementSinceTheLastFrame) {
    Log::SetEcho(false);
    // Frame n starts at (n - 1) / 60 s.
    HeadlessBackend backend(InputScript::Parse("0.05 press 100 200\n"
                                               "0.1 drag 132 200\n"
                                               "0.15 release\n"));
    backend.Open(BackendConfig{.width = 1280, .height = 720});
    Engine engine(&backend);
    struct Expect {
        int frame;
        bool down, held;
        TouchPhase phase;
        Vector2 position, movement;
    };
    // Press at 0.05 s is 3/60, so it lands in frame 4; the drag at 0.1 s is 6/60, frame 7. Frames
    // 5 and 8 check that "down" and the movement last for one frame while the hold goes on.
    const Expect frames[] = {
        {4, true, true, TouchPhase::Began, {100, 200}, {0, 0}},
        {5, false, true, TouchPhase::Stationary, {100, 200}, {0, 0}},
        {7, false, true, TouchPhase::Moved, {132, 200}, {32, 0}},
        {8, false, true, TouchPhase::Stationary, {132, 200}, {0, 0}},
    };
    int frame = 0;
    for (const Expect& e : frames) {
        // Polls the frames between two rows as well, such as frame 6, because movement is measured
        // from the frame just before.
        while (frame < e.frame) {
            PollFrame(backend);
            ++frame;
        }
        EXPECT_EQ(Input::GetMouseButtonDown(0), e.down) << "frame " << e.frame;
        EXPECT_EQ(Input::GetMouseButton(0), e.held) << "frame " << e.frame;
        // Stops the test here when there is no touch, since GetTouch(0) needs one.
        ASSERT_EQ(Input::GetTouchCount(), 1) << "frame " << e.frame;
        const Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.phase, e.phase) << "frame " << e.frame;
        EXPECT_EQ(t.position, e.position) << "frame " << e.frame;
        EXPECT_EQ(t.deltaPosition, e.movement) << "frame " << e.frame << ": got (" << t.deltaPosition.x << ", "
                                                << t.deltaPosition.y << ")";
    }
    // The release at 0.15 s is 9/60, so frame 10 is the first without the touch.
    while (frame < 10) {
        PollFrame(backend);
        ++frame;
    }
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouchCount(), 0);
}
