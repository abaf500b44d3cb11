#include "engine/core/log.h"

#include <cstdio>

#include "engine/scene/services.h"

namespace engine {

namespace {

LogBuffer& Buffer() { return Services::Current().log; }

// Dropped in one go when the buffer is full, so trimming costs one move of the
// kept lines every this many lines rather than one per line.
constexpr size_t kTrimmedLines = LogBuffer::kKeptLines / 4;

}  // namespace

void LogBuffer::Add(std::string_view _line) {
    if (lines_.size() >= kKeptLines)
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(kTrimmedLines));
    lines_.emplace_back(_line);
    ++total_;
    if (echo) {
        std::fwrite(_line.data(), 1, _line.size(), stderr);
        std::fputc('\n', stderr);
    }
}

void Log::Raw(std::string_view _line) { Buffer().Add(_line); }

void Log::Info(std::string_view _tag, std::string_view _message) {
    std::string line;
    line.reserve(_tag.size() + _message.size() + 3);
    line += '[';
    line += _tag;
    line += "] ";
    line += _message;
    Raw(line);
}

const std::vector<std::string>& Log::Lines() { return Buffer().Lines(); }

size_t Log::TotalLines() { return Buffer().GetTotal(); }

bool Log::Contains(std::string_view _text) { return Count(_text) > 0; }

int Log::Count(std::string_view _text) {
    int n = 0;
    for (const std::string& l : Buffer().Lines())
        if (l.find(_text) != std::string::npos) ++n;
    return n;
}

void Log::Clear() { Buffer().Clear(); }

void Log::SetEcho(bool _echo) { Buffer().echo = _echo; }

bool Log::IsEchoing() { return Buffer().echo; }

}  // namespace engine
