/*
 * Splits a set's text into lines and sorts them by prefix into the two columns, with Load only
 * fetching the text for Parse. The columns grow independently, so a left-out "jp:" line moves the
 * later Japanese lines up against the wrong English ones.
 */
#include "game/missions/radio_call_data.h"

#include <fstream>
#include <iterator>

#include "engine/resources/resources.h"

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
// The carriage return is included so that files with Windows line ends parse alike.
constexpr std::string_view BLANKS = " \t\r";

std::string_view Trim(std::string_view _s) {
    const size_t first = _s.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return _s.substr(first, _s.find_last_not_of(BLANKS) - first + 1);
}

// The value after `_key` when `_line` starts with it.
bool TakeValue(std::string_view _line, std::string_view _key, std::string_view& _value) {
    if (_line.substr(0, _key.size()) != _key) return false;
    _value = Trim(_line.substr(_key.size()));
    return true;
}

}  // namespace

RadioCallData RadioCallData::Parse(std::string_view _text) {
    if (_text.substr(0, UTF8_BOM.size()) == UTF8_BOM) _text.remove_prefix(UTF8_BOM.size());
    RadioCallData data;
    while (!_text.empty()) {
        const size_t end = _text.find('\n');
        const std::string_view line = Trim(_text.substr(0, end));
        // A last line without a newline takes all the remaining text; npos + 1 would wrap to 0 and
        // the loop would never end.
        _text.remove_prefix(end == std::string_view::npos ? _text.size() : end + 1);
        std::string_view value;
        // A prefix with nothing after it still adds an empty entry, which keeps the columns in
        // step.
        if (TakeValue(line, "en:", value)) data.radioCalls.emplace_back(value);
        else if (TakeValue(line, "jp:", value)) data.radioCalls_JP.emplace_back(value);
    }
    return data;
}

RadioCallData RadioCallData::Load(std::string_view _relativePath) {
    const std::string path = engine::Resources::ResolvePath(_relativePath);
    if (path.empty()) return {};
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Parse(text);
}
