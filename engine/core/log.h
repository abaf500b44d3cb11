// The engine log: tagged lines ("[Tag] message") and raw lines, echoed to
// stderr and kept in a buffer that tests read. The buffer is a ring reserved
// once, of at most LogBuffer::kKeptLines lines and kKeptBytes of text, so
// logging allocates nothing and its memory stays bounded over any length of
// run; older lines make room for new ones. stderr gets every line. Logging is
// for people and tests; nothing in the game depends on it for correctness.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The recent lines of one engine (its services hold one).
class LogBuffer {
public:
    static constexpr size_t kKeptLines = 8192;
    static constexpr size_t kKeptBytes = size_t{1} << 20;

    LogBuffer();

    void Add(std::string_view _line);
    // One line made of `_pieces` written one after the other.
    void Add(std::initializer_list<std::string_view> _pieces);
    size_t Size() const { return count_; }
    // The `_index`-th kept line, oldest first; valid until the next Add.
    std::string_view Line(size_t _index) const;
    void Clear() { count_ = 0; }
    // Every line added since the start, kept or not (long runs watch it).
    size_t GetTotal() const { return total_; }

    bool echo = true;

private:
    struct Span {
        size_t offset = 0;
        size_t length = 0;
    };
    void MakeRoom(size_t _length);
    void DropOldest();

    std::unique_ptr<char[]> text_;
    std::unique_ptr<Span[]> spans_;
    size_t first_ = 0;  // oldest kept line's span
    size_t count_ = 0;
    size_t write_ = 0;  // where the next line's text goes
    size_t total_ = 0;
};

class Log {
public:
    // "[_tag] _message"
    static void Info(std::string_view _tag, std::string_view _message);
    // A line written exactly as given.
    static void Raw(std::string_view _line);

    // Copies of the kept lines, oldest first (for tests; allocates).
    static std::vector<std::string> Lines();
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
