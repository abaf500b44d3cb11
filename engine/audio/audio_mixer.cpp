/*
 * Stores two volumes in decibels under fixed names and turns them into linear gains when asked.
 * Limits are applied in DecibelsToGain and not on storing, so a parameter reads back unchanged.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {

bool AudioMixer::SetFloat(std::string_view _name, float _decibels) {
    float* slot = Find(_name);
    if (!slot) {
        Log::Info("Audio", "mixer has no parameter " + std::string(_name));
        return false;
    }
    *slot = _decibels;
    return true;
}

bool AudioMixer::GetFloat(std::string_view _name, float& _decibels) const {
    const float* slot = Find(_name);
    if (!slot) return false;
    _decibels = *slot;
    return true;
}

float AudioMixer::GetGroupGain(AudioMixerGroup _group) const {
    return DecibelsToGain(_group == AudioMixerGroup::Music ? musicDb_ : gameDb_);
}

float AudioMixer::DecibelsToGain(float _decibels) {
    // The negated test also catches NaN.
    if (!(_decibels >= FLOOR_DB)) return 0.0f;
    if (_decibels > CEILING_DB) _decibels = CEILING_DB;
    // Dividing by 20 makes this an amplitude ratio: 0 dB gives 1, -20 dB gives 0.1, and the
    // ceiling of +20 dB gives 10.
    return std::pow(10.0f, _decibels / 20.0f);
}

float* AudioMixer::Find(std::string_view _name) {
    // Casting const away is sound because this overload is called on a non-const mixer.
    return const_cast<float*>(static_cast<const AudioMixer*>(this)->Find(_name));
}

const float* AudioMixer::Find(std::string_view _name) const {
    if (_name == "GameVol") return &gameDb_;
    if (_name == "MusicVol") return &musicDb_;
    return nullptr;
}

}  // namespace engine
