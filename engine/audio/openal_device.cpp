// The OpenAL Soft backend: a fixed pool of voices (AL sources) reused for main
// clips and one-shots, clip samples uploaded to AL buffers once, on first play.
// Distance is already in the gain the model computes, so AL's own distance
// model is off and every voice sits on the listener.
#include "engine/audio/audio_device.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

#if VELMORA_HAS_OPENAL
#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif
#endif

namespace engine {

#if VELMORA_HAS_OPENAL

namespace {

constexpr int VOICE_COUNT = 32;
constexpr uint32_t INDEX_BITS = 8;
// The low 8 bits of a handle hold the voice index and the bits above hold its generation. Indices
// up to 255 fit, so the pool of 32 does too.
constexpr uint32_t INDEX_MASK = (1u << INDEX_BITS) - 1;

// StartVoice takes a voice and returns a handle to it; Free puts the voice back in the pool and
// changes its generation, so handles from an earlier use no longer match. The AL context must be
// current before construction, and the object then owns both the context and the device.
class OpenAlAudioDevice : public AudioDevice {
public:
    OpenAlAudioDevice(ALCdevice* _device, ALCcontext* _context);
    ~OpenAlAudioDevice() override;

    const char* GetName() const override { return "OpenAL"; }
    VoiceId StartVoice(const AudioClip& _clip, double _position, const VoiceParams& _params) override;
    void SetVoiceParams(VoiceId _voice, const VoiceParams& _params) override;
    void SeekVoice(VoiceId _voice, double _position) override;
    void StopVoice(VoiceId _voice) override;
    void StopAllVoices() override;
    void ReleaseClip(uint64_t _clipId) override;
    void PrepareClip(const AudioClip& _clip) override {
        if (!_clip.IsEmpty()) GetBuffer(_clip);
    }
    int GetBusyVoiceCount() const override;
    int GetSoundingVoiceCount() const override;

private:
    struct Voice {
        ALuint source = 0;
        uint32_t generation = 1;
        // Stays set from StartVoice until Free, even after AL has played the clip to its end.
        bool busy = false;
        bool oneShot = false;
        uint64_t clipId = 0;
        uint64_t startOrder = 0;
        // The values last sent to AL, against which Apply compares new ones.
        VoiceParams params;
    };

    Voice* Find(VoiceId _voice);
    int TakeVoice();
    ALuint GetBuffer(const AudioClip& _clip);
    void Free(Voice& _voice);
    void Apply(Voice& _voice, const VoiceParams& _params, bool _force);
    VoiceId MakeId(int _index) const;

    ALCdevice* device_;
    ALCcontext* context_;
    std::vector<Voice> voices_;
    // 0 marks a clip whose upload failed, so it is not retried every frame.
    std::unordered_map<uint64_t, ALuint> buffers_;
    uint64_t startCounter_ = 0;
};

OpenAlAudioDevice::OpenAlAudioDevice(ALCdevice* _device, ALCcontext* _context)
    : device_(_device), context_(_context) {
    alDistanceModel(AL_NONE);
    voices_.reserve(VOICE_COUNT);
    for (int i = 0; i < VOICE_COUNT; ++i) {
        Voice voice;
        alGetError();
        alGenSources(1, &voice.source);
        // An implementation may grant fewer sources than asked for. The pool then keeps those it
        // got, so other code must use voices_.size() and not VOICE_COUNT.
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        voices_.push_back(voice);
    }
    buffers_.reserve(256);
}

// The order matters: freeing the voices detaches their buffers, which AL refuses to delete while a
// source uses them. The AL deletions need the context current, and the context has to go before
// its device is closed.
OpenAlAudioDevice::~OpenAlAudioDevice() {
    StopAllVoices();
    for (Voice& voice : voices_) alDeleteSources(1, &voice.source);
    for (auto& [id, buffer] : buffers_)
        if (buffer) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

VoiceId OpenAlAudioDevice::MakeId(int _index) const {
    // Index 5 at generation 3 gives 3 × 256 + 5 = 773; Find splits it again with the mask and the
    // shift.
    return (voices_[static_cast<size_t>(_index)].generation << INDEX_BITS) | static_cast<uint32_t>(_index);
}

OpenAlAudioDevice::Voice* OpenAlAudioDevice::Find(VoiceId _voice) {
    if (_voice == NO_VOICE) return nullptr;
    const size_t index = _voice & INDEX_MASK;
    if (index >= voices_.size()) return nullptr;
    Voice& voice = voices_[index];
    // A handle kept after its voice was freed or given to another clip fails this test, so callers
    // holding one get a no-op instead of changing someone else's sound.
    return voice.busy && voice.generation == (_voice >> INDEX_BITS) ? &voice : nullptr;
}

// A free voice, else the oldest one-shot; -1 when every voice holds a main clip.
int OpenAlAudioDevice::TakeVoice() {
    int oldest = -1;
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& voice = voices_[i];
        if (!voice.busy) return static_cast<int>(i);
        // Start orders come from a counter that only rises, so the smallest is the oldest: among
        // one-shots started as 7, 4 and 9, the one with 4 is taken.
        if (voice.oneShot && (oldest < 0 || voice.startOrder < voices_[static_cast<size_t>(oldest)].startOrder))
            oldest = static_cast<int>(i);
    }
    // Free also outdates the handle of the one-shot that loses its voice, so a later StopVoice
    // with it cannot cut off the new sound.
    if (oldest >= 0) Free(voices_[static_cast<size_t>(oldest)]);
    return oldest;
}

ALuint OpenAlAudioDevice::GetBuffer(const AudioClip& _clip) {
    if (auto it = buffers_.find(_clip.GetId()); it != buffers_.end()) return it->second;
    ALuint buffer = 0;
    // AL keeps an error until it is read, so an older one is cleared here; otherwise the check
    // below could blame this upload for it.
    alGetError();
    alGenBuffers(1, &buffer);
    const ALenum format = _clip.GetChannels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto& data = _clip.GetData();
    alBufferData(buffer, format, data.data(), static_cast<ALsizei>(data.size() * sizeof(int16_t)), _clip.GetFrequency());
    if (alGetError() != AL_NO_ERROR) {
        Log::Info("Audio", "could not upload clip " + _clip.GetName());
        // If no buffer was generated the name is still 0, which AL accepts and ignores on
        // deletion.
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    buffers_[_clip.GetId()] = buffer;
    return buffer;
}

void OpenAlAudioDevice::Apply(Voice& _voice, const VoiceParams& _params, bool _force) {
    // Sends AL only the values that differ from the last ones sent, as this runs for playing
    // voices again and again. With `_force` all three are sent.
    if (_force || _params.gain != _voice.params.gain) alSourcef(_voice.source, AL_GAIN, _params.gain);
    if (_force || _params.pitch != _voice.params.pitch) alSourcef(_voice.source, AL_PITCH, _params.pitch);
    if (_force || _params.loop != _voice.params.loop) alSourcei(_voice.source, AL_LOOPING, _params.loop ? AL_TRUE : AL_FALSE);
    _voice.params = _params;
}

VoiceId OpenAlAudioDevice::StartVoice(const AudioClip& _clip, double _position, const VoiceParams& _params) {
    if (_clip.IsEmpty()) return NO_VOICE;
    const ALuint buffer = GetBuffer(_clip);
    // Checked before TakeVoice, so that a clip that cannot be played does not cost a running
    // one-shot its voice.
    if (!buffer) return NO_VOICE;
    const int index = TakeVoice();
    if (index < 0) return NO_VOICE;
    Voice& voice = voices_[static_cast<size_t>(index)];
    voice.busy = true;
    voice.oneShot = _params.oneShot;
    voice.clipId = _clip.GetId();
    voice.startOrder = ++startCounter_;
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
    // Forced, because the stored params still belong to the voice's previous use.
    Apply(voice, _params, true);
    const double length = _clip.GetLengthPrecise();
    // A position outside the clip starts it from the beginning: for a 2 second clip, 1.5 is kept,
    // while 2.5 and -1 become 0.
    const double position = _position > 0.0 && _position < length ? _position : 0.0;
    alSourcef(voice.source, AL_SEC_OFFSET, static_cast<ALfloat>(position));
    alSourcePlay(voice.source);
    return MakeId(index);
}

void OpenAlAudioDevice::SetVoiceParams(VoiceId _voice, const VoiceParams& _params) {
    if (Voice* voice = Find(_voice)) Apply(*voice, _params, false);
}

void OpenAlAudioDevice::SeekVoice(VoiceId _voice, double _position) {
    // An outdated handle is ignored here, so a seek does not restart a voice that was freed.
    Voice* voice = Find(_voice);
    if (!voice) return;
    // A voice that ran out a little before the model did is played again; a
    // stopped AL source takes the offset on its next play.
    ALint state = AL_STOPPED;
    alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
    alSourcef(voice->source, AL_SEC_OFFSET, static_cast<ALfloat>(_position > 0.0 ? _position : 0.0));
    if (state != AL_PLAYING) alSourcePlay(voice->source);
}

void OpenAlAudioDevice::Free(Voice& _voice) {
    alSourceStop(_voice.source);
    // Detaching the buffer lets ReleaseClip delete it later.
    alSourcei(_voice.source, AL_BUFFER, 0);
    _voice.busy = false;
    _voice.clipId = 0;
    // Skip 0 so that a live handle is never NO_VOICE.
    _voice.generation = (_voice.generation + 1) & (~0u >> INDEX_BITS);
    // Generations use 24 bits, so after 16777215 the count wraps to 0 and is moved on to 1.
    if (_voice.generation == 0) _voice.generation = 1;
}

void OpenAlAudioDevice::StopVoice(VoiceId _voice) {
    if (Voice* voice = Find(_voice)) Free(*voice);
}

void OpenAlAudioDevice::StopAllVoices() {
    for (Voice& voice : voices_)
        if (voice.busy) Free(voice);
}

void OpenAlAudioDevice::ReleaseClip(uint64_t _clipId) {
    auto it = buffers_.find(_clipId);
    if (it == buffers_.end()) return;
    // Voices playing the clip are freed first, since AL does not delete a buffer that is still
    // attached to a source.
    for (Voice& voice : voices_)
        if (voice.busy && voice.clipId == _clipId) Free(voice);
    if (it->second) alDeleteBuffers(1, &it->second);
    // Erasing the entry also drops a failed upload's 0 mark, so the same id would be uploaded
    // afresh on its next use.
    buffers_.erase(it);
}

int OpenAlAudioDevice::GetBusyVoiceCount() const {
    int count = 0;
    for (const Voice& voice : voices_) count += voice.busy;
    return count;
}

// Asks AL for the real state, so a voice that ran out but was not freed counts as busy and not as
// sounding.
int OpenAlAudioDevice::GetSoundingVoiceCount() const {
    int count = 0;
    for (const Voice& voice : voices_) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        count += state == AL_PLAYING;
    }
    return count;
}

// While it looks for a device, the sound stack (OpenAL Soft and the ALSA or
// PulseAudio libraries under it) writes its own error lines to stderr. They go
// to an unnamed temporary file for the length of the open and are dropped: the
// log says in one line when the game plays silently. Whoever asks OpenAL Soft
// for its log (ALSOFT_LOGLEVEL or ALSOFT_LOGFILE set) gets everything as usual.
class QuietStderr {
public:
    static bool IsSet(const char* _name) {
        const char* value = std::getenv(_name);
        return value && *value;
    }

    QuietStderr() {
#if !defined(__EMSCRIPTEN__)
        // Leaving sink_ null tells the destructor that there is nothing to restore.
        if (IsSet("ALSOFT_LOGLEVEL") || IsSet("ALSOFT_LOGFILE")) return;
        sink_ = std::tmpfile();
        if (!sink_) return;
        // Text already buffered belongs to the real stderr and must go out before the descriptor
        // is redirected.
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        // From here on descriptor 2 points to the temporary file for the whole process, including
        // C libraries that write to it directly.
        if (saved_ >= 0 && ::dup2(::fileno(sink_), STDERR_FILENO) >= 0) return;
        // If either call failed, everything is undone and stderr stays as it was.
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        std::fclose(sink_);
        sink_ = nullptr;
#endif
    }
    ~QuietStderr() {
#if !defined(__EMSCRIPTEN__)
        if (!sink_) return;
        // Flushed while still redirected, so that buffered library messages end in the temporary
        // file and not on the restored stderr.
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        std::fclose(sink_);
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    std::FILE* sink_ = nullptr;
    int saved_ = -1;
};

std::unique_ptr<AudioDevice> OpenOpenAl() {
    // Lives until the function returns, so failed attempts are covered too and stderr is back
    // before the caller logs.
    QuietStderr quiet;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    // On failure, whatever was created is released in reverse order; on success the returned
    // object takes over both handles.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlAudioDevice>(device, context);
}

}  // namespace

// Does not return null: without a usable device the caller gets the null device and needs no
// special case.
std::unique_ptr<AudioDevice> OpenSoundDevice() {
    if (std::unique_ptr<AudioDevice> device = OpenOpenAl()) return device;
    Log::Info("Audio", "no sound device could be opened; the game plays silently");
    return std::make_unique<NullAudioDevice>();
}

#else

std::unique_ptr<AudioDevice> OpenSoundDevice() {
    Log::Info("Audio", "built without OpenAL; the game plays silently");
    return std::make_unique<NullAudioDevice>();
}

#endif

}  // namespace engine
