// The list of sound files the build writes, by the names the game loads.
#include "sounds.h"

namespace sfx {

// Pairs each file name with a function that runs only when the caller invokes `make`, so building
// the list synthesises nothing. Names must stay unique: main writes each to name + ".wav", and a
// duplicate would overwrite the earlier file.
const std::vector<SoundFile>& AllSounds() {
    // Built on the first call and kept until exit, so the returned reference stays valid while
    // main loops over it.
    static const std::vector<SoundFile> sounds = {
        {"engine_player", EnginePlayer},
        {"engine_distant", EngineDistant},
        {"mg_loop", MachineGunLoop},
        {"mg_tail", MachineGunTail},
        {"overheat", Overheat},
        {"impact_metal_1", [] { return ImpactMetal(1); }},
        {"impact_metal_2", [] { return ImpactMetal(2); }},
        {"impact_metal_3", [] { return ImpactMetal(3); }},
        {"ricochet_1", [] { return Ricochet(1); }},
        {"ricochet_2", [] { return Ricochet(2); }},
        {"ricochet_3", [] { return Ricochet(3); }},
        {"whistle_fall", WhistleFall},
        {"splash", Splash},
        {"rain", Rain},
        {"typewriter_key", [] { return TypewriterKey(0); }},
        {"typewriter_key_1", [] { return TypewriterKey(1); }},
        {"typewriter_key_2", [] { return TypewriterKey(2); }},
        {"typewriter_key_3", [] { return TypewriterKey(3); }},
        {"typewriter_backspace", TypewriterBackspace},
    };
    return sounds;
}

}  // namespace sfx
