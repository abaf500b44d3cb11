// Resumable routines: C++20 coroutines that run across frames on the main thread.
//
//   Routine Blink(float _period) {
//       while (true) { Toggle(); co_await WaitForSeconds(_period); }
//   }
//   handle = StartRoutine(Blink(0.5f));
//
// A routine is started by a component (Component::StartRoutine), runs at once up
// to its first wait, and is stopped when its component is destroyed or its object
// deactivated. Waits: WaitForSeconds on the scaled clock (frozen at time scale 0),
// NextFrame, EndOfFrame (both go on during a pause). `co_await` on another
// Routine runs it as a child and resumes once it has finished.
//
// Routine frames come from the running engine's RoutineFramePool, not the heap,
// so starting a routine during play allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/coroutine.h"

namespace engine {

class Component;
class RoutineScheduler;

// Fixed-size blocks for routine frames, kept on a free list. The engine's
// services own one and reserve its blocks up front; it grows by a chunk only
// when every block is in use. A frame larger than a block comes from the heap,
// with one log line the first time, so nothing breaks.
class RoutineFramePool {
public:
    // The game's routine frames are a few hundred bytes at most.
    static constexpr size_t kBlockBytes = 512;
    static constexpr size_t kBlocksPerChunk = 256;

    RoutineFramePool();
    RoutineFramePool(const RoutineFramePool&) = delete;
    RoutineFramePool& operator=(const RoutineFramePool&) = delete;

    void* Allocate(size_t _bytes);
    // Returns a frame to the pool that gave it (or to the heap).
    static void Release(void* _frame) noexcept;
    size_t FreeCount() const;

    // In front of each block (routine.cpp).
    struct Header;

private:
    void Grow();

    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    Header* free_ = nullptr;
    bool toldOversize_ = false;
};

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wakeTime = 0.0;
        int waitFrame = 0;
        int slot = -1;  // scheduler slot, once started

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(size_t _bytes);
        static void operator delete(void* _frame) noexcept { RoutineFramePool::Release(_frame); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle _h) : handle_(_h) {}
    Routine(Routine&& _o) noexcept : handle_(std::exchange(_o.handle_, {})) {}
    Routine& operator=(Routine&& _o) noexcept {
        if (this != &_o) {
            Reset();
            handle_ = std::exchange(_o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }
    bool IsValid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle _parent);
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine; stays safe to ask after the routine has ended.
struct RoutineHandle {
    int slot = -1;
    uint32_t generation = 0;
    // True while the routine has not finished and has not been stopped.
    bool IsRunning() const;
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float _seconds) : seconds(_seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle _h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle _h) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle _h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
