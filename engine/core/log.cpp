#include "engine/core/log.h"

#include <cstdio>

namespace engine {

namespace {

struct LogState {
    std::vector<std::string> lines;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Raw(std::string_view _line) {
    LogState& s = State();
    s.lines.emplace_back(_line);
    if (s.echo) {
        std::fwrite(_line.data(), 1, _line.size(), stderr);
        std::fputc('\n', stderr);
    }
}

void Log::Info(std::string_view _tag, std::string_view _message) {
    std::string line;
    line.reserve(_tag.size() + _message.size() + 3);
    line += '[';
    line += _tag;
    line += "] ";
    line += _message;
    Raw(line);
}

const std::vector<std::string>& Log::Lines() { return State().lines; }

bool Log::Contains(std::string_view _text) { return Count(_text) > 0; }

int Log::Count(std::string_view _text) {
    int n = 0;
    for (const std::string& l : State().lines)
        if (l.find(_text) != std::string::npos) ++n;
    return n;
}

void Log::Clear() { State().lines.clear(); }

void Log::SetEcho(bool _echo) { State().echo = _echo; }

}  // namespace engine
