// What a benchmark run of a match measures, frame by frame: the wall time of
// the frame's simulation (the frame without its render phase, which the two
// marker systems bracket), the heap allocations the frame makes, and the most
// draw calls and triangles any frame drew. Allocations are counted by the
// program's own global operator new; the first second (scene building, first
// loads) is left out of the per-frame figures. With VELMORA_TRACE_ALLOCATIONS=N
// in the environment, the stacks of the first N allocations after it are
// printed to stderr with the line.
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/scene/engine.h"

namespace engine {
class Renderer;
}

namespace velmora {

// The heap allocations made through operator new since the program started.
uint64_t GetAllocationCount();

// Records the call stacks of the next `_count` allocations (at most 64), for
// finding what allocates; where the platform cannot walk its stack, none.
void TraceAllocations(int _count);
// Keeps what was recorded and records no more.
void StopTracingAllocations();
// How many stacks are recorded; dropping those after the first `_count` lets
// the trace go on past allocations that are expected.
int GetTracedAllocationCount();
void KeepTracedAllocations(int _count);
// Writes the recorded stacks to stderr and ends the trace; returns how many.
int PrintTracedAllocations();

class MatchMeter {
public:
    // Marks where the render phase begins and ends among the engine's systems.
    class Marker : public engine::EngineSystem {
    public:
        explicit Marker(std::chrono::steady_clock::time_point& _at) : at_(_at) {}
        void Render() override { at_ = std::chrono::steady_clock::now(); }

    private:
        std::chrono::steady_clock::time_point& at_;
    };

    MatchMeter();

    Marker renderStart{renderStart_};
    Marker renderEnd{renderEnd_};

    void BeginFrame();
    void EndFrame(const engine::Renderer& _renderer);
    // "match: fps=... draw_calls=... triangles=... frame_ms=... allocs_per_frame=..."
    void Print(double _fps) const;

private:
    static constexpr long long WARM_UP_FRAMES = 60;

    std::chrono::steady_clock::time_point frameStart_, renderStart_, renderEnd_;
    uint64_t allocationsAtStart_ = 0;
    long long frames_ = 0, measuredFrames_ = 0;
    double simulationSeconds_ = 0.0;
    uint64_t allocations_ = 0;
    int maxDrawCalls_ = 0, maxTriangles_ = 0;
    int tracedAllocations_ = 0;
};

}  // namespace velmora
