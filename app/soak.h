// The long-run check (--soak): memory and the battle's object count taken as
// battles start, and at the end of the run one line that compares the first
// battle after warm-up with the last one:
//   soak: rss_start_mb=<n> rss_end_mb=<n> objects_start=<n> objects_end=<n> log_lines=<n>
#pragma once

#include <cstddef>

namespace engine {
class Scene;
}

namespace velmora {

class SoakProbe {
public:
    // Called after every frame with the scene that ran.
    void AfterFrame(const engine::Scene* _scene);
    void PrintLine() const;

private:
    struct Sample {
        double rssMb = 0;
        size_t objects = 0;
    };
    static Sample Take(const engine::Scene& _scene);

    int lastIndex_ = -1;
    int battles_ = 0;
    bool pending_ = false;  // a battle loaded: sample once its first frame has run
    Sample start_, end_;
};

}  // namespace velmora
