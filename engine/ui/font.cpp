/*
 * Loads three font faces and turns their glyphs into atlas pixels on demand. FindGlyph walks a
 * style's chain of faces to a GlyphRef; GetAtlasGlyph looks that ref and a pixel size up in a hash
 * table and, on a miss, rasterises the glyph into the next free spot of the atlas. When the table
 * or the atlas runs out, a pending flag makes further lookups return null until BeginFrame clears
 * both together, so texture coordinates handed out within a frame stay good until the next one
 * begins. Metrics come from a single face chosen at load.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/services.h"

namespace engine {
namespace {

// Bump allocator handed to stb_truetype through its user pointer: a glyph's outline
// and edge lists live here and are dropped together once the glyph is rasterised.
struct ScratchArena {
    // Sized once in the Font constructor; growing it while a glyph is being rasterised would move
    // blocks already handed out.
    std::vector<unsigned char> buffer;
    size_t used = 0;
};

// Rounds the start up to a multiple of 16, so with 20 bytes used a request for 10 starts at 32 and
// leaves `used` at 42. A full arena gives null, like a failed malloc.
void* ArenaAlloc(void* _arena, size_t _size) {
    auto* a = static_cast<ScratchArena*>(_arena);
    const size_t start = (a->used + 15) & ~static_cast<size_t>(15);
    if (start + _size > a->buffer.size()) return nullptr;
    a->used = start + _size;
    return a->buffer.data() + start;
}

}  // namespace
}  // namespace engine

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
// These must be defined before the include to take effect. Freeing does nothing, because Rasterise
// rewinds the whole arena before each glyph.
#define STBTT_malloc(x, u) engine::ArenaAlloc((u), (x))
#define STBTT_free(x, u) ((void)(x), (void)(u))
#include <stb_truetype.h>

namespace engine {
namespace {

constexpr int ATLAS_SIZE = 1024;
// FindSlot masks with this minus one and its shift by 52 leaves 12 bits, 0 to 4095, so the
// capacity and that shift have to change together.
constexpr int CACHE_CAPACITY = 4096;  // power of two
// Staying below the capacity also guarantees an empty slot, without which the probe in FindSlot
// would not end on an absent key.
constexpr int CACHE_LIMIT = 3000;     // start over before probing gets long
constexpr float SYNTH_BOLD_EM = 1.0f / 24.0f;
constexpr size_t ARENA_BYTES = 1u << 20;

// The position in this list is the face index used by the chains and by the constructor's choice
// of metrics face.
const char* const FACE_FILES[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "ipag.ttf"};
constexpr int FACE_COUNT = 3;

struct ChainLink {
    int face;
    bool synthBold;
};
// Regular: Latin, then Japanese. Bold: the bold Latin face, the regular one smeared
// (only when the bold file is missing), then Japanese smeared.
constexpr ChainLink REGULAR_CHAIN[] = {{0, false}, {2, false}};
// FindGlyph moves to the next link both when a face is not loaded and when it lacks the character,
// so the smeared regular face also serves characters that a loaded bold face does not have.
constexpr ChainLink BOLD_CHAIN[] = {{1, false}, {0, true}, {2, true}};

// `info` keeps a pointer into `data`, so the bytes must stay in place for as long as the face is
// used.
struct Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float emScale = 0.0f;  // em per font unit
    bool loaded = false;
};

struct CacheSlot {
    uint64_t key = 0;  // 0: empty
    AtlasGlyph glyph;
};

// Packs the size into bits 0 to 8 (at most 256, so it fits), the glyph from bit 9, the bold flag
// at bit 39 and the face from bit 40. TrueType glyph indices are 16-bit and end at bit 24, clear
// of the flag. The +1 keeps face 0 from yielding key 0, which marks an empty slot.
uint64_t MakeKey(const GlyphRef& _g, int _size) {
    return (static_cast<uint64_t>(_g.face + 1) << 40) | (static_cast<uint64_t>(_g.synthBold) << 39) |
           (static_cast<uint64_t>(static_cast<uint32_t>(_g.glyph)) << 9) | static_cast<uint64_t>(_size);
}

bool ReadFile(const std::string& _path, std::vector<unsigned char>& _out) {
    std::ifstream in(_path, std::ios::binary);
    if (!in) return false;
    _out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !_out.empty();
}

// Does no range check: the caller must have made sure that `_at + _bytes` lies within the data.
uint32_t BigEndian(const std::vector<unsigned char>& _d, size_t _at, int _bytes) {
    uint32_t value = 0;
    for (int i = 0; i < _bytes; ++i) value = value << 8 | _d[_at + static_cast<size_t>(i)];
    return value;
}

// stb_truetype trusts every offset in a font, so a damaged file could make it
// read past the file's end. A plain TrueType/OpenType file is taken only when
// each table lies inside the file and matches its checksum (the head table's
// own checksum leaves out its whole-file adjustment at bytes 8..11).
bool IsIntactFont(const std::vector<unsigned char>& _d) {
    if (_d.size() < 12) return false;
    const uint32_t version = BigEndian(_d, 0, 4);
    if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ && version != 0x74727565u /* true */) return false;
    const size_t tables = BigEndian(_d, 4, 2);
    // The header takes 12 bytes and each table record 16: tag, checksum, offset and length, four
    // bytes each.
    if (12 + 16 * tables > _d.size()) return false;
    for (size_t t = 0; t < tables; ++t) {
        const size_t record = 12 + 16 * t;
        const uint32_t tag = BigEndian(_d, record, 4);
        const uint64_t offset = BigEndian(_d, record + 8, 4), length = BigEndian(_d, record + 12, 4);
        // Both values are widened to 64 bits, so a huge offset plus a length cannot wrap round and
        // pass.
        if (offset + length > _d.size()) return false;
        uint32_t sum = 0;
        for (uint64_t at = offset; at < offset + length; at += 4) {
            if (tag == 0x68656164u /* head */ && at - offset == 8) continue;
            const int bytes = static_cast<int>(std::min<uint64_t>(4, offset + length - at));
            // A last word shorter than four bytes counts as padded with zeros: the two bytes AB CD
            // add 0xABCD0000.
            sum += BigEndian(_d, static_cast<size_t>(at), bytes) << (8 * (4 - bytes));
        }
        if (sum != BigEndian(_d, record + 4, 4)) return false;
    }
    return true;
}

bool IsDirectory(const std::filesystem::path& _p) {
    std::error_code ec;
    return std::filesystem::is_directory(_p, ec);
}

}  // namespace

// Each loaded face holds a pointer to `arena`, so an Impl must not move; the Font keeps it on the
// heap.
struct Font::Impl {
    Face faces[FACE_COUNT];
    int metricsFace = -1;
    ScratchArena arena;
    std::vector<unsigned char> bitmap;  // one glyph, top row first
    std::vector<CacheSlot> cache;
    int cacheCount = 0;
    Texture atlas{"glyph-atlas", ATLAS_SIZE, ATLAS_SIZE};
    // Shelf packing state: the next free column, the bottom row of the current shelf, and the
    // tallest glyph cell on it so far.
    int penX = 0, shelfY = 0, shelfHeight = 0;
    bool resetPending = false;
    uint32_t generation = 0;

    void LoadFace(int _index, const std::string& _folder);
    void ClearAtlas();
    CacheSlot& FindSlot(uint64_t _key);
    bool Rasterise(const GlyphRef& _g, int _size, AtlasGlyph& _out);
    bool Reserve(int _w, int _h, int& _x, int& _y);
};

// A failure leaves `loaded` false and the other faces unaffected; lookups then skip this face.
void Font::Impl::LoadFace(int _index, const std::string& _folder) {
    Face& f = faces[_index];
    const std::string path = _folder + "/" + FACE_FILES[_index];
    if (!ReadFile(path, f.data)) {
        Log::Info("Font", "missing font " + path);
        return;
    }
    // The integrity check has to come first, since stbtt_InitFont already follows offsets found in
    // the file.
    if (!IsIntactFont(f.data) || !stbtt_InitFont(&f.info, f.data.data(), stbtt_GetFontOffsetForIndex(f.data.data(), 0))) {
        Log::Info("Font", "unreadable font " + path);
        f.data.clear();
        return;
    }
    f.info.userdata = &arena;
    // Scaling an em to one pixel gives em per unit: with 2048 units to the em, an advance of 1024
    // becomes 0.5 em.
    f.emScale = stbtt_ScaleForMappingEmToPixels(&f.info, 1.0f);
    f.loaded = true;
}

// Colour is set to white even where alpha is 0, so linear filtering at a glyph's edge blends
// coverage only and does not darken it. Rasterise relies on this and writes alpha alone.
void Font::Impl::ClearAtlas() {
    std::vector<uint8_t>& px = atlas.Pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = px[i + 1] = px[i + 2] = 255;
        px[i + 3] = 0;
    }
    for (CacheSlot& s : cache) s.key = 0;
    cacheCount = 0;
    penX = shelfY = shelfHeight = 0;
    ++generation;
    atlas.Apply();
}

// Linear probing from a multiplicative hash. Returns the slot holding the key, or the empty slot
// where it belongs. Keys are removed only all at once, so no probe chain is ever broken.
CacheSlot& Font::Impl::FindSlot(uint64_t _key) {
    size_t i = static_cast<size_t>((_key * 0x9E3779B97F4A7C15ull) >> 52) & (CACHE_CAPACITY - 1);
    while (cache[i].key != 0 && cache[i].key != _key) i = (i + 1) & (CACHE_CAPACITY - 1);
    return cache[i];
}

// Fills shelves from left to right. With the pen at 1000, a cell 40 wide passes 1024, so it opens
// a new shelf above the tallest cell of the current one. False means that no room is left.
bool Font::Impl::Reserve(int _w, int _h, int& _x, int& _y) {
    if (penX + _w > ATLAS_SIZE) {
        shelfY += shelfHeight;
        penX = 0;
        shelfHeight = 0;
    }
    if (shelfY + _h > ATLAS_SIZE || _w > ATLAS_SIZE) return false;
    _x = penX;
    _y = shelfY;
    penX += _w;
    shelfHeight = std::max(shelfHeight, _h);
    return true;
}

// Returns true with `empty` set for a glyph without ink, which is then cached without using atlas
// space. False means the box is larger than the work bitmap or the atlas is full.
bool Font::Impl::Rasterise(const GlyphRef& _g, int _size, AtlasGlyph& _out) {
    const Face& f = faces[_g.face];
    const float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(_size));
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, _g.glyph, scale, scale, &ix0, &iy0, &ix1, &iy1);
    const int w = ix1 - ix0, h = iy1 - iy0;
    _out = AtlasGlyph{};
    if (w <= 0 || h <= 0) return true;
    // At 48 pixels the smear is 2; small sizes still get 1, so that bold differs from regular.
    const int smear = _g.synthBold ? std::max(1, static_cast<int>(_size * SYNTH_BOLD_EM + 0.5f)) : 0;
    const int outW = w + smear;
    int ax = 0, ay = 0;
    // The extra column and row stay transparent, so linear filtering does not pick up a
    // neighbour's ink.
    if (static_cast<size_t>(w) * static_cast<size_t>(h) > bitmap.size() || !Reserve(outW + 1, h + 1, ax, ay))
        return false;
    arena.used = 0;
    std::fill(bitmap.begin(), bitmap.begin() + w * h, 0);
    stbtt_MakeGlyphBitmap(&f.info, bitmap.data(), w, h, w, scale, scale, _g.glyph);
    std::vector<uint8_t>& px = atlas.Pixels();
    for (int r = 0; r < h; ++r) {
        const unsigned char* src = bitmap.data() + r * w;
        // stb_truetype gives the top row first and the atlas stores the bottom row first: in a
        // glyph 10 high, source row 0 lands on row `ay + 9`.
        uint8_t* dst = px.data() + (static_cast<size_t>(ay + h - 1 - r) * ATLAS_SIZE + static_cast<size_t>(ax)) * 4;
        for (int x = 0; x < outW; ++x) {
            unsigned char c = 0;
            // Each pixel takes the maximum of itself and the `smear` pixels to its left: with a
            // smear of 1, coverage 0 200 0 becomes 0 200 200 0.
            for (int k = 0; k <= smear; ++k)
                if (x - k >= 0 && x - k < w) c = std::max(c, src[x - k]);
            dst[x * 4 + 3] = c;
        }
    }
    atlas.Apply();
    _out.x0 = static_cast<float>(ix0);
    _out.x1 = static_cast<float>(ix0 + outW);
    // stb_truetype's y points down, so the box is negated and swapped: -20 to 5 becomes -5 to 20.
    _out.y0 = static_cast<float>(-iy1);
    _out.y1 = static_cast<float>(-iy0);
    _out.u0 = static_cast<float>(ax) / ATLAS_SIZE;
    _out.u1 = static_cast<float>(ax + outW) / ATLAS_SIZE;
    _out.v0 = static_cast<float>(ay) / ATLAS_SIZE;
    _out.v1 = static_cast<float>(ay + h) / ATLAS_SIZE;
    _out.empty = false;
    return true;
}

Font::Font(const std::string& _folder) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.arena.buffer.resize(ARENA_BYTES);
    // Twice the largest size each way leaves room for glyphs whose box is bigger than the em.
    const size_t maxBox = static_cast<size_t>(MAX_PIXEL_SIZE) * 2;
    m.bitmap.resize(maxBox * maxBox);
    m.cache.resize(CACHE_CAPACITY);
    m.atlas.filter = TextureFilter::Linear;
    m.atlas.wrap = TextureWrap::Clamp;
    m.atlas.mipmaps = false;
    for (int i = 0; i < FACE_COUNT; ++i) m.LoadFace(i, _folder);
    // The first loaded face supplies the metrics: regular, else Japanese, else bold.
    for (int i : {0, 2, 1})
        if (m.faces[i].loaded && m.metricsFace < 0) m.metricsFace = i;
    m.ClearAtlas();
    // ClearAtlas has just raised this to 1; setting it back makes it count only later resets.
    m.generation = 0;
}

Font::~Font() = default;

Font& Font::GetDefault() { return Services::Current().DefaultFont(); }

std::string Font::FindFontsFolder() {
    const std::string root = Resources::GetAssetsRoot() + "/fonts";
    if (IsDirectory(root)) return root;
    // The test binary sits one folder below the build's assets.
    std::error_code ec;
    // This link exists on Linux; elsewhere the call sets `ec` and the root is returned, even if it
    // is no folder, so that LoadFace logs the missing files.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path above = exe.parent_path().parent_path() / "assets" / "fonts";
        if (IsDirectory(above)) return above.string();
    }
    return root;
}

bool Font::IsLoaded() const { return impl_->metricsFace >= 0; }

bool Font::FindGlyph(uint32_t _codepoint, bool _bold, GlyphRef& _out) const {
    const ChainLink* chain = _bold ? BOLD_CHAIN : REGULAR_CHAIN;
    const int links = _bold ? 3 : 2;
    for (int i = 0; i < links; ++i) {
        const Face& f = impl_->faces[chain[i].face];
        if (!f.loaded) continue;
        const int g = stbtt_FindGlyphIndex(&f.info, static_cast<int>(_codepoint));
        // Index 0 is the font's missing-glyph box, so the search goes on to the next face.
        if (g == 0) continue;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&f.info, g, &advance, &bearing);
        _out.face = chain[i].face;
        _out.glyph = g;
        _out.synthBold = chain[i].synthBold;
        // Smearing widens the ink, so the advance grows by the same share of an em to keep the
        // next glyph clear.
        _out.advance = static_cast<float>(advance) * f.emScale + (chain[i].synthBold ? SYNTH_BOLD_EM : 0.0f);
        return true;
    }
    _out = GlyphRef{};
    return false;
}

float Font::GetKerning(const GlyphRef& _left, const GlyphRef& _right) const {
    // Glyph indices mean something only within their own face, so pairs from two faces get no
    // kerning.
    if (_left.face < 0 || _left.face != _right.face) return 0.0f;
    const Face& f = impl_->faces[_left.face];
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&f.info, _left.glyph, _right.glyph)) * f.emScale;
}

float Font::GetAscent() const {
    // Together with GetDescent's 0.2 this makes up the 1.0 line height used when no face loaded,
    // so text can still be measured.
    if (impl_->metricsFace < 0) return 0.8f;
    const Face& f = impl_->faces[impl_->metricsFace];
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    return static_cast<float>(ascent) * f.emScale;
}

float Font::GetDescent() const {
    if (impl_->metricsFace < 0) return 0.2f;
    const Face& f = impl_->faces[impl_->metricsFace];
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    // The font gives the descent as a negative number below the baseline; the sign is turned to
    // match the header.
    return static_cast<float>(-descent) * f.emScale;
}

float Font::GetLineHeight() const {
    if (impl_->metricsFace < 0) return 1.0f;
    const Face& f = impl_->faces[impl_->metricsFace];
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    return static_cast<float>(ascent - descent + gap) * f.emScale;
}

// The returned pointer aims into the cache and is good until BeginFrame applies a reset. Above
// MAX_PIXEL_SIZE the box is in pixels of the clamped size, so a caller asking for more must scale
// it up.
const AtlasGlyph* Font::GetAtlasGlyph(const GlyphRef& _glyph, int _pixelSize) {
    Impl& m = *impl_;
    if (_glyph.face < 0 || _pixelSize < 1 || m.resetPending) return nullptr;
    const int size = std::min(_pixelSize, MAX_PIXEL_SIZE);
    const uint64_t key = MakeKey(_glyph, size);
    CacheSlot& slot = m.FindSlot(key);
    if (slot.key == key) return &slot.glyph;
    if (m.cacheCount >= CACHE_LIMIT || !m.Rasterise(_glyph, size, slot.glyph)) {
        m.resetPending = true;
        return nullptr;
    }
    // The key is written only after rasterising succeeded, so a failed attempt leaves the slot
    // empty.
    slot.key = key;
    ++m.cacheCount;
    return &slot.glyph;
}

const Texture& Font::GetAtlas() const { return impl_->atlas; }

// Resetting here rather than at the moment of failure keeps the pixels behind coordinates already
// handed out in the last frame.
void Font::BeginFrame() {
    if (!impl_->resetPending) return;
    impl_->resetPending = false;
    impl_->ClearAtlas();
}

uint32_t Font::GetAtlasGeneration() const { return impl_->generation; }

}  // namespace engine
