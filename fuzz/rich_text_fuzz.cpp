// Any bytes as UI text, with and without rich-text tags.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    const std::string_view text(reinterpret_cast<const char*>(_data), _size);
    std::vector<engine::StyledChar> chars;
    engine::ParseRichText(text, 14.0f, false, true, chars);
    engine::ParseRichText(text, 30.0f, true, false, chars);
    return 0;
}
