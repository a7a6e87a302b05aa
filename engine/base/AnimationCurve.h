#pragma once

#include <cstddef>
#include <vector>

namespace Engine {

/// One key of a curve: its value at `time` and the slopes on either side (value units per time unit).
/// An infinite tangent makes the segment it touches a step: the curve holds the left key's value.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// A value over time made of keys joined by cubic Hermite segments; before the first key and after the
/// last one the curve holds the end values. An empty curve reads 0.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;
    /// The value of the last key at or before `time` (the first key's before it): for on/off tracks.
    float EvaluateStep(float time) const;

    /// Inserts a key in time order (after keys at the same time) and returns its index.
    size_t AddKey(const Keyframe& key);
    size_t AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.0f, 0.0f}); }
    const std::vector<Keyframe>& Keys() const { return _keys; }
    size_t KeyCount() const { return _keys.size(); }
    bool Empty() const { return _keys.empty(); }
    /// Time of the first and the last key (0 for an empty curve).
    float StartTime() const { return _keys.empty() ? 0.0f : _keys.front().time; }
    float EndTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }

    /// A straight ramp from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// From (t0, v0) to (t1, v1) with flat ends: slow, fast, slow.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// The same value from t0 to t1 (and, being clamped, everywhere).
    static AnimationCurve Constant(float t0, float t1, float value);

    bool operator==(const AnimationCurve& other) const;

private:
    std::vector<Keyframe> _keys;
};

} // namespace Engine
