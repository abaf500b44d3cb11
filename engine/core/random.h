// The one shared random generator of the game (a PCG32 stream).
// Float ranges include both bounds; integer ranges exclude the upper bound and
// return the lower one when both are equal. Seeded once per run so that a run
// with a given seed repeats to the bit.
#pragma once

#include <cstdint>

namespace engine {

// The generator's state (the engine's services hold the shared one).
struct RandomGenerator {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;

    uint32_t Next();
    void Seed(uint64_t _seed);
};

class Random {
public:
    static void InitState(uint64_t _seed);
    // A float in [_min, _max], both included.
    static float Range(float _min, float _max);
    // An integer in [_min, _max), upper bound excluded; _min when they are equal.
    static int Range(int _min, int _max);
    // A float in [0, 1], both included.
    static float Value();
    static uint32_t NextUInt();
};

}  // namespace engine
