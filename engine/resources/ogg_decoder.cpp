// The one file that compiles stb_vorbis. Its own warnings are not ours to fix,
// so they are silenced for the include alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/resources/audio_decoders.h"

namespace {

// A damaged header can ask for a negative or absurd size; such a request fails
// cleanly (stb_vorbis checks for null) instead of reaching the allocator.
constexpr size_t MAX_VORBIS_ALLOCATION = size_t{512} << 20;

void* VorbisMalloc(size_t _size) { return _size <= MAX_VORBIS_ALLOCATION ? std::malloc(_size) : nullptr; }

void* VorbisRealloc(void* _p, size_t _size) {
    return _size <= MAX_VORBIS_ALLOCATION ? std::realloc(_p, _size) : nullptr;
}

}  // namespace

#define malloc(size) VorbisMalloc(size)
#define realloc(p, size) VorbisRealloc(p, size)
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wshadow"
// Upstream ships the decoder as stb_vorbis.c; Debian installs the same file as
// stb/stb_vorbis.h.
#if __has_include(<stb_vorbis.c>)
#include <stb_vorbis.c>
#elif __has_include(<stb_vorbis.h>)
#include <stb_vorbis.h>
#else
#include <stb/stb_vorbis.h>
#endif
#pragma GCC diagnostic pop
#undef malloc
#undef realloc

namespace engine {

namespace {

constexpr size_t PAGE_HEADER_SIZE = 27;

struct OggCrcTable {
    uint32_t entries[256];
    constexpr OggCrcTable() : entries() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entries[i] = r;
        }
    }
};

constexpr OggCrcTable CRC_TABLE;

uint32_t PageCrc(const uint8_t* _page, size_t _size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < _size; ++i) {
        // The checksum field itself counts as zero.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : _page[i];
        crc = (crc << 8) ^ CRC_TABLE.entries[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// The length of the run of whole, intact Ogg pages at the start of `_bytes`.
// stb_vorbis trusts what it reads, so a page with a bad checksum (a damaged
// file) is never handed to it; a file cut short keeps its whole pages.
size_t MeasureIntactPages(const std::vector<uint8_t>& _bytes) {
    size_t pos = 0;
    while (pos + PAGE_HEADER_SIZE <= _bytes.size()) {
        const uint8_t* page = _bytes.data() + pos;
        if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) break;
        const size_t segments = page[26];
        if (pos + PAGE_HEADER_SIZE + segments > _bytes.size()) break;
        size_t bodySize = 0;
        for (size_t i = 0; i < segments; ++i) bodySize += page[PAGE_HEADER_SIZE + i];
        const size_t pageSize = PAGE_HEADER_SIZE + segments + bodySize;
        if (pos + pageSize > _bytes.size()) break;
        const uint32_t stored = static_cast<uint32_t>(page[22]) | (static_cast<uint32_t>(page[23]) << 8) |
                                (static_cast<uint32_t>(page[24]) << 16) | (static_cast<uint32_t>(page[25]) << 24);
        if (PageCrc(page, pageSize) != stored) return pos == 0 ? 0 : SIZE_MAX;
        pos += pageSize;
    }
    return pos;
}

}  // namespace

bool DecodeOgg(const std::vector<uint8_t>& _bytes, DecodedAudio& _out, std::string& _error) {
    if (_bytes.empty() || _bytes.size() > 0x7fffffffu) {
        _error = "not an Ogg Vorbis file";
        return false;
    }
    const size_t intact = MeasureIntactPages(_bytes);
    if (intact == 0 || intact == SIZE_MAX) {
        _error = intact == 0 ? "not an Ogg stream" : "an Ogg page fails its checksum";
        return false;
    }
    int channels = 0;
    int frequency = 0;
    short* output = nullptr;
    const int frames = stb_vorbis_decode_memory(_bytes.data(), static_cast<int>(intact), &channels, &frequency, &output);
    if (frames < 0 || !output) {
        std::free(output);
        _error = "not a readable Ogg Vorbis stream";
        return false;
    }
    if (channels < 1 || channels > 2 || frequency <= 0) {
        std::free(output);
        _error = "only mono and stereo are supported";
        return false;
    }
    _out.channels = channels;
    _out.frequency = frequency;
    _out.samples.assign(output, output + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    std::free(output);
    return true;
}

}  // namespace engine
