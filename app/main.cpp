// velmora: the game's entry point. Parses the options for tests and tools,
// builds the engine with its systems, and runs frames on the chosen platform.
//
//   velmora                         the game in a window, from the start screen
//   velmora --headless [options]    no window, no sound device, 1/60 s frames
//   velmora --screenshot F --seconds S   render S seconds in, write a PNG, quit
//   velmora --gallery [--bench S]   the engine's feature gallery
// Options: --scene N --seconds S --seed K --prefs FILE --input FILE --size WxH
//          --autopilot --end-after S
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/run.h"

int main(int _argc, char** _argv) {
    velmora::Options options;
    std::string error;
    if (!velmora::ParseOptions(_argc, _argv, options, error)) {
        std::fprintf(stderr, "velmora: %s\n%s", error.c_str(), velmora::USAGE);
        return 2;
    }
    if (options.help) {
        std::fputs(velmora::USAGE, stdout);
        return 0;
    }
    return velmora::Run(options);
}
