/*
 * Drives the listed audio sources in two passes a frame: BeginFrame steps their playback state and
 * EndFrame makes the device match it. A source enters the list through Register and leaves through
 * Unregister, which the sync pass calls once the source is idle. The list holds raw pointers it
 * does not own, and each source stores its own index in it, so both sides must change together.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_source.h"
#include "engine/resources/resources.h"
#include "engine/scene/services.h"
#include "engine/scene/time.h"

namespace engine {

namespace {

constexpr size_t RESERVED_SOURCES = 512;


}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> _device) : device_(std::move(_device)) {
    if (!device_) device_ = std::make_unique<NullAudioDevice>();
    sources_.reserve(RESERVED_SOURCES);
    Services::Current().audio = this;
}

AudioSystem::~AudioSystem() {
    if (Services::Current().audio == this) Services::Current().audio = nullptr;
    // Sources can outlive the system, so they give up their voices while the device still exists
    // and lose their back pointer, which would otherwise dangle.
    for (AudioSource* source : sources_) {
        source->ReleaseVoices(*device_);
        source->system_ = nullptr;
    }
    sources_.clear();
    device_->StopAllVoices();
}

AudioSystem* AudioSystem::Current() { return Services::Current().audio; }

void AudioSystem::BeginFrame() { Advance(Time::UnscaledDeltaTime()); }

void AudioSystem::EndFrame() { SyncDevice(); }

void AudioSystem::SceneUnloading(Scene&) {
    for (AudioSource* source : sources_) source->ReleaseVoices(*device_);
    device_->StopAllVoices();
}

void AudioSystem::Advance(double _unscaledDelta) {
    // Index loop: a source that stops stays listed until the next sync.
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Advance(_unscaledDelta);
}

void AudioSystem::SyncDevice() {
    // Clips are loaded with the scene (and its first frame): the device takes
    // its copies then, not when each is first played in the battle.
    const ResourceCache& loaded = Services::Current().Resources();
    // An unchanged count spares ordinary frames the walk over all clips.
    if (static_cast<int>(loaded.clips.size()) != preparedClipCount_) {
        preparedClipCount_ = static_cast<int>(loaded.clips.size());
        for (const auto& [path, clip] : loaded.clips)
            if (clip) device_->PrepareClip(*clip);
    }
    for (size_t i = 0; i < sources_.size();) {
        AudioSource* source = sources_[i];
        source->SyncDevice(*device_);
        // Unregister moves the last source into slot i, so i stays put after a removal; otherwise
        // the moved source would miss this sync.
        if (source->IsIdle()) Unregister(source);
        else ++i;
    }
}

void AudioSystem::Register(AudioSource* _source) {
    if (_source->system_) return;
    _source->system_ = this;
    _source->systemIndex_ = sources_.size();
    sources_.push_back(_source);
}

void AudioSystem::Unregister(AudioSource* _source) {
    if (_source->system_ != this) return;
    _source->ReleaseVoices(*device_);
    const size_t index = _source->systemIndex_;
    // Constant-time removal that does not keep order: with five sources and index 1, the source in
    // slot 4 moves to slot 1 and its stored index becomes 1.
    sources_[index] = sources_.back();
    sources_[index]->systemIndex_ = index;
    sources_.pop_back();
    _source->system_ = nullptr;
}

void AudioSystem::ReleaseClip(uint64_t _clipId) { device_->ReleaseClip(_clipId); }

}  // namespace engine
