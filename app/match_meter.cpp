#include "app/match_meter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/format.h"
#include "engine/render/renderer.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

void* CountedAllocation(std::size_t _size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(_size ? _size : 1);
}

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

void MatchMeter::BeginFrame() {
    frameStart_ = std::chrono::steady_clock::now();
    renderStart_ = renderEnd_ = frameStart_;
    allocationsAtStart_ = GetAllocationCount();
}

void MatchMeter::EndFrame(const engine::Renderer& _renderer) {
    const auto frameEnd = std::chrono::steady_clock::now();
    ++frames_;
    const engine::RenderStats& stats = _renderer.GetStats();
    maxDrawCalls_ = std::max(maxDrawCalls_, stats.drawCalls);
    maxTriangles_ = std::max(maxTriangles_, stats.triangles);
    if (frames_ <= WARM_UP_FRAMES) return;
    ++measuredFrames_;
    allocations_ += GetAllocationCount() - allocationsAtStart_;
    simulationSeconds_ += std::chrono::duration<double>((frameEnd - frameStart_) - (renderEnd_ - renderStart_)).count();
}

void MatchMeter::Print(double _fps) const {
    const double frames = static_cast<double>(std::max(1LL, measuredFrames_));
    std::printf("match: fps=%s draw_calls=%d triangles=%d frame_ms=%s allocs_per_frame=%s\n",
                engine::FormatNumber(_fps, "0").c_str(), maxDrawCalls_, maxTriangles_,
                engine::FormatNumber(simulationSeconds_ * 1000.0 / frames, "0.000").c_str(),
                engine::FormatNumber(static_cast<double>(allocations_) / frames, "0.0").c_str());
    std::fflush(stdout);
}

}  // namespace velmora
