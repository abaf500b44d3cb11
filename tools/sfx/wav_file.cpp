// 16-bit mono PCM WAV writer (see wav_file.h).
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace sfx {

namespace {

// RIFF fields are little-endian whatever the host.
void PutLittleEndian(std::ofstream& _out, uint32_t _value, int _bytes) {
    // Lowest byte first: 0x0102 in two bytes goes out as 02, then 01.
    for (int i = 0; i < _bytes; ++i) _out.put(static_cast<char>((_value >> (8 * i)) & 0xffu));
}

// Clamping before scaling keeps the result in range: 1.0 gives 32767 and anything below -1.0 gives
// -32767, where an unclamped 1.5 would not fit 16 bits.
int16_t ToPcm16(float _sample) {
    const float clamped = std::clamp(_sample, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(clamped * 32767.0f));
}

}  // namespace

bool WriteWav(const std::string& _path, const Signal& _signal) {
    // Binary mode stops a platform's newline translation from adding bytes and upsetting the sizes
    // in the header.
    std::ofstream out(_path, std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "[Sfx] cannot open %s for writing\n", _path.c_str());
        return false;
    }
    const uint32_t channels = 1;
    const uint32_t bitsPerSample = 16;
    const uint32_t blockAlign = channels * bitsPerSample / 8;
    // Two bytes a sample, so the count is even and the data chunk needs no pad byte.
    const uint32_t dataBytes = static_cast<uint32_t>(_signal.size()) * blockAlign;
    out.write("RIFF", 4);
    // Counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4);
    PutLittleEndian(out, 1, 2);  // PCM
    PutLittleEndian(out, channels, 2);
    PutLittleEndian(out, kSampleRate, 4);
    PutLittleEndian(out, kSampleRate * blockAlign, 4);
    PutLittleEndian(out, blockAlign, 2);
    PutLittleEndian(out, bitsPerSample, 2);
    out.write("data", 4);
    PutLittleEndian(out, dataBytes, 4);
    for (const float sample : _signal) PutLittleEndian(out, static_cast<uint16_t>(ToPcm16(sample)), 2);
    if (!out) {
        std::fprintf(stderr, "[Sfx] failed writing %s\n", _path.c_str());
        return false;
    }
    return true;
}

}  // namespace sfx
