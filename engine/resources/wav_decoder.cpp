/*
 * Turns the bytes of a RIFF WAVE file held in memory into interleaved 16-bit samples of one or two
 * channels. DecodeWav walks the chunks until it has both a format and a data chunk, lets
 * CheckFormat refuse what ConvertSample has no case for, and then converts sample by sample. A
 * failure returns false with a reason in _error, and _out is written only after every check has
 * passed.
 */
#include <cstring>

#include "engine/resources/audio_decoders.h"

namespace engine {

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr int MAX_FREQUENCY = 768000;

struct WavFormat {
    uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Joins the bytes low byte first, so it works at any alignment and on any host: 0x44, 0xAC gives
// 0xAC44, which is 44100.
uint16_t ReadU16(const uint8_t* _p) { return static_cast<uint16_t>(_p[0] | (_p[1] << 8)); }

uint32_t ReadU32(const uint8_t* _p) {
    return static_cast<uint32_t>(_p[0]) | (static_cast<uint32_t>(_p[1]) << 8) | (static_cast<uint32_t>(_p[2]) << 16) |
           (static_cast<uint32_t>(_p[3]) << 24);
}

bool ParseFormat(const uint8_t* _body, uint32_t _size, WavFormat& _format) {
    if (_size < 16) return false;
    _format.tag = ReadU16(_body);
    _format.channels = ReadU16(_body + 2);
    // A rate above MAX_FREQUENCY becomes 0, which CheckFormat refuses; the cap also keeps the cast
    // to int in range.
    _format.frequency = static_cast<int>(ReadU32(_body + 4) > MAX_FREQUENCY ? 0 : ReadU32(_body + 4));
    _format.blockAlign = ReadU16(_body + 12);
    _format.bits = ReadU16(_body + 14);
    // The extensible header carries the real format in its sub-format GUID.
    if (_format.tag == FORMAT_EXTENSIBLE && _size >= 40) _format.tag = ReadU16(_body + 24);
    return true;
}

// Once this passes, blockAlign is at least 1, so DecodeWav can divide by it. Stereo at 16 bits
// must give 2 * 16 / 8 = 4.
bool CheckFormat(const WavFormat& _format, std::string& _error) {
    const bool pcm = _format.tag == FORMAT_PCM &&
                     (_format.bits == 8 || _format.bits == 16 || _format.bits == 24 || _format.bits == 32);
    const bool flt = _format.tag == FORMAT_FLOAT && _format.bits == 32;
    if (!pcm && !flt) _error = "unsupported sample format";
    else if (_format.channels < 1 || _format.channels > 2) _error = "only mono and stereo are supported";
    else if (_format.frequency <= 0) _error = "bad sample rate";
    else if (_format.blockAlign != _format.channels * _format.bits / 8) _error = "bad block alignment";
    else return true;
    return false;
}

int16_t ConvertSample(const uint8_t* _p, const WavFormat& _format) {
    if (_format.tag == FORMAT_FLOAT) {
        float f;
        std::memcpy(&f, _p, sizeof f);
        // The negated comparison is also true for NaN, which becomes silence. Casting an
        // out-of-range float to an integer is undefined, so both ends are clamped first.
        if (!(f > -1.0f)) f = f != f ? 0.0f : -1.0f;
        if (f > 1.0f) f = 1.0f;
        return static_cast<int16_t>(f * 32767.0f);
    }
    switch (_format.bits) {
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    case 8: return static_cast<int16_t>((static_cast<int>(_p[0]) - 128) * 256);
    case 16: return static_cast<int16_t>(ReadU16(_p));
    // The low byte comes first, so skipping it keeps the top 16 bits, without rounding.
    case 24: return static_cast<int16_t>(ReadU16(_p + 1));
    default: return static_cast<int16_t>(ReadU16(_p + 2));
    }
}

}  // namespace

bool DecodeWav(const std::vector<uint8_t>& _bytes, DecodedAudio& _out, std::string& _error) {
    const uint8_t* bytes = _bytes.data();
    const uint64_t size = _bytes.size();
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        _error = "not a RIFF WAVE file";
        return false;
    }
    WavFormat format;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    // The position is 64-bit, so adding a 32-bit chunk size can't wrap. The two chunks may come in
    // either order, and unknown ones are stepped over.
    for (uint64_t pos = 12; pos + 8 <= size && !(haveFormat && data);) {
        const uint8_t* chunk = bytes + pos;
        const uint64_t chunkSize = ReadU32(chunk + 4);
        const uint64_t available = size - (pos + 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize > available || !ParseFormat(chunk + 8, static_cast<uint32_t>(chunkSize), format)) {
                _error = "bad format chunk";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Writers that were cut short leave a size past the end: keep what is there.
            data = chunk + 8;
            dataSize = chunkSize < available ? chunkSize : available;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        pos += 8 + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat) _error = "no format chunk";
    else if (!data) _error = "no data chunk";
    if (!haveFormat || !data || !CheckFormat(format, _error)) return false;

    // A partial last frame is dropped: 10 bytes at 4 per frame give 2 frames.
    const uint64_t frames = dataSize / static_cast<uint64_t>(format.blockAlign);
    const int bytesPerSample = format.bits / 8;
    _out.channels = format.channels;
    _out.frequency = format.frequency;
    _out.samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(format.channels));
    for (size_t i = 0; i < _out.samples.size(); ++i)
        _out.samples[i] = ConvertSample(data + i * static_cast<size_t>(bytesPerSample), format);
    return true;
}

}  // namespace engine
