#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/scene/services.h"

namespace engine {

namespace {

LogBuffer& Buffer() { return Services::Current().log; }

}  // namespace

LogBuffer::LogBuffer()
    : text_(std::make_unique<char[]>(kKeptBytes)), spans_(std::make_unique<Span[]>(kKeptLines)) {}

std::string_view LogBuffer::Line(size_t _index) const {
    const Span& s = spans_[(first_ + _index) % kKeptLines];
    return {text_.get() + s.offset, s.length};
}

void LogBuffer::DropOldest() {
    first_ = (first_ + 1) % kKeptLines;
    --count_;
}

// A line's text is kept in one piece: one that does not fit before the end
// starts again at the front. The kept lines then lie in age order from the
// write position round to it, so dropping the oldest frees the bytes ahead.
void LogBuffer::MakeRoom(size_t _length) {
    if (write_ + _length > kKeptBytes) {
        // The lines still at the back, past the write position, are the oldest.
        while (count_ > 0 && spans_[first_].offset >= write_) DropOldest();
        write_ = 0;
    }
    while (count_ > 0 && spans_[first_].offset >= write_ && spans_[first_].offset < write_ + _length) DropOldest();
    if (count_ == kKeptLines) DropOldest();
}

void LogBuffer::Add(std::string_view _line) { Add({_line}); }

void LogBuffer::Add(std::initializer_list<std::string_view> _pieces) {
    size_t length = 0;
    for (std::string_view piece : _pieces) length += piece.size();
    // Each line keeps its newline too, so no two lines start at the same byte.
    // Only a line longer than the whole buffer is cut, and only here.
    const size_t kept = std::min(length, kKeptBytes - 1);
    MakeRoom(kept + 1);
    spans_[(first_ + count_) % kKeptLines] = {write_, kept};
    size_t at = 0;
    for (std::string_view piece : _pieces) {
        if (echo) std::fwrite(piece.data(), 1, piece.size(), stderr);
        const size_t n = std::min(piece.size(), kept - at);
        std::memcpy(text_.get() + write_ + at, piece.data(), n);
        at += n;
    }
    if (echo) std::fputc('\n', stderr);
    text_[write_ + kept] = '\n';
    write_ += kept + 1;
    ++count_;
    ++total_;
}

void Log::Raw(std::string_view _line) { Buffer().Add(_line); }

void Log::Info(std::string_view _tag, std::string_view _message) { Buffer().Add({"[", _tag, "] ", _message}); }

std::vector<std::string> Log::Lines() {
    const LogBuffer& b = Buffer();
    std::vector<std::string> lines;
    lines.reserve(b.Size());
    for (size_t i = 0; i < b.Size(); ++i) lines.emplace_back(b.Line(i));
    return lines;
}

size_t Log::TotalLines() { return Buffer().GetTotal(); }

bool Log::Contains(std::string_view _text) { return Count(_text) > 0; }

int Log::Count(std::string_view _text) {
    const LogBuffer& b = Buffer();
    int n = 0;
    for (size_t i = 0; i < b.Size(); ++i)
        if (b.Line(i).find(_text) != std::string_view::npos) ++n;
    return n;
}

void Log::Clear() { Buffer().Clear(); }

void Log::SetEcho(bool _echo) { Buffer().echo = _echo; }

bool Log::IsEchoing() { return Buffer().echo; }

}  // namespace engine
