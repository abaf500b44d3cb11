/*
 * Keeps decoded samples in a form the length queries can rely on. The constructor turns a bad
 * format into a single empty state (one channel, rate 0, no samples), and the factories all go
 * through it. Destruction and ReleaseSamples both tell the running audio system, if there is one,
 * to let go of the clip by its id.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

AudioClip::AudioClip(std::string _name, int _channels, int _frequency, std::vector<int16_t> _samples)
    : name_(std::move(_name)), channels_(_channels), frequency_(_frequency), samples_(std::move(_samples)) {
    if (channels_ < 1 || channels_ > 2 || frequency_ <= 0) {
        if (!samples_.empty()) Log::Info("Audio", "clip " + name_ + " has an unsupported format; it is left empty");
        channels_ = 1;
        frequency_ = 0;
        samples_.clear();
        return;
    }
    // Five stereo samples leave a remainder of 1, so four are kept, which is two whole frames.
    samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

AudioClip::~AudioClip() {
    if (AudioSystem* system = AudioSystem::Current()) system->ReleaseClip(id_);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string _name, int _channels, int _frequency,
                                             std::vector<int16_t> _samples) {
    return std::make_shared<AudioClip>(std::move(_name), _channels, _frequency, std::move(_samples));
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(std::string _name, int _channels, int _frequency,
                                                   double _seconds) {
    // The negated test also turns away a NaN length.
    if (!(_seconds > 0.0) || _frequency <= 0 || _channels < 1 || _channels > 2) return CreateEmpty(std::move(_name));
    const size_t frames = static_cast<size_t>(_seconds * _frequency);
    return Create(std::move(_name), _channels, _frequency, std::vector<int16_t>(frames * static_cast<size_t>(_channels)));
}

std::shared_ptr<AudioClip> AudioClip::CreateEmpty(std::string _name) {
    return Create(std::move(_name), 1, 0, {});
}

int64_t AudioClip::GetSampleCount() const {
    if (frequency_ <= 0) return 0;
    return static_cast<int64_t>(samples_.size() / static_cast<size_t>(channels_));
}

double AudioClip::GetLengthPrecise() const {
    if (frequency_ <= 0) return 0.0;
    return static_cast<double>(GetSampleCount()) / frequency_;
}

void AudioClip::ReleaseSamples() {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
    std::vector<int16_t>().swap(samples_);
    if (AudioSystem* system = AudioSystem::Current()) system->ReleaseClip(id_);
}

uint64_t AudioClip::NextId() {
    static uint64_t next = 0;
    // Ids start at 1 and count up, so 0 is not handed out.
    return ++next;
}

}  // namespace engine
