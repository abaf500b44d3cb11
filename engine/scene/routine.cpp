/*
 * Runs coroutine routines in reusable slots and supplies the memory for their frames. An awaiter
 * records on the promise what the routine waits for; two passes compare that record with the frame
 * and time they are given and resume what is due. Resume is where routine code runs, and it ends
 * by cleaning up a routine that finished or was stopped meanwhile. A slot's generation rises at
 * each release, so older handles read as finished. An awaited routine is linked to its parent,
 * which continues when the child finishes.
 */
#include "engine/scene/routine_scheduler.h"

#include <cstdio>
#include <exception>
#include <new>

#include "engine/core/log.h"

#include "engine/scene/services.h"
#include "engine/scene/time.h"

namespace engine {

// Sits in front of every frame: the pool it came from (null: the heap) and,
// while the block is free, the next free block. Its size keeps frames aligned
// as operator new would.
struct alignas(std::max_align_t) RoutineFramePool::Header {
    RoutineFramePool* pool = nullptr;
    Header* next = nullptr;
};

namespace {

constexpr size_t kBlockStride = sizeof(RoutineFramePool::Header) + RoutineFramePool::kBlockBytes;
// Blocks lie back to back in a chunk, so this keeps the second and later headers aligned too.
static_assert(kBlockStride % alignof(std::max_align_t) == 0);

}  // namespace

RoutineFramePool::RoutineFramePool() { Grow(); }

void RoutineFramePool::Grow() {
    chunks_.push_back(std::make_unique<std::byte[]>(kBlockStride * kBlocksPerChunk));
    std::byte* chunk = chunks_.back().get();
    for (size_t i = 0; i < kBlocksPerChunk; ++i) {
        Header* block = new (chunk + i * kBlockStride) Header{this, free_};
        free_ = block;
    }
}

void* RoutineFramePool::Allocate(size_t _bytes) {
    if (_bytes > kBlockBytes) {
        if (!toldOversize_)
            Log::Info("Routine", "a routine frame is larger than a pooled block and comes from the heap");
        toldOversize_ = true;
        // The null pool tells Release to give this block back to the heap; the + 1 steps over the
        // header to the frame.
        return new (::operator new(sizeof(Header) + _bytes)) Header{nullptr, nullptr} + 1;
    }
    if (!free_) Grow();
    Header* block = free_;
    free_ = block->next;
    return block + 1;
}

void RoutineFramePool::Release(void* _frame) noexcept {
    if (!_frame) return;
    Header* block = static_cast<Header*>(_frame) - 1;
    if (!block->pool) {
        ::operator delete(block);
        return;
    }
    // The header names the pool, so a frame returns to the one it came from even if other services
    // are current by then.
    block->next = block->pool->free_;
    block->pool->free_ = block;
}

size_t RoutineFramePool::FreeCount() const {
    size_t n = 0;
    for (const Header* b = free_; b; b = b->next) ++n;
    return n;
}

void* Routine::promise_type::operator new(size_t _bytes) { return Services::Current().routineFrames.Allocate(_bytes); }

void Routine::promise_type::unhandled_exception() {
    std::fputs("[Routine] unhandled exception in a routine\n", stderr);
    std::terminate();
}

bool Routine::await_suspend(Handle _parent) {
    RoutineScheduler& s = RoutineScheduler::Current();
    int parentSlot = _parent.promise().slot;
    _parent.promise().wait = WaitKind::Child;
    Handle child = Release();
    // The child runs inside Start, up to its first wait. If it finishes there, its slot's
    // generation has already moved on and h reads as not running.
    RoutineHandle h = s.Start(nullptr, child, parentSlot);
    // A child that finished at once lets the parent run on without suspending,
    // unless the child stopped the parent: then it suspends here for good.
    bool parentStopped = parentSlot >= 0 && s.IsFinished(parentSlot, s.Generation(parentSlot));
    return h.IsRunning() || parentStopped;
}

void WaitForSeconds::await_suspend(Routine::Handle _h) const {
    auto& p = _h.promise();
    p.wait = WaitKind::Seconds;
    // Begun at time 10.0 in frame 20, a 0.5 second wait is due from 10.5, and a zero wait not
    // before a pass for frame 21.
    p.wakeTime = Time::GetTimePrecise() + seconds;
    p.waitFrame = Time::FrameCount();
}

void NextFrame::await_suspend(Routine::Handle _h) const {
    _h.promise().wait = WaitKind::NextFrame;
    _h.promise().waitFrame = Time::FrameCount();
}

void EndOfFrame::await_suspend(Routine::Handle _h) const {
    _h.promise().wait = WaitKind::EndOfFrame;
    _h.promise().waitFrame = Time::FrameCount();
}

bool RoutineHandle::IsRunning() const {
    return slot >= 0 && !RoutineScheduler::Current().IsFinished(slot, generation);
}

RoutineScheduler::RoutineScheduler() {
    slots_.reserve(kReservedSlots);
    free_.reserve(kReservedSlots);
    dueScratch_.reserve(kReservedSlots);
}

RoutineScheduler& RoutineScheduler::Current() { return Services::Current().routines; }

RoutineHandle RoutineScheduler::Start(Component* _owner, Routine::Handle _h, int _parent) {
    int slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<int>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[static_cast<size_t>(slot)];
    s.handle = _h;
    // A child belongs to its parent's owner, so it stops with it.
    s.owner = _parent >= 0 ? slots_[static_cast<size_t>(_parent)].owner : _owner;
    s.parent = _parent;
    s.child = -1;
    s.active = true;
    s.running = false;
    s.stopRequested = false;
    if (_parent >= 0) slots_[static_cast<size_t>(_parent)].child = slot;
    _h.promise().slot = slot;
    // Copied out before Resume, which can start further routines and so grow slots_, leaving s
    // dangling. If the routine finishes at once, the caller gets a handle that already reads as
    // finished.
    RoutineHandle handle{slot, s.generation};
    Resume(slot);
    return handle;
}

void RoutineScheduler::Resume(int _slot) {
    Slot* s = &slots_[static_cast<size_t>(_slot)];
    int previous = runningSlot_;
    runningSlot_ = _slot;
    s->running = true;
    s->handle.promise().wait = WaitKind::None;
    Routine::Handle h = s->handle;
    h.resume();
    s = &slots_[static_cast<size_t>(_slot)];  // the vector may have grown
    s->running = false;
    runningSlot_ = previous;
    // A stop asked for during the run is carried out now that control is back. It is tested before
    // done() so that Kill also reaches a child the routine was waiting on.
    if (s->stopRequested) Kill(_slot);
    else if (h.done()) Finish(_slot, true);
}

void RoutineScheduler::Finish(int _slot, bool _resumeParent) {
    Slot& s = slots_[static_cast<size_t>(_slot)];
    int parent = s.parent;
    s.handle.destroy();
    s.handle = {};
    s.active = false;
    s.owner = nullptr;
    // Handle {3, 7} goes stale here: slot 3 moves to generation 8, and the next routine in it is
    // given {3, 8}.
    ++s.generation;
    free_.push_back(_slot);
    if (parent < 0) return;
    // The Resume below may grow slots_, so neither s nor p may be used after it.
    Slot& p = slots_[static_cast<size_t>(parent)];
    if (p.child == _slot) p.child = -1;
    // Resume a parent that suspended on this child; one still inside its
    // await_suspend (running) carries on by itself.
    if (_resumeParent && p.active && !p.running && p.handle.promise().wait == WaitKind::Child) Resume(parent);
}

void RoutineScheduler::Kill(int _slot) {
    Slot& s = slots_[static_cast<size_t>(_slot)];
    if (!s.active) return;
    // A frame cannot be destroyed while its code is executing, so a running routine is only
    // marked, and Resume kills it once control returns.
    if (s.running) {
        s.stopRequested = true;
        return;
    }
    int child = s.child;
    s.child = -1;
    s.parent = -1;
    Finish(_slot, false);
    if (child >= 0) Kill(child);
}

void RoutineScheduler::Stop(RoutineHandle _handle) {
    if (_handle.slot < 0 || IsFinished(_handle.slot, _handle.generation)) return;
    Kill(_handle.slot);
}

// Awaited children share their parent's owner and are caught as well. A routine that stops its own
// owner runs on to its next suspension.
void RoutineScheduler::StopOwner(const Component* _owner) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].active && slots_[i].owner == _owner) Kill(static_cast<int>(i));
}

void RoutineScheduler::StopAll() {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].active) {
            // With the flag still set, Kill would only mark the routine and its frame would stay.
            // No routine may be executing when this is called.
            slots_[i].running = false;
            Kill(static_cast<int>(i));
        }
}

bool RoutineScheduler::IsRunning(RoutineHandle _handle) const { return _handle.IsRunning(); }

bool RoutineScheduler::IsFinished(int _slot, uint32_t _generation) const {
    if (_slot < 0 || static_cast<size_t>(_slot) >= slots_.size()) return true;
    const Slot& s = slots_[static_cast<size_t>(_slot)];
    // A routine marked for stopping counts as finished although its frame still exists.
    return !s.active || s.generation != _generation || s.stopRequested;
}

size_t RoutineScheduler::ActiveCount() const {
    size_t n = 0;
    for (const Slot& s : slots_) n += s.active ? 1 : 0;
    return n;
}

void RoutineScheduler::ResumeFrameWaits(int _frame, double _time) {
    size_t count = slots_.size();
    for (size_t i = 0; i < count; ++i) {
        Slot& s = slots_[i];
        if (!s.active || s.running || s.stopRequested) continue;
        const auto& p = s.handle.promise();
        if (p.waitFrame >= _frame) continue;  // suspended during this frame
        // A microsecond of tolerance absorbs the rounding of float waits and summed frames.
        bool due = (p.wait == WaitKind::NextFrame) || (p.wait == WaitKind::Seconds && _time + 1e-6 >= p.wakeTime);
        if (due) Resume(static_cast<int>(i));
    }
}

void RoutineScheduler::ResumeEndOfFrame(int _frame) {
    size_t count = slots_.size();
    // Routines that wait for the end of the frame from inside this pass resume next
    // frame; the generation keeps a routine that took over a stopped one's slot
    // during the pass from being taken for it.
    std::vector<RoutineHandle>& due = dueScratch_;
    // The member buffer is reused to avoid an allocation each frame, so a routine must not enter
    // this pass again.
    due.clear();
    for (size_t i = 0; i < count; ++i) {
        const Slot& s = slots_[i];
        // Unlike in ResumeFrameWaits, a wait begun in this same frame is already due.
        if (s.active && !s.running && !s.stopRequested && s.handle.promise().wait == WaitKind::EndOfFrame &&
            s.handle.promise().waitFrame <= _frame)
            due.push_back({static_cast<int>(i), s.generation});
    }
    for (const RoutineHandle& h : due) {
        // A routine resumed earlier in this loop may have stopped this one.
        if (IsFinished(h.slot, h.generation)) continue;
        const Slot& s = slots_[static_cast<size_t>(h.slot)];
        if (!s.running && s.handle.promise().wait == WaitKind::EndOfFrame) Resume(h.slot);
    }
}

}  // namespace engine
