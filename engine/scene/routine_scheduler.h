// Keeps every started routine, resumes them at the frame's routine points and
// stops them with their owner. Slots are reused; a generation counter keeps old
// handles from reaching a routine that took over their slot. Its lists are
// reserved for kReservedSlots routines at once, so starting routines in play
// does not grow them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/routine.h"

namespace engine {

class RoutineScheduler {
public:
    static constexpr size_t kReservedSlots = 256;

    RoutineScheduler();
    // The running engine's scheduler (its services own it).
    static RoutineScheduler& Current();

    RoutineHandle Start(Component* _owner, Routine::Handle _h, int _parent = -1);
    void Stop(RoutineHandle _handle);
    void StopOwner(const Component* _owner);
    void StopAll();
    bool IsRunning(RoutineHandle _handle) const;

    // Step 4 of the frame: routines waiting for the next frame or a timed wait.
    void ResumeFrameWaits(int _frame, double _time);
    // Step 7: routines waiting for the end of the frame.
    void ResumeEndOfFrame(int _frame);

    // For Routine::await_suspend: the slot currently running.
    int RunningSlot() const { return runningSlot_; }
    bool IsFinished(int _slot, uint32_t _generation) const;
    uint32_t Generation(int _slot) const { return slots_[static_cast<size_t>(_slot)].generation; }
    size_t ActiveCount() const;

private:
    struct Slot {
        Routine::Handle handle;
        const Component* owner = nullptr;
        uint32_t generation = 0;
        int parent = -1;
        int child = -1;
        bool active = false;
        bool running = false;
        bool stopRequested = false;
    };
    void Resume(int _slot);
    void Finish(int _slot, bool _resumeParent);
    void Kill(int _slot);

    std::vector<Slot> slots_;
    std::vector<int> free_;
    int runningSlot_ = -1;
    std::vector<RoutineHandle> dueScratch_;
};

}  // namespace engine
