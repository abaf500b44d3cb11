// Typewriter: the key and backspace sounds of the typed intro title and results
// (Instance). Clip 0 is the backspace, every later clip a key; each sound plays
// once at a slightly varied pitch. Draws from the shared random generator:
// the pitch first, then the key.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/object.h"

namespace engine {
class AudioSource;
}

class Typewriter : public engine::Component {
public:
    static constexpr float PITCH_MIN = 0.98f;
    static constexpr float PITCH_MAX = 1.02f;

    static Typewriter* Instance;

    engine::Ref<engine::AudioSource> typeWriterSound;
    std::vector<engine::AudioClipPtr> typeWriterClips;

    void TypeKeypress();
    void TypeBackspace();

    void Awake() override;
    void OnDestroy() override;
};
