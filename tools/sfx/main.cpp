// velmora_sfx: synthesises the battle's sound effects into a folder of WAV
// files. Usage: velmora_sfx <output folder>. The output is the same on every
// run; each sound seeds its own noise.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "sounds.h"
#include "wav_file.h"

int main(int _argc, char** _argv) {
    if (_argc != 2) {
        std::fprintf(stderr, "usage: velmora_sfx <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = _argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "[Sfx] cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (const sfx::SoundFile& sound : sfx::AllSounds()) {
        if (!sfx::WriteWav((folder / (sound.name + ".wav")).string(), sound.make())) return 1;
    }
    return 0;
}
