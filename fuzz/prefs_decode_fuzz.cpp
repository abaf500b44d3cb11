// Any bytes as a settings file: the decoder never reads outside them, and what
// it accepts encodes and decodes again to the same values, bit for bit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/prefs_format.h"

namespace {

bool SameEntries(const engine::PrefsEntries& _a, const engine::PrefsEntries& _b) {
    if (_a.size() != _b.size()) return false;
    for (auto a = _a.begin(), b = _b.begin(); a != _a.end(); ++a, ++b)
        if (a->first != b->first || !engine::IsSamePrefsValue(a->second, b->second)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    const std::string_view text(reinterpret_cast<const char*>(_data), _size);
    engine::PrefsEntries first;
    std::string reason;
    if (!engine::DecodePrefs(text, first, reason)) {
        if (!first.empty() || reason.empty()) std::abort();  // a refusal is empty and says why
        return 0;
    }
    std::string encoded;
    engine::EncodePrefs(first, encoded);
    engine::PrefsEntries second;
    if (!engine::DecodePrefs(encoded, second, reason) || !SameEntries(first, second)) std::abort();
    std::string again;
    engine::EncodePrefs(second, again);
    if (again != encoded) std::abort();
    return 0;
}
