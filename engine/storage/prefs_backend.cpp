/*
 * Lets one string stand in for the file: empty text counts as nothing stored, so Read reports a
 * missing store before the first Write and again after SetAside, which discards the contents.
 */
#include "engine/storage/prefs_backend.h"

namespace engine {

const std::string& PrefsBackend::GetNotice() const {
    static const std::string none;
    return none;
}

PrefsReadResult MemoryPrefsBackend::Read(std::string& _text, std::string& /*_error*/) {
    if (text_.empty()) return PrefsReadResult::kMissing;
    _text = text_;
    return PrefsReadResult::kRead;
}

bool MemoryPrefsBackend::Write(std::string_view _text, std::string& /*_error*/) {
    text_.assign(_text);
    return true;
}

bool MemoryPrefsBackend::SetAside(std::string& _keptAs, std::string& /*_error*/) {
    text_.clear();
    _keptAs = "nowhere (memory)";
    return true;
}

}  // namespace engine
