/*
 * Counts the program's heap allocations by replacing the global operator new, records the call
 * stacks of some of them on request, and turns the counts into per-frame figures for a benchmark.
 * Each frame is bracketed by BeginFrame and EndFrame; once the warm-up frames are over, EndFrame
 * adds up allocations and simulation time, and Print reports the averages. The tracing functions
 * share one fixed store, g_trace, which the allocation hook fills while a trace still wants
 * stacks.
 */
#include "app/match_meter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>

#if defined(__has_include) && !defined(__EMSCRIPTEN__)
#if __has_include(<execinfo.h>) && __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <execinfo.h>
#define VELMORA_CAN_TRACE 1
#endif
#endif

#include "engine/core/format.h"
#include "engine/render/renderer.h"

namespace {

// Relaxed order is enough, as only the total matters and no other data is published through it.
// The constant initial value makes it ready for allocations made by static constructors.
std::atomic<uint64_t> g_allocations{0};

// The call stacks of the allocations a trace asked for: fixed storage, filled
// from inside operator new, so recording takes nothing from the heap itself.
struct AllocationTrace {
    static constexpr int kMaxStacks = 64;
    static constexpr int kMaxDepth = 32;
    void* frames[kMaxStacks][kMaxDepth];
    int depth[kMaxStacks];
    std::size_t size[kMaxStacks];
    // Recording runs while recorded is below wanted, so 0 means off. The flag inside keeps an
    // allocation made during the stack walk from starting another one.
    int wanted = 0;
    int recorded = 0;
    bool inside = false;
};
AllocationTrace g_trace;

void RecordStack(std::size_t _size) {
#ifdef VELMORA_CAN_TRACE
    if (g_trace.recorded >= g_trace.wanted || g_trace.inside) return;
    g_trace.inside = true;
    const int slot = g_trace.recorded++;
    g_trace.size[slot] = _size;
    g_trace.depth[slot] = backtrace(g_trace.frames[slot], AllocationTrace::kMaxDepth);
    g_trace.inside = false;
#else
    (void)_size;
#endif
}

void* CountedAllocation(std::size_t _size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Tested here so that an ordinary allocation pays for one comparison and no call.
    if (g_trace.wanted > 0) RecordStack(_size);
    // malloc(0) may return null, which the callers would take for a full heap, so an empty request
    // asks for one byte.
    return std::malloc(_size ? _size : 1);
}

#ifdef VELMORA_CAN_TRACE
// One frame of a stack as "function+offset", demangled where the symbol is known.
void PrintFrame(const char* _symbol) {
    const char* open = std::strchr(_symbol, '(');
    const char* plus = open ? std::strchr(open, '+') : nullptr;
    // A symbol looks like "app(_Z3foov+0x1f) [address]". With no name between the bracket and the
    // plus there is nothing to demangle, and the line is printed whole.
    if (!open || !plus || plus == open + 1) {
        std::fprintf(stderr, "    %s\n", _symbol);
        return;
    }
    std::string mangled(open + 1, plus);
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    // Names that are not mangled, such as main, give a non-zero status and are printed as they
    // are.
    std::fprintf(stderr, "    %s %s\n", status == 0 && name ? name : mangled.c_str(), plus);
    // The demangler allocates its result with malloc, so it is released with free; null on failure
    // is fine.
    std::free(name);
}
#endif

}  // namespace

// The program's heap, counted: every plain new goes through here.
void* operator new(std::size_t _size) {
    if (void* p = CountedAllocation(_size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t _size) {
    if (void* p = CountedAllocation(_size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms hand a null from malloc on to the caller, where the plain forms above throw.
void* operator new(std::size_t _size, const std::nothrow_t&) noexcept { return CountedAllocation(_size); }
void* operator new[](std::size_t _size, const std::nothrow_t&) noexcept { return CountedAllocation(_size); }
void operator delete(void* _p) noexcept { std::free(_p); }
void operator delete[](void* _p) noexcept { std::free(_p); }
void operator delete(void* _p, std::size_t) noexcept { std::free(_p); }
void operator delete[](void* _p, std::size_t) noexcept { std::free(_p); }
void operator delete(void* _p, const std::nothrow_t&) noexcept { std::free(_p); }
void operator delete[](void* _p, const std::nothrow_t&) noexcept { std::free(_p); }

namespace velmora {

uint64_t GetAllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

// Starts afresh and drops earlier stacks. The count is held to the storage: -1 becomes 0, 1000
// becomes 64.
void TraceAllocations(int _count) {
    g_trace.recorded = 0;
    g_trace.wanted = std::clamp(_count, 0, AllocationTrace::kMaxStacks);
}

// Lowering the goal to what is already there ends the recording but keeps the stacks for printing.
void StopTracingAllocations() { g_trace.wanted = g_trace.recorded; }

int GetTracedAllocationCount() { return g_trace.recorded; }

// Drops the latest stacks and can never add any. Keeping 2 of 5 frees three slots, which later
// allocations fill if the trace still wants them.
void KeepTracedAllocations(int _count) { g_trace.recorded = std::clamp(_count, 0, g_trace.recorded); }

int PrintTracedAllocations() {
    const int recorded = g_trace.recorded;
    // Switched off before printing, because PrintFrame builds strings and would otherwise record
    // its own allocations.
    g_trace.wanted = 0;
#ifdef VELMORA_CAN_TRACE
    for (int i = 0; i < recorded; ++i) {
        std::fprintf(stderr, "allocation %d of %zu bytes:\n", i + 1, g_trace.size[i]);
        char** symbols = backtrace_symbols(g_trace.frames[i], g_trace.depth[i]);
        // The first two frames are this hook and operator new.
        for (int f = 2; symbols && f < g_trace.depth[i]; ++f) PrintFrame(symbols[f]);
        // All the strings of one stack lie in a single block, so one free releases them.
        std::free(symbols);
    }
#endif
    return recorded;
}

void MatchMeter::BeginFrame() {
    frameStart_ = std::chrono::steady_clock::now();
    // Equal marks make the rendering time zero for a frame in which they are not moved.
    renderStart_ = renderEnd_ = frameStart_;
    allocationsAtStart_ = GetAllocationCount();
}

void MatchMeter::EndFrame(const engine::Renderer& _renderer) {
    // Taken first, so the bookkeeping below does not count towards the frame.
    const auto frameEnd = std::chrono::steady_clock::now();
    ++frames_;
    const engine::RenderStats& stats = _renderer.GetStats();
    // The maxima include the warm-up frames; the time and allocation sums below do not.
    maxDrawCalls_ = std::max(maxDrawCalls_, stats.drawCalls);
    maxTriangles_ = std::max(maxTriangles_, stats.triangles);
    // Started at the end of the last warm-up frame, so the first stacks come from what runs right
    // after it.
    if (frames_ == WARM_UP_FRAMES) TraceAllocations(tracedAllocations_);
    if (frames_ <= WARM_UP_FRAMES) return;
    ++measuredFrames_;
    allocations_ += GetAllocationCount() - allocationsAtStart_;
    // The frame without its rendering: 16 ms with 10 ms of rendering adds 6 ms.
    simulationSeconds_ += std::chrono::duration<double>((frameEnd - frameStart_) - (renderEnd_ - renderStart_)).count();
}

// VELMORA_TRACE_ALLOCATIONS=N prints the stacks of the first N allocations
// after the warm-up, with the benchmark's line: where a frame allocates.
MatchMeter::MatchMeter() {
    // Text that is not a number reads as 0, which leaves tracing off.
    if (const char* traced = std::getenv("VELMORA_TRACE_ALLOCATIONS")) tracedAllocations_ = std::atoi(traced);
}

void MatchMeter::Print(double _fps) const {
    if (tracedAllocations_ > 0) PrintTracedAllocations();
    // At least 1, so a run that ends during the warm-up prints zeros and does not divide by zero.
    const double frames = static_cast<double>(std::max(1LL, measuredFrames_));
    std::printf("match: fps=%s draw_calls=%d triangles=%d frame_ms=%s allocs_per_frame=%s\n",
                engine::FormatNumber(_fps, "0").c_str(), maxDrawCalls_, maxTriangles_,
                engine::FormatNumber(simulationSeconds_ * 1000.0 / frames, "0.000").c_str(),
                engine::FormatNumber(static_cast<double>(allocations_) / frames, "0.0").c_str());
    std::fflush(stdout);
}

}  // namespace velmora
