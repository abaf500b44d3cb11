// Animation curves and a small animator.
//
// AnimationCurve: keyframes (time, value, in/out tangents) evaluated by cubic
// Hermite interpolation; before the first and after the last key the curve holds
// (or loops / ping-pongs, by its wrap modes).
// Animator: a component that plays one clip at a time on its object's
// hierarchy. A clip is a set of tracks, each moving one local property of a
// transform found by a path below the animator's object ("" is the object
// itself). Named float parameters feed the playback speed: the clip advances by
// scaled time x `speed` x the parameter named `speedParameter` (when set).
// Evaluated in LateUpdate, after the frame's Update steps have run.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/object.h"

namespace engine {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

enum class WrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> _keys) : keys_(std::move(_keys)) {}
    // A straight line between two keys.
    static AnimationCurve Linear(float _t0, float _v0, float _t1, float _v1);
    static AnimationCurve Constant(float _t0, float _t1, float _value);
    // Smooth start and end (zero tangents).
    static AnimationCurve EaseInOut(float _t0, float _v0, float _t1, float _v1);

    float Evaluate(float _time) const;
    void AddKey(Keyframe _key);
    const std::vector<Keyframe>& GetKeys() const { return keys_; }
    float GetLength() const { return keys_.empty() ? 0.0f : keys_.back().time - keys_.front().time; }

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

private:
    std::vector<Keyframe> keys_;
};

enum class AnimatedProperty {
    LocalPositionX, LocalPositionY, LocalPositionZ,
    LocalEulerX, LocalEulerY, LocalEulerZ,
    LocalScaleX, LocalScaleY, LocalScaleZ,
};

struct AnimationTrack {
    std::string path;  // below the animator's object, "a/b"; "" for the object itself
    AnimatedProperty property = AnimatedProperty::LocalPositionX;
    AnimationCurve curve;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = true;
    std::vector<AnimationTrack> tracks;
};

class Animator : public Component {
public:
    std::vector<AnimationClip> clips;  // the first one plays when the animator starts
    std::string speedParameter;        // e.g. "Speed"; empty: no parameter
    float speed = 1.0f;

    Animator() = default;
    // Designer state only: a copy binds its tracks to its own hierarchy when it starts.
    Animator(const Animator& _other)
        : Component(_other), clips(_other.clips), speedParameter(_other.speedParameter), speed(_other.speed),
          parameters_(_other.parameters_), current_(_other.current_), time_(_other.time_) {}

    void SetFloat(const std::string& _name, float _value);
    // 0 when the parameter was never set.
    float GetFloat(const std::string& _name) const;
    bool HasParameter(const std::string& _name) const;
    // Plays a clip by name from its start; false when no clip has that name.
    bool Play(const std::string& _clip);
    float GetNormalizedTime() const;
    const AnimationClip* GetCurrentClip() const;

    void ReserveForPlay() override;
    void Start() override;
    void LateUpdate() override;

private:
    // Parameters an animator can be given in play without growing its list.
    static constexpr size_t kReservedParameters = 4;

    struct Parameter {
        std::string name;
        float value;
    };
    struct Bound {
        Ref<Transform> target;
        const AnimationTrack* track;  // into this animator's own clips
    };
    void Bind();
    void Apply();

    std::vector<Parameter> parameters_;
    std::vector<Bound> bound_;
    int current_ = 0;
    float time_ = 0.0f;
    bool bindDone_ = false;
};

}  // namespace engine
