/*
 * Samples resident memory and the object count once per battle and prints the second battle's
 * sample beside the latest one's. AfterFrame counts a battle when the scene index changes to the
 * battle's and marks a sample as due, which its next call with a scene takes.
 */
#include "app/soak.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace velmora {

namespace {

// The first battle fills the caches that stay (sounds, glyphs, music); the
// comparison starts at the second.
constexpr int WARM_UP_BATTLES = 1;
constexpr int BATTLE_SCENE = 2;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    // The file counts in pages: 25600 pages of 4096 bytes give 100 MB. If it cannot be read, the
    // result is 0.
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

SoakProbe::Sample SoakProbe::Take(const engine::Scene& _scene) {
    return {ResidentMegabytes(), _scene.GetObjectCount()};
}

void SoakProbe::AfterFrame(const engine::Scene* _scene) {
    const int index = _scene ? _scene->GetIndex() : -1;
    // Tested before the entry check below, so a sample waits for the following call.
    if (pending_ && _scene) {
        pending_ = false;
        const Sample now = Take(*_scene);
        // Battle 2 sets both samples; later battles move only end_.
        if (battles_ == WARM_UP_BATTLES + 1) start_ = now;
        if (battles_ > WARM_UP_BATTLES) end_ = now;
    }
    if (index == BATTLE_SCENE && lastIndex_ != BATTLE_SCENE) {
        ++battles_;
        pending_ = true;
    }
    lastIndex_ = index;
}

void SoakProbe::PrintLine() const {
    std::printf("soak: rss_start_mb=%s rss_end_mb=%s objects_start=%zu objects_end=%zu log_lines=%zu\n",
                engine::FormatNumber(start_.rssMb, "0.0").c_str(), engine::FormatNumber(end_.rssMb, "0.0").c_str(),
                start_.objects, end_.objects, engine::Log::TotalLines());
    std::fflush(stdout);
}

}  // namespace velmora
