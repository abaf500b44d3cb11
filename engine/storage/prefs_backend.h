// Where the stored settings live. A backend moves the settings' text form
// (prefs_format.h) to and from one place: memory, a desktop file, and later the
// browser's local storage. It only stores bytes; parsing, deciding what is
// damaged and logging belong to PlayerPrefs. Backends never log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Room the settings' text takes up front, in the store and in memory backends,
// so that saving in play does not grow it; the game's settings are well under it.
inline constexpr size_t kReservedSettingsBytes = 4096;

enum class PrefsReadResult {
    kMissing,  // nothing stored yet: a first launch
    kRead,     // `_text` holds what is stored
    kFailed,   // something is there but could not be read; `_error` says why
};

class PrefsBackend {
public:
    virtual ~PrefsBackend() = default;

    virtual PrefsReadResult Read(std::string& _text, std::string& _error) = 0;
    // Replaces what is stored with `_text`, all or nothing: on false the old
    // contents are untouched and `_error` says what failed.
    virtual bool Write(std::string_view _text, std::string& _error) = 0;
    // Keeps damaged contents under another name, never over an earlier one,
    // so the next Write starts afresh; `_keptAs` names where they went.
    virtual bool SetAside(std::string& _keptAs, std::string& _error) = 0;
    // For log lines: the file path, or a short description.
    virtual const std::string& GetLocation() const = 0;
    // Set when this backend stands in for a file that could not be used: why.
    virtual const std::string& GetNotice() const;
};

// Keeps the text in memory for the life of the backend: headless runs and
// tests, and the default before any file is opened.
class MemoryPrefsBackend final : public PrefsBackend {
public:
    MemoryPrefsBackend() { text_.reserve(kReservedSettingsBytes); }
    explicit MemoryPrefsBackend(std::string _notice) : MemoryPrefsBackend() { notice_ = std::move(_notice); }

    PrefsReadResult Read(std::string& _text, std::string& _error) override;
    bool Write(std::string_view _text, std::string& _error) override;
    bool SetAside(std::string& _keptAs, std::string& _error) override;
    const std::string& GetLocation() const override { return location_; }
    const std::string& GetNotice() const override { return notice_; }

    const std::string& GetText() const { return text_; }

private:
    std::string text_;
    std::string notice_;
    std::string location_ = "memory";
};

}  // namespace engine
