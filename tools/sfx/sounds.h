// The battle's sound effects, one synthesis function per sound, and the list
// of files the build writes. Loops come back seamless (their last sample flows
// into their first); every sound comes back peak-normalised to -1 dBFS.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace sfx {

// Aircraft engines and the dive whistle (aircraft_sounds.cpp).
Signal EnginePlayer();
Signal EngineDistant();
Signal WhistleFall();

// The machine gun (gun_sounds.cpp).
Signal MachineGunLoop();
Signal MachineGunTail();
Signal Overheat();

// Hits on the player's aircraft (hit_sounds.cpp); `_variant` is 1, 2 or 3.
Signal ImpactMetal(int _variant);
Signal Ricochet(int _variant);

// The sea and the weather (world_sounds.cpp).
Signal Splash();
Signal Rain();

// The typewriter of the intro and results screens (typewriter_sounds.cpp);
// `_variant` 0 is the plain key, 1 to 3 are keys that sound a little different.
Signal TypewriterKey(int _variant);
Signal TypewriterBackspace();

struct SoundFile {
    std::string name;  // file name without ".wav"; the game loads "sounds/<name>"
    std::function<Signal()> make;
};

const std::vector<SoundFile>& AllSounds();

}  // namespace sfx
