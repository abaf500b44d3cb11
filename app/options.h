// Command-line options of the velmora program. They are for tests and tools:
// the game itself reads no configuration files and no option touches the
// stored settings.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

inline constexpr const char* USAGE =
    "usage: velmora [--headless] [--scene N] [--seconds S] [--seed K] [--prefs FILE]\n"
    "               [--input FILE] [--size WxH] [--autopilot] [--end-after S]\n"
    "               [--screenshot FILE] [--gallery] [--bench S] [--soak] [--help]\n";

// The longest --seconds, --end-after or --bench accepted.
inline constexpr double MAX_RUN_SECONDS = 1e6;

struct Options {
    bool headless = false;
    bool help = false;
    int scene = 0;
    double seconds = -1.0;  // run this long, then stop (< 0: until closed)
    uint64_t seed = 1942;
    std::string prefsFile;   // empty: the player's own settings, or memory for tool runs
    std::string inputFile;   // scripted input
    int width = 1280, height = 720;
    bool sizeGiven = false;
    bool autopilot = false;
    double endAfter = -1.0;  // lethal damage to the player at this time
    std::string screenshot;  // write a PNG of the last frame
    bool gallery = false;
    double benchSeconds = -1.0;
    bool soak = false;  // print memory and object counts of the first and last battles at the end

    // Given scripted input, a length or a screenshot to take, the run is a tool's:
    // in a window too it steps fixed 1/60 s frames, takes its input from the
    // script alone and keeps settings in memory unless --prefs names a file.
    bool IsToolRun() const { return !inputFile.empty() || seconds >= 0 || !screenshot.empty(); }
    // Tool runs, benchmarks and soaks measure the game; none of them may spend
    // or overwrite the player's credits and settings.
    bool KeepsSettingsInMemory() const { return IsToolRun() || benchSeconds >= 0 || soak; }
};

// False with a message for a malformed command line.
bool ParseOptions(int _argc, char** _argv, Options& _out, std::string& _error);

}  // namespace velmora
