// Audio clips: decoded PCM held in memory, interleaved 16-bit samples.
//
// A clip is shared (std::shared_ptr) between the resource cache, sources and
// one-shots, so unloading one that a source still holds leaves the source with
// an empty clip, never a dangling one. An empty clip (no samples, or a bad
// rate) is valid everywhere: it has length 0 and plays nothing.
// Channels are 1 (mono) or 2 (stereo); `frequency` is frames per second.
// This module knows nothing of files or devices; engine/resources decodes files,
// the audio device uploads samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip() = default;
    // `_samples` are interleaved; a trailing partial frame is dropped.
    AudioClip(std::string _name, int _channels, int _frequency, std::vector<int16_t> _samples);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    static std::shared_ptr<AudioClip> Create(std::string _name, int _channels, int _frequency,
                                             std::vector<int16_t> _samples);
    // `_seconds` of silence, rounded down to whole frames (tests and stand-ins).
    static std::shared_ptr<AudioClip> CreateSilent(std::string _name, int _channels, int _frequency,
                                                   double _seconds);
    static std::shared_ptr<AudioClip> CreateEmpty(std::string _name);

    const std::string& GetName() const { return name_; }
    int GetChannels() const { return channels_; }
    int GetFrequency() const { return frequency_; }
    // Frames (one sample per channel each).
    int64_t GetSampleCount() const;
    const std::vector<int16_t>& GetData() const { return samples_; }
    // Seconds: frames / frequency; 0 for an empty clip.
    double GetLengthPrecise() const;
    float GetLength() const { return static_cast<float>(GetLengthPrecise()); }
    bool IsEmpty() const { return GetSampleCount() == 0; }
    // Unique for the life of the program, so devices can key buffers by it.
    uint64_t GetId() const { return id_; }

    // Frees the samples (the clip becomes empty) and tells the sound device to
    // drop its copy and any voice playing it.
    void ReleaseSamples();

private:
    static uint64_t NextId();

    std::string name_;
    int channels_ = 1;
    int frequency_ = 0;
    std::vector<int16_t> samples_;
    uint64_t id_ = NextId();
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
