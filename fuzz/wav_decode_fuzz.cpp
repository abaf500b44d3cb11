// Any bytes as a WAV file: the decoder refuses with a reason or gives whole
// sample frames at a sane rate, and never reads outside the bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/resources/audio_decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    const std::vector<uint8_t> bytes(_data, _data + _size);
    engine::DecodedAudio audio;
    std::string error;
    if (!engine::DecodeWav(bytes, audio, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (audio.channels < 1 || audio.channels > 2 || audio.frequency <= 0) std::abort();
    if (audio.samples.size() % static_cast<size_t>(audio.channels) != 0) std::abort();
    return 0;
}
