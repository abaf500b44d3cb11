// The sound device seam. The playback model in AudioSource is the truth; a
// device only follows it: a voice is started at the model's position, seeked
// when the model seeks, updated with the model's gain, pitch and loop, and
// stopped when the model stops. Nothing ever reads playback state back from a
// device, so a run sounds the same to the game with a device or without one.
//
// Voices are checked handles: a device may take a voice back (a full pool
// steals its oldest one-shot, an unloaded clip stops its voices), after which
// calls with the old handle are quiet no-ops.
// Backends: NullAudioDevice (headless, tests) and OpenAL Soft
// (openal_device.cpp, the only file that calls OpenAL).
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

using VoiceId = uint32_t;
inline constexpr VoiceId NO_VOICE = 0;

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;  // always above 0: the model never asks a device to play at pitch 0
    bool loop = false;
    bool oneShot = false;  // may be stolen when the pool is full
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* GetName() const = 0;
    virtual bool IsNull() const { return false; }

    // Starts `_clip` at `_position` seconds; NO_VOICE when no voice is free.
    virtual VoiceId StartVoice(const AudioClip& _clip, double _position, const VoiceParams& _params) = 0;
    virtual void SetVoiceParams(VoiceId _voice, const VoiceParams& _params) = 0;
    virtual void SeekVoice(VoiceId _voice, double _position) = 0;
    virtual void StopVoice(VoiceId _voice) = 0;
    virtual void StopAllVoices() = 0;
    // The clip's samples are going away: drop the device copy, stop its voices.
    virtual void ReleaseClip(uint64_t _clipId) = 0;
    // Makes the device's copy of a loaded clip ahead of its first play, so that
    // starting it in play uploads nothing.
    virtual void PrepareClip(const AudioClip& /*_clip*/) {}

    // Diagnostics for tests and tools; the playback model never asks.
    // Voices handed out and not yet stopped / voices the hardware is sounding.
    virtual int GetBusyVoiceCount() const { return 0; }
    virtual int GetSoundingVoiceCount() const { return 0; }
};

// Keeps nothing; every voice it hands out is the same silent one.
class NullAudioDevice : public AudioDevice {
public:
    const char* GetName() const override { return "null"; }
    bool IsNull() const override { return true; }
    VoiceId StartVoice(const AudioClip&, double, const VoiceParams&) override { return 1; }
    void SetVoiceParams(VoiceId, const VoiceParams&) override {}
    void SeekVoice(VoiceId, double) override {}
    void StopVoice(VoiceId) override {}
    void StopAllVoices() override {}
    void ReleaseClip(uint64_t) override {}
};

// OpenAL Soft's default output, or the null device with one log line when no
// device can be opened (or the build has no OpenAL).
std::unique_ptr<AudioDevice> OpenSoundDevice();

}  // namespace engine
