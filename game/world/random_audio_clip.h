// RandomAudioClip: plays one of its clips, picked at random, at a random pitch,
// each time it becomes enabled (its object set active, say). Draws the clip
// first, then the pitch, from the game's one random generator.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {
class AudioSource;
}

class RandomAudioClip : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;
    // Lowest and highest pitch factor, both included.
    engine::Vector2 pitchRange = {0.8f, 0.9f};
    std::vector<engine::AudioClipPtr> audioClips;

    void OnEnable() override;
};
