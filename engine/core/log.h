// The engine log: tagged lines ("[Tag] message") and raw lines, echoed to
// stderr and kept in a buffer that tests read. The buffer keeps only the most
// recent lines (LogBuffer::kKeptLines), so its memory stays bounded over any
// length of run; stderr gets every line. Logging is for people and tests;
// nothing in the game depends on it for correctness.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The recent lines of one engine (its services hold one).
class LogBuffer {
public:
    static constexpr size_t kKeptLines = 8192;

    void Add(std::string_view _line);
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // Every line added since the start, kept or not (long runs watch it).
    size_t GetTotal() const { return total_; }

    bool echo = true;

private:
    std::vector<std::string> lines_;
    size_t total_ = 0;
};

class Log {
public:
    // "[_tag] _message"
    static void Info(std::string_view _tag, std::string_view _message);
    // A line written exactly as given.
    static void Raw(std::string_view _line);

    // The kept lines, oldest first.
    static const std::vector<std::string>& Lines();
    // True when some kept line contains `_text`.
    static bool Contains(std::string_view _text);
    static int Count(std::string_view _text);
    static void Clear();
    static size_t TotalLines();
    // Echo to stderr (on by default); tests turn it off to keep output quiet.
    static void SetEcho(bool _echo);
    static bool IsEchoing();
};

}  // namespace engine
