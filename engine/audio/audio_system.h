// The audio system: owns the sound device and the mixer, advances the playback
// model of every playing source once a frame and makes the device follow it.
//
// BeginFrame advances each playing source by the frame's unscaled time (sound
// is not paused by the time scale); EndFrame pushes the frame's changes to the
// device (starts, seeks, gains, pitches). Scene unload stops every voice.
// One system at a time, reachable through Current() (the engine's services); sources find it there
// when they start playing. It adds nothing to the engine by itself: the owner
// calls Engine::AddSystem, and the destructor removes it again.
// No allocation per frame: the list of playing sources is reserved up front.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/engine.h"

namespace engine {

class AudioSource;

class AudioSystem : public EngineSystem {
public:
    // A null `_device` means the null device.
    explicit AudioSystem(std::unique_ptr<AudioDevice> _device = nullptr);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem() override;

    static AudioSystem* Current();

    AudioMixer& GetMixer() { return mixer_; }
    const AudioMixer& GetMixer() const { return mixer_; }
    AudioDevice& GetDevice() { return *device_; }
    // Sources with something playing, paused or waiting.
    int GetActiveSourceCount() const { return static_cast<int>(sources_.size()); }

    void BeginFrame() override;
    void EndFrame() override;
    void SceneUnloading(Scene& _scene) override;

    // Steps the model by `_unscaledDelta` seconds / makes the device follow it.
    void Advance(double _unscaledDelta);
    void SyncDevice();

    // Source and clip side.
    void Register(AudioSource* _source);
    void Unregister(AudioSource* _source);
    void ReleaseClip(uint64_t _clipId);

private:
    std::unique_ptr<AudioDevice> device_;
    AudioMixer mixer_;
    std::vector<AudioSource*> sources_;
    int preparedClipCount_ = 0;  // loaded clips when the device last took its copies
};

}  // namespace engine
