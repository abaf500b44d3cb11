// The audio mixer: two output groups, "Game" (every sound but music) and
// "Music", each with an exposed volume parameter in decibels ("GameVol",
// "MusicVol"), both 0 dB at start.
//
// Gain = 10^(dB / 20). Minus infinity, NaN and anything below the floor of
// -80 dB are silence; values above +20 dB are held at +20 dB so a device never
// sees an infinite gain. A parameter reads back exactly as it was set.
// The game's one mixer belongs to the running AudioSystem (GetMixer), so the
// volumes set in the menu hold in every later scene.
#pragma once

#include <string_view>

namespace engine {

enum class AudioMixerGroup { Game, Music };

class AudioMixer {
public:
    static constexpr float FLOOR_DB = -80.0f;
    static constexpr float CEILING_DB = 20.0f;

    // False (and one log line) for a name that is not exposed.
    bool SetFloat(std::string_view _name, float _decibels);
    bool GetFloat(std::string_view _name, float& _decibels) const;

    float GetGroupGain(AudioMixerGroup _group) const;
    static float DecibelsToGain(float _decibels);

private:
    float* Find(std::string_view _name);
    const float* Find(std::string_view _name) const;

    float gameDb_ = 0.0f;
    float musicDb_ = 0.0f;
};

}  // namespace engine
