// Any bytes as an input script: parsing and playing every event stays in
// bounds, and the log gets short printable lines only.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    engine::InputScript script = engine::InputScript::Parse(std::string(reinterpret_cast<const char*>(_data), _size));
    for (const std::string& line : engine::Log::Lines())
        for (const char c : line)
            if (c < 0x20 || c > 0x7e || line.size() > 400) std::abort();
    engine::InputState state;
    for (const engine::InputEvent& e : script.GetEvents()) {
        if (e.frame < 1) std::abort();
        if (e.frame > 100000) break;
        script.Apply(e.frame, state);
    }
    return 0;
}
