// Audio sources and the listener: the playback model the game reads.
//
// A source holds one main clip with a playback position, and up to
// MAX_ONE_SHOTS overlapping one-shots (one more replaces the oldest).
// The AudioSystem advances every playing source once a frame, in BeginFrame,
// by the frame's unscaled time × pitch, so sound goes on through a pause just
// as a device would play it. A clip started in a frame's Update thus reports
// playing in that Update and in the next length×60/pitch − 1 ones at 60 fps.
//
// Rules: setting a clip stops the main clip and puts the position at 0; Play
// starts at the current position (on a playing source it only resyncs the
// device); a delayed play reports playing while it waits, counting real time;
// Stop stops the one-shots too and puts the position at 0; setting the
// position while playing seeks, and past the end stops a non-looping source (a
// looping one wraps); pitch at or below 0 is silent and holds the position. A
// source that is disabled or on an inactive object is silent, ignores Play,
// and stops when it is disabled. Volume is held in [0, 1].
// IsPlaying speaks of the main clip only, not of one-shots.
// With no AudioSystem the model still keeps its state but does not advance.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/object.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    static constexpr int MAX_ONE_SHOTS = 8;

    AudioSource();
    // Designer state only (clip, volume, pitch, loop, ...); playback starts stopped.
    AudioSource(const AudioSource& _other);
    ~AudioSource() override;

    const AudioClipPtr& GetClip() const { return clip_; }
    void SetClip(AudioClipPtr _clip);

    void Play();
    void PlayDelayed(float _seconds);
    void PlayOneShot(const AudioClipPtr& _clip, float _volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    bool IsPaused() const { return paused_; }
    int GetOneShotCount() const { return static_cast<int>(oneShots_.size()); }

    bool GetLoop() const { return loop_; }
    void SetLoop(bool _loop) { loop_ = _loop; }
    float GetVolume() const { return volume_; }
    void SetVolume(float _volume);
    float GetPitch() const { return pitch_; }
    void SetPitch(float _pitch) { pitch_ = _pitch; }
    bool GetMute() const { return mute_; }
    void SetMute(bool _mute) { mute_ = _mute; }
    // Playback position of the main clip, in seconds.
    float GetTime() const { return static_cast<float>(position_); }
    double GetTimePrecise() const { return position_; }
    void SetTime(float _seconds);
    bool GetPlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool _play) { playOnAwake_ = _play; }
    AudioMixerGroup GetOutputGroup() const { return group_; }
    void SetOutputGroup(AudioMixerGroup _group) { group_ = _group; }

    // 0 = flat (no distance effect), 1 = fully by distance to the listener.
    float GetSpatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float _blend);
    float GetMinDistance() const { return minDistance_; }
    void SetMinDistance(float _distance);
    float GetMaxDistance() const { return maxDistance_; }
    void SetMaxDistance(float _distance);

    // volume × group gain × (mute ? 0 : 1) × `_scale` × distance attenuation.
    float GetEffectiveGain(float _scale = 1.0f) const;
    float GetAttenuation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // The AudioSystem steps the model, pushes it to the device, and takes the
    // voices back when the source leaves it.
    friend class AudioSystem;
    void Advance(double _unscaledDelta);
    void SyncDevice(AudioDevice& _device);
    void ReleaseVoices(AudioDevice& _device);
    bool IsIdle() const;

    struct OneShot {
        AudioClipPtr clip;
        double position = 0.0;
        float scale = 1.0f;
        VoiceId voice = NO_VOICE;
    };

    bool CanPlay() const;
    bool IsPitchAudible() const;
    bool IsMainAudible() const;
    void StopMain();
    void AdvanceMain(double _playTime);
    void AdvanceOneShots(double _playTime);
    void SyncMain(AudioDevice& _device);
    void SyncOneShots(AudioDevice& _device);
    VoiceParams MakeParams(float _scale, bool _loop, bool _oneShot) const;
    void Attach();

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    AudioMixerGroup group_ = AudioMixerGroup::Game;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;

    bool playing_ = false;
    bool paused_ = false;
    bool seekPending_ = false;
    double delay_ = 0.0;
    double position_ = 0.0;
    VoiceId mainVoice_ = NO_VOICE;
    std::vector<OneShot> oneShots_;

    AudioSystem* system_ = nullptr;
    size_t systemIndex_ = 0;
};

// The ears of the scene: sources with a spatial blend are attenuated by their
// distance to the most recently enabled listener.
class AudioListener : public Component {
public:
    ~AudioListener() override;
    static AudioListener* GetCurrent();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
