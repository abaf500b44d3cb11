// Writes a synthesised sound as a 16-bit mono PCM WAV file at 44.1 kHz, the
// format the game's audio clips load.
#pragma once

#include <string>

#include "dsp.h"

namespace sfx {

// Samples beyond [-1, 1] are clamped. Returns false, with the reason on stderr,
// when the file cannot be written.
bool WriteWav(const std::string& _path, const Signal& _signal);

}  // namespace sfx
