// The engine log: tagged lines ("[Tag] message") and raw lines, echoed to
// stderr and kept in a buffer that tests read. Logging is for people and tests;
// nothing in the game depends on it for correctness.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    // "[_tag] _message"
    static void Info(std::string_view _tag, std::string_view _message);
    // A line written exactly as given.
    static void Raw(std::string_view _line);

    static const std::vector<std::string>& Lines();
    // True when some kept line contains `_text`.
    static bool Contains(std::string_view _text);
    static int Count(std::string_view _text);
    static void Clear();
    // Echo to stderr (on by default); tests turn it off to keep output quiet.
    static void SetEcho(bool _echo);
};

}  // namespace engine
