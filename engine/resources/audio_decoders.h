// Decoders from file bytes to 16-bit interleaved PCM. Internal to
// engine/resources. Each returns false with a short reason for bad input and
// never reads outside the bytes given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DecodedAudio {
    int channels = 0;
    int frequency = 0;
    std::vector<int16_t> samples;
};

// RIFF WAVE: PCM 8/16/24/32-bit integer or 32-bit float, mono or stereo;
// unknown chunks are skipped.
bool DecodeWav(const std::vector<uint8_t>& _bytes, DecodedAudio& _out, std::string& _error);
// Ogg Vorbis, mono or stereo.
bool DecodeOgg(const std::vector<uint8_t>& _bytes, DecodedAudio& _out, std::string& _error);

}  // namespace engine
