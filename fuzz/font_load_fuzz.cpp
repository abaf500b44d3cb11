// The shipped fonts with their bytes changed: the input picks one of them and
// lists patches (a 4-byte offset and a byte to put there) and a length to cut
// it to. The loader must refuse it or draw glyphs from it inside its bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/font.h"

namespace {

struct ShippedFont {
    const char* source;  // where the build copies it from
    const char* name;    // the name the loader looks for
    std::vector<uint8_t> bytes;
};

ShippedFont g_fonts[] = {
    {VELMORA_FONT_DIR "/DejaVuSans.ttf", "DejaVuSans.ttf", {}},
    {VELMORA_FONT_DIR "/DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf", {}},
    {VELMORA_FONT_DIR "/ipag.ttf", "ipag.ttf", {}},
};
std::string g_folder;

uint32_t Read32(const uint8_t* _at) {
    uint32_t value = 0;
    std::memcpy(&value, _at, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (ShippedFont& font : g_fonts) {
        std::ifstream in(font.source, std::ios::binary);
        font.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (font.bytes.empty()) std::abort();  // the fonts are copied by the build
    }
    std::string pattern = "/tmp/velmora-fuzz-font-" + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    g_folder = pattern;
    std::atexit([] { ::rmdir(g_folder.c_str()); });  // each input's file is removed after it
    engine::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    if (_size < 5) return 0;
    const ShippedFont& font = g_fonts[_data[0] % 3];
    std::vector<uint8_t> bytes = font.bytes;
    const uint32_t cut = Read32(_data + 1);
    if (cut != 0) bytes.resize(std::min<size_t>(bytes.size(), cut % (bytes.size() + 1)));
    for (size_t at = 5; at + 5 <= _size && !bytes.empty(); at += 5) bytes[Read32(_data + at) % bytes.size()] = _data[at + 4];

    const std::string path = g_folder + "/" + font.name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    {
        engine::Log::Clear();
        engine::Font loaded(g_folder);
        for (const uint32_t codepoint : {uint32_t('A'), uint32_t('g'), uint32_t(0xA5), uint32_t(0x3042), uint32_t(0x6226)}) {
            for (const bool bold : {false, true}) {
                engine::GlyphRef glyph;
                if (!loaded.FindGlyph(codepoint, bold, glyph)) continue;
                loaded.GetKerning(glyph, glyph);
                loaded.GetAtlasGlyph(glyph, 24);
            }
        }
        loaded.GetLineHeight();
    }
    ::unlink(path.c_str());
    return 0;
}
