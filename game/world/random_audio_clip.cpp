/*
 * Gives the source a new clip and pitch on each enable, then plays it; without a source or clips
 * it returns before drawing any random number.
 */
#include "game/world/random_audio_clip.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"

void RandomAudioClip::OnEnable() {
    engine::AudioSource* source = audioSource.Get();
    if (!source || audioClips.empty()) return;
    const int pick = engine::Random::Range(0, static_cast<int>(audioClips.size()));
    source->SetClip(audioClips[static_cast<size_t>(pick)]);
    source->SetPitch(engine::Random::Range(pitchRange.x, pitchRange.y));
    source->Play();
}
