// Whole-file reads and writes for tests that look at what the game stored.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

inline std::string ReadFile(const std::string& _path) {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& _path, std::string_view _text) {
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    out.write(_text.data(), static_cast<std::streamsize>(_text.size()));
}
