/*
 * Plays the typing sounds through one audio source, whose pitch is redrawn before each sound.
 * Callers reach it through the static pointer, which is valid between Awake and OnDestroy.
 */
#include "game/view/typewriter.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"

Typewriter* Typewriter::Instance = nullptr;

void Typewriter::Awake() { Instance = this; }

void Typewriter::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Typewriter::TypeKeypress() {
    // With fewer than two clips there is no key sound to draw, since the draw starts at index 1.
    if (!typeWriterSound || typeWriterClips.size() < 2) return;
    typeWriterSound->SetPitch(engine::Random::Range(PITCH_MIN, PITCH_MAX));
    const int key = engine::Random::Range(1, static_cast<int>(typeWriterClips.size()));
    typeWriterSound->PlayOneShot(typeWriterClips[static_cast<size_t>(key)]);
}

void Typewriter::TypeBackspace() {
    if (!typeWriterSound || typeWriterClips.empty()) return;
    typeWriterSound->SetPitch(engine::Random::Range(PITCH_MIN, PITCH_MAX));
    typeWriterSound->PlayOneShot(typeWriterClips[0]);
}
