/*
 * Evaluates a curve from keys held in ascending time order. The constructor sorts them and AddKey
 * inserts at the right place, and both evaluators depend on that order for their binary search.
 * Evaluate blends between the two keys around a time, while EvaluateStep ignores tangents and
 * holds the earlier key. The factories only choose keys and tangents that give the wanted shape.
 */
#include "engine/base/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys))
{
    // A stable sort keeps keys with equal times in the order given, which decides the value the
    // curve takes there.
    std::stable_sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const
{
    if (_keys.empty())
        return 0.0f;
    if (time <= _keys.front().time)
        return _keys.front().value;
    if (time >= _keys.back().time)
        return _keys.back().value;
    // First key after `time`: with several keys at one time the curve takes the last of them there.
    const auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                       [](float t, const Keyframe& key) { return t < key.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float span = k1.time - k0.time;
    if (span <= 0.0f)
        return k1.value;
    // Handled before the blend, where an infinite tangent times a zero weight would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent))
        return k0.value;
    const float u = (time - k0.time) / span;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = -2.0f * u3 + 3.0f * u2;
    const float h11 = u3 - u2;
    // Tangents are slopes per time unit but u runs from 0 to 1, hence the factor span. With values
    // 0 and 1 and flat tangents, u = 0.25 gives h01 = 0.15625.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

float AnimationCurve::EvaluateStep(float time) const
{
    if (_keys.empty())
        return 0.0f;
    const auto next = std::upper_bound(_keys.begin(), _keys.end(), time,
                                       [](float t, const Keyframe& key) { return t < key.time; });
    // A key exactly at the time already counts: with keys at 0, 1 and 2, time 1 finds the key at 2
    // and steps back to the one at 1.
    return next == _keys.begin() ? _keys.front().value : (next - 1)->value;
}

size_t AnimationCurve::AddKey(const Keyframe& key)
{
    const auto at = std::upper_bound(_keys.begin(), _keys.end(), key.time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    const auto inserted = _keys.insert(at, key);
    return static_cast<size_t>(inserted - _keys.begin());
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1)
{
    // Equal slopes at both ends make the cubic a straight line. Keys at one time get slope 0
    // instead of a division by zero.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1)
{
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value)
{
    return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

bool AnimationCurve::operator==(const AnimationCurve& other) const
{
    if (_keys.size() != other._keys.size())
        return false;
    for (size_t i = 0; i < _keys.size(); ++i) {
        const Keyframe& a = _keys[i];
        const Keyframe& b = other._keys[i];
        if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent || a.outTangent != b.outTangent)
            return false;
    }
    return true;
}

} // namespace Engine
