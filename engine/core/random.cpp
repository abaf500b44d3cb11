/*
 * Draws every value from the one generator held by the current services, so floats and integers
 * advance the same sequence. InitState restarts it, and results repeat only if the same calls
 * follow in the same order. An integer range may use up several draws.
 */
#include "engine/core/random.h"

#include "engine/scene/services.h"

namespace engine {

namespace {

RandomGenerator& Generator() { return Services::Current().random; }

}  // namespace

uint32_t RandomGenerator::Next() {
    uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask keeps the left shift at 0 when rot is 0; shifting by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

void RandomGenerator::Seed(uint64_t _seed) {
    state = 0;
    // An odd increment lets the state pass through all 2^64 values before it repeats.
    inc = (_seed << 1u) | 1u;
    Next();
    state += 0x853c49e6748fea9bULL ^ _seed;
    Next();
}

void Random::InitState(uint64_t _seed) { Generator().Seed(_seed); }

uint32_t Random::NextUInt() { return Generator().Next(); }

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable exactly.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float _min, float _max) {
    float v = _min + (_max - _min) * Value();
    // Keep rounding from stepping outside the bounds.
    float lo = _min < _max ? _min : _max, hi = _min < _max ? _max : _min;
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::Range(int _min, int _max) {
    if (_min == _max) return _min;
    bool up = _min < _max;
    // Taken in 64 bits, since the distance between two ints can exceed int. Range(5, 2) has span 3
    // and yields 5, 4 or 3.
    uint64_t span = up ? static_cast<uint64_t>(static_cast<int64_t>(_max) - _min)
                       : static_cast<uint64_t>(static_cast<int64_t>(_min) - _max);
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do r = NextUInt(); while (r >= limit);
    int64_t offset = static_cast<int64_t>(r % span);
    // A reversed range yields (_max, _min].
    return up ? static_cast<int>(_min + offset) : static_cast<int>(_min - offset);
}

}  // namespace engine
