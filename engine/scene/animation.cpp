/*
 * Evaluates keyframe curves and lets an Animator write their values into transforms every frame.
 * Play only selects a clip and rewinds it; LateUpdate then binds tracks to transforms when needed
 * and advances the time, and Apply samples each bound curve. Bindings point into the clips' track
 * lists, so those lists must stay in place while they are bound.
 */
#include "engine/scene/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/time.h"

namespace engine {

namespace {

// PingPong repeats over twice the length and mirrors the second half: with keys from 0 to 2, time
// 3 stays 3 within the period of 4, then becomes 4 - 3 = 1. Loop would also give 1, by 3 - 2. A
// span of zero has no period, so it clamps.
float WrapTime(float _t, float _start, float _end, WrapMode _mode) {
    float length = _end - _start;
    if (length <= 0.0f || _mode == WrapMode::Clamp) return std::clamp(_t, _start, _end);
    float local = Mathf::Repeat(_t - _start, _mode == WrapMode::Loop ? length : length * 2.0f);
    if (_mode == WrapMode::PingPong && local > length) local = 2.0f * length - local;
    return _start + local;
}

// Tangents are slopes per unit of time, so they are scaled by dt to match s, which runs from 0 to
// 1. With zero tangents and values 0 and 1, a quarter of the way gives 0.15625.
float Hermite(const Keyframe& _a, const Keyframe& _b, float _t) {
    float dt = _b.time - _a.time;
    if (dt <= 0.0f) return _b.value;
    float s = (_t - _a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * _a.value + h10 * dt * _a.outTangent + h01 * _b.value + h11 * dt * _b.inTangent;
}

}  // namespace

// Using the slope for both tangents reduces the cubic to a straight line. Equal times give slope 0
// to avoid dividing by zero.
AnimationCurve AnimationCurve::Linear(float _t0, float _v0, float _t1, float _v1) {
    float slope = _t1 != _t0 ? (_v1 - _v0) / (_t1 - _t0) : 0.0f;
    return AnimationCurve({{_t0, _v0, slope, slope}, {_t1, _v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float _t0, float _t1, float _value) {
    return AnimationCurve({{_t0, _value, 0, 0}, {_t1, _value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float _t0, float _v0, float _t1, float _v1) {
    return AnimationCurve({{_t0, _v0, 0, 0}, {_t1, _v1, 0, 0}});
}

// Inserts after keys of equal time, so duplicates are kept in the order added. Evaluate's binary
// search needs this time order, and the constructor doesn't sort, so its keys must arrive ordered.
void AnimationCurve::AddKey(Keyframe _key) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), _key.time,
                               [](float _t, const Keyframe& _k) { return _t < _k.time; });
    keys_.insert(it, _key);
}

float AnimationCurve::Evaluate(float _time) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_.front().value;
    float start = keys_.front().time, end = keys_.back().time;
    float t = _time < start ? WrapTime(_time, start, end, preWrapMode)
                            : (_time > end ? WrapTime(_time, start, end, postWrapMode) : _time);
    // Finds the first key later than t, so t lies between the key before it and this one. With
    // keys at 0, 1, 1 and 2, time 1 starts from the second key at 1.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float _v, const Keyframe& _k) { return _v < _k.time; });
    if (it == keys_.begin()) return keys_.front().value;
    if (it == keys_.end()) return keys_.back().value;
    return Hermite(*(it - 1), *it, t);
}

void Animator::SetFloat(const std::string& _name, float _value) {
    for (Parameter& p : parameters_)
        if (p.name == _name) {
            p.value = _value;
            return;
        }
    parameters_.push_back({_name, _value});
}

float Animator::GetFloat(const std::string& _name) const {
    for (const Parameter& p : parameters_)
        if (p.name == _name) return p.value;
    return 0.0f;
}

bool Animator::HasParameter(const std::string& _name) const {
    return std::any_of(parameters_.begin(), parameters_.end(), [&](const Parameter& _p) { return _p.name == _name; });
}

// The first clip with the name wins, and an unknown name leaves the current clip playing. Playing
// the current clip again rewinds it.
bool Animator::Play(const std::string& _clip) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == _clip) {
            current_ = static_cast<int>(i);
            time_ = 0.0f;
            // The old bindings belong to the previous clip; LateUpdate replaces them before
            // anything is applied.
            bindDone_ = false;
            return true;
        }
    return false;
}

const AnimationClip* Animator::GetCurrentClip() const {
    return current_ >= 0 && static_cast<size_t>(current_) < clips.size() ? &clips[static_cast<size_t>(current_)] : nullptr;
}

float Animator::GetNormalizedTime() const {
    const AnimationClip* clip = GetCurrentClip();
    return clip && clip->length > 0.0f ? time_ / clip->length : 0.0f;
}

void Animator::Bind() {
    bound_.clear();
    bindDone_ = true;
    const AnimationClip* clip = GetCurrentClip();
    if (!clip) return;
    for (const AnimationTrack& track : clip->tracks) {
        // A track whose path finds nothing is left out, and the others still bind.
        Transform* target = track.path.empty() ? &GetTransform() : GetTransform().Find(track.path);
        if (target) bound_.push_back({target, &track});
    }
}

// A pooled animator binds its tracks and takes its parameters when it first
// wakes in play: their room is taken when it joins the scene.
void Animator::ReserveForPlay() {
    // Sized for the clip with the most tracks, since Play may switch to any of them.
    size_t tracks = 0;
    for (const AnimationClip& clip : clips) tracks = std::max(tracks, clip.tracks.size());
    bound_.reserve(tracks);
    parameters_.reserve(std::max(kReservedParameters, parameters_.size()));
}

void Animator::Start() { Bind(); }

void Animator::LateUpdate() {
    const AnimationClip* clip = GetCurrentClip();
    if (!clip) return;
    // If no track found its target, binding is tried again every frame. Once one is bound, missing
    // ones wait until Bind runs again, as after Play.
    if (!bindDone_ || (bound_.empty() && !clip->tracks.empty())) Bind();
    // A named parameter that was never set reads 0, which holds the clip still.
    float rate = speed * (speedParameter.empty() ? 1.0f : GetFloat(speedParameter));
    time_ += Time::DeltaTime() * rate;
    // A clip that doesn't loop stops at its end, or at 0 when the rate is negative, and its pose
    // is still written each frame.
    if (clip->loop && clip->length > 0.0f) time_ = Mathf::Repeat(time_, clip->length);
    else time_ = std::clamp(time_, 0.0f, clip->length);
    Apply();
}

void Animator::Apply() {
    for (const Bound& b : bound_) {
        float v = b.track->curve.Evaluate(time_);
        Transform* target = b.target.Get();
        // The target may have been destroyed since the bind, in which case its reference reads
        // empty.
        if (!target) continue;
        Transform& t = *target;
        int p = static_cast<int>(b.track->property);
        // Relies on the enum's order: position, Euler and scale, each as X, Y, Z from 0.
        // LocalEulerY is 4, so subtracting LocalEulerX, 3, gives axis 1.
        if (p <= static_cast<int>(AnimatedProperty::LocalPositionZ)) {
            Vector3 pos = t.GetLocalPosition();
            pos[p] = v;
            t.SetLocalPosition(pos);
        } else if (p <= static_cast<int>(AnimatedProperty::LocalEulerZ)) {
            // Euler tracks compose from the animated angles alone, so the other two axes
            // keep the values read back from the current rotation.
            Vector3 e = t.GetLocalEulerAngles();
            e[p - static_cast<int>(AnimatedProperty::LocalEulerX)] = v;
            t.SetLocalEulerAngles(e);
        } else {
            Vector3 s = t.GetLocalScale();
            s[p - static_cast<int>(AnimatedProperty::LocalScaleX)] = v;
            t.SetLocalScale(s);
        }
    }
}

}  // namespace engine
