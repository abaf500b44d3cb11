// Text built inside a fixed buffer, for log lines and labels made during play,
// where a std::string would reach the heap:
//
//   Log::Info("Mission", FixedText<64>("destroy enemies: ", waveSize));
//
// Pieces are text or whole numbers (written as std::to_string writes them).
// Text past the capacity is cut; size the buffer for the longest line.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace engine {

template <size_t N>
class FixedText {
public:
    template <typename... Pieces>
    explicit FixedText(const Pieces&... _pieces) {
        (Append(_pieces), ...);
    }

    FixedText& Append(std::string_view _text) {
        const size_t n = _text.size() < N - size_ ? _text.size() : N - size_;
        std::memcpy(buffer_ + size_, _text.data(), n);
        size_ += n;
        return *this;
    }
    FixedText& Append(long long _value) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof(digits), _value);
        return Append(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
    }
    FixedText& Append(int _value) { return Append(static_cast<long long>(_value)); }

    std::string_view View() const { return {buffer_, size_}; }
    operator std::string_view() const { return View(); }

private:
    char buffer_[N];
    size_t size_ = 0;
};

}  // namespace engine
