/*
 * Turns the settings map into text and back. The text is a header line, one line per entry and a
 * last line with a CRC-32 of everything before it. Decoding checks the header first, then the
 * checksum, and parses entries only once both hold, so an unknown version is reported as that and
 * not as a malformed line. Escaping keeps raw newlines and '=' out of keys and strings, which lets
 * the parser split on them.
 */
#include "engine/storage/prefs_format.h"

#include "engine/core/float_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace engine {

namespace {

constexpr std::string_view kHeader = "velmora-settings 1\n";
constexpr std::string_view kFormatName = "velmora-settings ";
constexpr std::string_view kChecksumPrefix = "crc32 ";
constexpr std::string_view kNanPrefix = "nan:";
constexpr char kHexDigits[] = "0123456789abcdef";

std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // One step for each bit of the byte, lowest bit first. For i = 128, seven shifts bring c
        // down to 1 and the eighth step gives 0xEDB88320 itself.
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

void AppendHex(uint32_t _value, int _digits, std::string& _out) {
    // The highest digit comes first: 0x1F in two digits gives "1f", and smaller values are padded
    // with zeros.
    for (int i = _digits - 1; i >= 0; --i) _out += kHexDigits[(_value >> (4 * i)) & 0xFu];
}

// Takes one to eight digits, as many as fit in 32 bits, and all of them must be used: "1g" stops
// at 'g' and is refused. On false _value may already have been changed.
bool ParseHex(std::string_view _text, uint32_t& _value) {
    if (_text.empty() || _text.size() > 8) return false;
    const char* end = _text.data() + _text.size();
    auto [ptr, ec] = std::from_chars(_text.data(), end, _value, 16);
    return ec == std::errc() && ptr == end;
}

void AppendEscaped(std::string_view _text, std::string& _out) {
    for (const char ch : _text) {
        // Unsigned, because where char is signed a byte such as 0xC3 would be negative and pass
        // for a control byte. Bytes from 0x80 up are written as they are.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\\') _out += "\\\\";
        else if (ch == '\n') _out += "\\n";
        else if (ch == '\r') _out += "\\r";
        else if (ch == '\t') _out += "\\t";
        else if (ch == '=' || byte < 0x20 || byte == 0x7F) {
            // '=' is byte 0x3D, so the key "a=b" is written as a\x3db and the line's first raw '='
            // is still the separator.
            _out += "\\x";
            AppendHex(byte, 2, _out);
        } else _out += ch;
    }
}

// Reverses AppendEscaped; false on a raw control byte, a raw '=' or an unknown
// escape, none of which the writer ever produces.
bool Unescape(std::string_view _text, std::string& _out) {
    _out.clear();
    for (size_t i = 0; i < _text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(_text[i]);
        if (byte < 0x20 || byte == 0x7F || byte == '=') return false;
        if (byte != '\\') {
            _out += _text[i];
            continue;
        }
        if (++i >= _text.size()) return false;
        const char code = _text[i];
        if (code == '\\') _out += '\\';
        else if (code == 'n') _out += '\n';
        else if (code == 'r') _out += '\r';
        else if (code == 't') _out += '\t';
        else if (code == 'x') {
            uint32_t value = 0;
            // Here i is at the 'x', and the two digits after it must exist. "\x3" has size 3 and i
            // = 1, so 1 + 2 >= 3 refuses it.
            if (i + 2 >= _text.size() || !ParseHex(_text.substr(i + 1, 2), value)) return false;
            _out += static_cast<char>(value);
            i += 2;
        } else return false;
    }
    return true;
}

// A NaN is written as its raw bits, for example nan:7fc00000, to keep its sign and payload.
void AppendFloat(float _value, std::string& _out) {
    if (std::isnan(_value)) {
        _out += kNanPrefix;
        AppendHex(FloatBits(_value), 8, _out);
        return;
    }
    _out += HexFloat(_value);
}

bool ParseFloat(std::string_view _text, float& _value) {
    if (_text.starts_with(kNanPrefix)) {
        uint32_t bits = 0;
        if (!ParseHex(_text.substr(kNanPrefix.size()), bits)) return false;
        _value = FloatFromBits(bits);
        // The bits must really be a NaN: nan:3f800000 would be 1.0 and is refused. The other
        // branch refuses NaN, so it can only arrive with this prefix.
        return std::isnan(_value);
    }
    float value = 0.0f;
    if (!ParseHexFloat(_text, value) || std::isnan(value)) return false;
    _value = value;
    return true;
}

bool ParseInt(std::string_view _text, int& _value) {
    const char* end = _text.data() + _text.size();
    auto [ptr, ec] = std::from_chars(_text.data(), end, _value);
    // Trailing characters and values outside int fail, so 2147483648 is refused and not wrapped
    // where int has 32 bits.
    return !_text.empty() && ec == std::errc() && ptr == end;
}

void AppendEntry(const std::string& _key, const PrefsValue& _value, std::string& _out) {
    // Picked by the variant's index, so the order must match the order of types in PrefsValue.
    // ParseValue maps the same letters back.
    static constexpr char kTypes[] = {'i', 'f', 's'};
    _out += kTypes[_value.index()];
    _out += ' ';
    AppendEscaped(_key, _out);
    _out += '=';
    if (const int* i = std::get_if<int>(&_value)) {
        char buffer[16];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, *i);
        _out.append(buffer, ec == std::errc() ? ptr : buffer);
    } else if (const float* f = std::get_if<float>(&_value)) {
        AppendFloat(*f, _out);
    } else {
        AppendEscaped(std::get<std::string>(_value), _out);
    }
    _out += '\n';
}

bool ParseValue(char _type, std::string_view _text, PrefsValue& _value) {
    if (_type == 'i') {
        int i = 0;
        if (!ParseInt(_text, i)) return false;
        _value = i;
        return true;
    }
    if (_type == 'f') {
        float f = 0.0f;
        if (!ParseFloat(_text, f)) return false;
        _value = f;
        return true;
    }
    std::string s;
    if (_type != 's' || !Unescape(_text, s)) return false;
    _value = std::move(s);
    return true;
}

// One entry line without its '\n': "<type> <key>=<value>".
bool ParseEntry(std::string_view _line, PrefsEntries& _out) {
    // The shortest valid line is "s =", an empty key holding an empty string.
    if (_line.size() < 3 || _line[1] != ' ') return false;
    const std::string_view rest = _line.substr(2);
    const size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return false;
    std::string key;
    PrefsValue value;
    if (!Unescape(rest.substr(0, equals), key)) return false;
    if (!ParseValue(_line[0], rest.substr(equals + 1), value)) return false;
    // When a key appears on two lines, the later one wins.
    _out.insert_or_assign(std::move(key), std::move(value));
    return true;
}

// Splits off the checksum line and checks it against the bytes before it.
bool CheckChecksum(std::string_view _text, std::string_view& _body, std::string& _reason) {
    if (!_text.ends_with('\n')) {
        _reason = "truncated: no final checksum line";
        return false;
    }
    // The search starts before the final newline to find the one that ends the previous line. If
    // there is none, npos + 1 wraps to 0 and the whole text is taken as the last line.
    const size_t lineStart = _text.rfind('\n', _text.size() - 2) + 1;
    const std::string_view line = _text.substr(lineStart, _text.size() - 1 - lineStart);
    uint32_t stored = 0;
    if (!line.starts_with(kChecksumPrefix) || line.size() != kChecksumPrefix.size() + 8 ||
        !ParseHex(line.substr(kChecksumPrefix.size()), stored)) {
        _reason = "truncated: no final checksum line";
        return false;
    }
    _body = _text.substr(0, lineStart);
    if (Crc32(_body) != stored) {
        _reason = "checksum mismatch";
        return false;
    }
    return true;
}

bool CheckHeader(std::string_view _text, std::string& _reason) {
    if (_text.starts_with(kHeader)) return true;
    _reason = _text.starts_with(kFormatName) ? "unknown format version" : "not a settings file";
    return false;
}

bool ParseBody(std::string_view _body, PrefsEntries& _out, std::string& _reason) {
    // CheckHeader has matched these bytes and the checksum line cannot start inside them, so the
    // body is at least this long.
    size_t pos = kHeader.size();
    int lineNumber = 2;
    while (pos < _body.size()) {
        // The body was cut just after a newline, so this search always finds one.
        const size_t end = _body.find('\n', pos);
        if (!ParseEntry(_body.substr(pos, end - pos), _out)) {
            _reason = "malformed line " + std::to_string(lineNumber);
            return false;
        }
        pos = end + 1;
        ++lineNumber;
    }
    return true;
}

}  // namespace

uint32_t Crc32(std::string_view _bytes) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : _bytes) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void EncodePrefs(const PrefsEntries& _entries, std::string& _out) {
    _out.clear();
    _out += kHeader;
    for (const auto& [key, value] : _entries) AppendEntry(key, value, _out);
    // Computed before the checksum line is added, over the same bytes CheckChecksum later takes as
    // the body.
    const uint32_t crc = Crc32(_out);
    _out += kChecksumPrefix;
    AppendHex(crc, 8, _out);
    _out += '\n';
}

bool DecodePrefs(std::string_view _text, PrefsEntries& _out, std::string& _reason) {
    _out.clear();
    std::string_view body;
    if (!CheckHeader(_text, _reason) || !CheckChecksum(_text, body, _reason) || !ParseBody(body, _out, _reason)) {
        // Entries parsed before a bad line are dropped too, so the caller gets all the settings or
        // none.
        _out.clear();
        return false;
    }
    return true;
}

// Floats are compared by their bits. 0.0 and -0.0 are equal under == but count as a change here,
// while setting the same NaN again does not, though NaN never equals itself.
bool IsSamePrefsValue(const PrefsValue& _a, const PrefsValue& _b) {
    if (_a.index() != _b.index()) return false;
    if (const float* fa = std::get_if<float>(&_a))
        return FloatBits(*fa) == FloatBits(std::get<float>(_b));
    return _a == _b;
}

}  // namespace engine
