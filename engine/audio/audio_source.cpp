/*
 * Models playback in seconds, apart from any sound device, for one main clip and a short list of
 * one-shots. The play, stop and seek calls change the model, Advance moves it on by real time, and
 * SyncDevice then starts, updates or stops voices to match. Positions live here, so a voice can be
 * dropped at any time and started again at the right place. A seek is only marked in seekPending_
 * and reaches the device at the next sync. AudioListener publishes the enabled listener through
 * Services, and the distance falloff is measured from it.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/scene/services.h"

namespace engine {

namespace {

// Frame steps are floats; this keeps a clip of exactly N frames from getting an
// extra frame out of rounding.
constexpr double END_TOLERANCE = 1e-6;


}  // namespace

// PlayOneShot keeps the list within this size, so adding a sound in play does not reallocate.
AudioSource::AudioSource() { oneShots_.reserve(MAX_ONE_SHOTS); }

// Copies the settings but no playback state: the copy starts stopped, unregistered and without
// voices, so two sources do not drive the same handle.
AudioSource::AudioSource(const AudioSource& _other)
    : Component(_other),
      clip_(_other.clip_),
      volume_(_other.volume_),
      pitch_(_other.pitch_),
      loop_(_other.loop_),
      mute_(_other.mute_),
      playOnAwake_(_other.playOnAwake_),
      group_(_other.group_),
      spatialBlend_(_other.spatialBlend_),
      minDistance_(_other.minDistance_),
      maxDistance_(_other.maxDistance_) {
    oneShots_.reserve(MAX_ONE_SHOTS);
}

AudioSource::~AudioSource() {
    if (system_) system_->Unregister(this);
}

void AudioSource::SetClip(AudioClipPtr _clip) {
    // Stopped first, so the old clip's voice and position are not carried over to the new one.
    StopMain();
    clip_ = std::move(_clip);
}

bool AudioSource::CanPlay() const { return IsActiveAndEnabled() && clip_ && !clip_->IsEmpty(); }

void AudioSource::Play() {
    if (!CanPlay()) return;
    playing_ = true;
    paused_ = false;
    delay_ = 0.0;
    // position_ is left alone, so a time set while stopped is where playback begins. The flag
    // moves a voice that is already sounding to that position.
    seekPending_ = true;
    Attach();
}

void AudioSource::PlayDelayed(float _seconds) {
    if (!CanPlay()) return;
    playing_ = true;
    paused_ = false;
    delay_ = _seconds > 0.0f ? _seconds : 0.0;
    seekPending_ = true;
    Attach();
}

void AudioSource::PlayOneShot(const AudioClipPtr& _clip, float _volumeScale) {
    if (!IsActiveAndEnabled() || !_clip || _clip->IsEmpty()) return;
    // A full list gives up its oldest entry, which is at the front because new ones go to the
    // back.
    if (oneShots_.size() >= MAX_ONE_SHOTS) {
        if (system_) system_->GetDevice().StopVoice(oneShots_.front().voice);
        oneShots_.erase(oneShots_.begin());
    }
    oneShots_.push_back({_clip, 0.0, _volumeScale > 0.0f ? _volumeScale : 0.0f, NO_VOICE});
    Attach();
}

void AudioSource::Stop() {
    StopMain();
    if (system_)
        for (const OneShot& shot : oneShots_) system_->GetDevice().StopVoice(shot.voice);
    oneShots_.clear();
}

// Ends the main clip only; one-shots keep playing, unlike with Stop.
void AudioSource::StopMain() {
    playing_ = false;
    paused_ = false;
    seekPending_ = false;
    delay_ = 0.0;
    position_ = 0.0;
    if (system_) system_->GetDevice().StopVoice(mainVoice_);
    mainVoice_ = NO_VOICE;
}

void AudioSource::Pause() {
    // Ignored when nothing plays, as a one-shot started later would otherwise be held by the
    // leftover pause.
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::IsPlaying() const { return playing_ && !paused_ && CanPlay(); }

// NaN fails the comparison and becomes 0.
void AudioSource::SetVolume(float _volume) { volume_ = _volume > 0.0f ? std::fmin(_volume, 1.0f) : 0.0f; }

void AudioSource::SetTime(float _seconds) {
    if (!clip_ || clip_->IsEmpty()) {
        position_ = 0.0;
        return;
    }
    double t = _seconds > 0.0f ? _seconds : 0.0;
    const double length = clip_->GetLengthPrecise();
    // Seeking past the end stops a clip that does not loop. A looping one wraps: 9 s into a 4 s
    // clip lands at 1 s.
    if (t >= length) {
        if (!loop_) {
            StopMain();
            return;
        }
        t = std::fmod(t, length);
    }
    position_ = t;
    if (playing_) seekPending_ = true;
}

void AudioSource::SetSpatialBlend(float _blend) { spatialBlend_ = _blend > 0.0f ? std::fmin(_blend, 1.0f) : 0.0f; }

void AudioSource::SetMinDistance(float _distance) {
    // The lower limit keeps the division in GetAttenuation away from zero, and the maximum is
    // raised with it so that the clamp range stays valid.
    minDistance_ = _distance > 0.01f ? _distance : 0.01f;
    if (maxDistance_ < minDistance_) maxDistance_ = minDistance_;
}

void AudioSource::SetMaxDistance(float _distance) { maxDistance_ = _distance > minDistance_ ? _distance : minDistance_; }

float AudioSource::GetAttenuation() const {
    const AudioListener* listener = AudioListener::GetCurrent();
    if (spatialBlend_ <= 0.0f || !listener || !IsActiveAndEnabled()) return 1.0f;
    const float distance = Vector3::Distance(listener->GetTransform().GetPosition(), GetTransform().GetPosition());
    // With distances 1 to 50 and the listener 4 away, rolloff is 0.25, and a blend of 0.5 gives 1
    // - 0.75 * 0.5 = 0.625. Past the maximum distance the gain holds steady and does not fall to
    // 0.
    const float rolloff = minDistance_ / Mathf::Clamp(distance, minDistance_, maxDistance_);
    return 1.0f + (rolloff - 1.0f) * spatialBlend_;
}

float AudioSource::GetEffectiveGain(float _scale) const {
    if (mute_) return 0.0f;
    const AudioSystem* system = AudioSystem::Current();
    const float groupGain = system ? system->GetMixer().GetGroupGain(group_) : 1.0f;
    return volume_ * groupGain * _scale * GetAttenuation();
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

bool AudioSource::IsPitchAudible() const { return pitch_ > 0.0f && std::isfinite(pitch_); }

bool AudioSource::IsMainAudible() const { return IsPlaying() && delay_ <= 0.0 && IsPitchAudible(); }

void AudioSource::Advance(double _unscaledDelta) {
    if (!IsActiveAndEnabled()) {
        Stop();
        return;
    }
    if (paused_) return;
    // With 0.010 s of delay left and a step of 0.016 s, the clip plays for 0.006 s. One-shots
    // ignore the delay and get the full step.
    double mainTime = _unscaledDelta;
    if (playing_ && delay_ > 0.0) {
        delay_ -= _unscaledDelta;
        // The part of the step after the delay ran out is already playback.
        mainTime = delay_ > 0.0 ? 0.0 : -delay_;
        if (delay_ < 0.0) delay_ = 0.0;
    }
    AdvanceMain(mainTime);
    AdvanceOneShots(_unscaledDelta);
}

void AudioSource::AdvanceMain(double _playTime) {
    if (!playing_) return;
    if (!clip_ || clip_->IsEmpty()) {
        StopMain();
        return;
    }
    // At a pitch that cannot be heard the position stands still, but the source still counts as
    // playing.
    if (!IsPitchAudible() || _playTime <= 0.0) return;
    const double length = clip_->GetLengthPrecise();
    position_ += _playTime * pitch_;
    if (position_ < length - END_TOLERANCE) return;
    if (!loop_) {
        StopMain();
        return;
    }
    position_ = std::fmod(position_, length);
    // A position just short of the end passes the tolerance test above yet is unchanged by fmod,
    // so it is moved to the start here.
    if (position_ >= length - END_TOLERANCE) position_ = 0.0;
}

void AudioSource::AdvanceOneShots(double _playTime) {
    const bool advance = IsPitchAudible();
    for (size_t i = 0; i < oneShots_.size();) {
        OneShot& shot = oneShots_[i];
        if (advance) shot.position += _playTime * pitch_;
        // A clip whose samples were released is empty by now, and its one-shot is dropped here
        // too.
        if (!shot.clip->IsEmpty() && shot.position < shot.clip->GetLengthPrecise() - END_TOLERANCE) {
            ++i;
            continue;
        }
        if (system_) system_->GetDevice().StopVoice(shot.voice);
        oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

VoiceParams AudioSource::MakeParams(float _scale, bool _loop, bool _oneShot) const {
    return VoiceParams{.gain = GetEffectiveGain(_scale), .pitch = pitch_, .loop = _loop, .oneShot = _oneShot};
}

void AudioSource::SyncDevice(AudioDevice& _device) {
    SyncMain(_device);
    SyncOneShots(_device);
}

void AudioSource::SyncMain(AudioDevice& _device) {
    // Pausing, waiting out a delay or an inaudible pitch gives up the voice. The model keeps
    // position_, from which a new voice starts later.
    if (!IsMainAudible()) {
        _device.StopVoice(mainVoice_);
        mainVoice_ = NO_VOICE;
        return;
    }
    const VoiceParams params = MakeParams(1.0f, loop_, false);
    if (mainVoice_ == NO_VOICE) {
        // If no voice is free this stays NO_VOICE, and the next sync tries again at the position
        // reached by then. A new voice starts at position_, so a pending seek is already met.
        mainVoice_ = _device.StartVoice(*clip_, position_, params);
        seekPending_ = false;
        return;
    }
    if (seekPending_) _device.SeekVoice(mainVoice_, position_);
    seekPending_ = false;
    _device.SetVoiceParams(mainVoice_, params);
}

void AudioSource::SyncOneShots(AudioDevice& _device) {
    const bool audible = !paused_ && IsPitchAudible() && IsActiveAndEnabled();
    for (OneShot& shot : oneShots_) {
        if (!audible) {
            _device.StopVoice(shot.voice);
            shot.voice = NO_VOICE;
            continue;
        }
        const VoiceParams params = MakeParams(shot.scale, false, true);
        // A one-shot whose voice was stolen keeps its old handle, so it is not restarted; it runs
        // out silently in the model.
        if (shot.voice == NO_VOICE) shot.voice = _device.StartVoice(*shot.clip, shot.position, params);
        else _device.SetVoiceParams(shot.voice, params);
    }
}

// Only the handles are cleared, so the next SyncDevice can start the same sounds again where the
// model stands.
void AudioSource::ReleaseVoices(AudioDevice& _device) {
    _device.StopVoice(mainVoice_);
    mainVoice_ = NO_VOICE;
    for (OneShot& shot : oneShots_) {
        _device.StopVoice(shot.voice);
        shot.voice = NO_VOICE;
    }
}

bool AudioSource::IsIdle() const { return !playing_ && oneShots_.empty(); }

void AudioSource::Attach() {
    if (system_) return;
    if (AudioSystem* system = AudioSystem::Current()) system->Register(this);
}

// ---- AudioListener ---------------------------------------------------------

AudioListener::~AudioListener() {
    if (Services::Current().listener == this) Services::Current().listener = nullptr;
}

AudioListener* AudioListener::GetCurrent() { return Services::Current().listener; }

// The listener enabled last wins. Disabling it leaves none, even if an earlier one is still
// enabled.
void AudioListener::OnEnable() { Services::Current().listener = this; }

void AudioListener::OnDisable() {
    // Another listener may have taken over since, and it must not be cleared by this one.
    if (Services::Current().listener == this) Services::Current().listener = nullptr;
}

}  // namespace engine
